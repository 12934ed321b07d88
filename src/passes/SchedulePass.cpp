//===- SchedulePass.cpp - The ssp-schedule pass ---------------------------===//
//
// Reads each instance's view, checks it against its model, runs the chosen
// scheduler and writes the solution back. Whatever goes wrong is one error
// at the instance, "cannot schedule: <reason>", with a note at the op the
// reason is about; the instance is then left exactly as it was, and the
// other instances are still scheduled.
//
// The pass runs on the op holding the instances rather than on each
// instance: MLIR's pass manager stops handing out instances once one fails.
// It works in phases so that no thread reads IR that another writes: all
// views are built and scheduled in parallel (reading only), then the
// solutions are written in parallel (each into its own instance), then the
// errors are reported in IR order. The schedulers depend on nothing but
// their input, so the output is the same on any number of threads.
//
//===----------------------------------------------------------------------===//

#include "InstanceDiagnostics.h"
#include "SchedulerPassOptions.h"
#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/OutcomeAttributes.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/IR/Threading.h"

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPSCHEDULE
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace mlir;
using namespace orvane::ssp;

namespace {
/// What became of one instance.
struct Job {
  InstanceOp instance;
  std::unique_ptr<sched::Problem> problem;
  std::optional<sched::ScheduleOutcome> outcome;
  /// Set when the instance cannot be scheduled.
  std::string error;
  /// The op the error is about, when not the instance.
  mlir::Operation *errorOp = nullptr;
};

struct SchedulePass
    : sched::SchedulerOptionsPass<
          SchedulePass, orvane::ssp::impl::SSPScheduleBase<SchedulePass>> {
  /// Every model, each by its own default scheduler unless one is named.
  static std::optional<sched::ProblemKind> getScheduledModel() {
    return std::nullopt;
  }

  void runOnOperation() override {
    std::vector<Job> jobs;
    getOperation()->walk<WalkOrder::PreOrder>([&](InstanceOp instance) {
      jobs.push_back({instance, nullptr, std::nullopt, {}, nullptr});
      return WalkResult::skip();
    });
    if (jobs.empty()) {
      markAllAnalysesPreserved();
      return;
    }

    llvm::Expected<sched::SchedulerOptions> parsed = schedulerOptions.get();
    if (!parsed) {
      getOperation()->emitError(llvm::toString(parsed.takeError()));
      return signalPassFailure();
    }
    const sched::SchedulerOptions &options = *parsed;
    MLIRContext *context = &getContext();
    parallelForEach(context, jobs, [&](Job &job) { schedule(job, options); });
    parallelForEach(context, jobs, [&](Job &job) {
      if (job.outcome) {
        sched::writeSolution(job.instance, *job.problem);
        bool cyclic = job.problem->kind && sched::isCyclic(*job.problem->kind);
        std::optional<unsigned> value =
            cyclic ? job.problem->initiationInterval
                   : sched::getScheduleLatency(*job.problem);
        sched::writeOutcome(
            job.instance,
            sched::recordOutcome(*job.outcome, options, cyclic, value));
      }
      job.problem.reset();
    });

    bool anyFailed = false;
    for (Job &job : jobs) {
      if (job.outcome)
        continue;
      anyFailed = true;
      InFlightDiagnostic diag =
          job.instance.emitError("cannot schedule: ")
          << job.error
          << sched::describeEnclosingInstance(job.instance, job.instance);
      if (job.errorOp && job.errorOp != job.instance.getOperation())
        diag.attachNote(job.errorOp->getLoc())
            << "see " << job.errorOp->getName();
    }
    if (anyFailed)
      signalPassFailure();
  }

  /// Builds, checks and schedules one instance's view; touches no IR.
  static void schedule(Job &job, const sched::SchedulerOptions &options) {
    job.problem = sched::buildProblem(job.instance);
    sched::Problem &problem = *job.problem;

    sched::CheckOptions checkOptions;
    checkOptions.cycleTime = options.cycleTime;
    if (std::optional<sched::Violation> violation =
            sched::checkInput(problem, checkOptions)) {
      job.error = violation->message;
      job.errorOp = violation->getOp(problem);
      return;
    }

    llvm::Expected<sched::ScheduleOutcome> outcome =
        sched::schedule(problem, options);
    if (!outcome) {
      job.error = llvm::toString(outcome.takeError());
      return;
    }
    // A scheduler that claims success must have placed every operation;
    // writing a partial solution would mix it with the old one.
    if (std::optional<sched::Violation> missing =
            sched::checkSolutionComplete(problem)) {
      job.error = missing->message;
      job.errorOp = missing->getOp(problem);
      return;
    }
    job.outcome = std::move(*outcome);
  }
};
} // namespace
