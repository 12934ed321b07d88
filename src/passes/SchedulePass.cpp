//===- SchedulePass.cpp - The ssp-schedule pass ---------------------------===//
//
// Reads the instance's view, checks it against its model, runs the chosen
// scheduler and writes the solution back. Whatever goes wrong is one error
// at the instance, "cannot schedule: <reason>", with a note at the op the
// reason is about; the instance is then left exactly as it was. The pass
// runs on each instance on its own, so MLIR schedules the instances of a
// module in parallel, and the schedulers depend on nothing but their input.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/Schedulers.h"

#include "mlir/IR/Builders.h"

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPSCHEDULE
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace mlir;
using namespace orvane::ssp;

namespace {
struct SchedulePass : orvane::ssp::impl::SSPScheduleBase<SchedulePass> {
  using Base::Base;

  void runOnOperation() override {
    InstanceOp instance = getOperation();
    std::unique_ptr<sched::Problem> problem = sched::buildProblem(instance);

    sched::CheckOptions checkOptions;
    // 0 is the option's default, "not given"; a negative one is reported.
    if (cycleTime != 0)
      checkOptions.cycleTime = cycleTime;
    if (std::optional<sched::Violation> violation =
            sched::checkInput(*problem, checkOptions))
      return fail(instance, violation->message, violation->getOp(*problem));

    sched::SchedulerOptions options;
    options.scheduler = scheduler;
    if (cycleTime != 0)
      options.cycleTime = cycleTime;
    options.budgetFactor = budget;
    if (maxII > 0)
      options.maxII = maxII;
    options.objective = objective;
    options.solver = solver;
    options.timeLimit = timeLimit;
    options.threads = threads;

    llvm::Expected<sched::ScheduleOutcome> outcome =
        sched::schedule(*problem, options);
    if (!outcome)
      return fail(instance, llvm::toString(outcome.takeError()));
    // A scheduler that claims success must have placed every operation;
    // writing a partial solution would mix it with the old one.
    for (unsigned i = 0, n = problem->size(); i < n; ++i)
      if (!problem->operations[i].startTime)
        return fail(instance,
                    "the scheduler left " + problem->describeOperation(i) +
                        " without a start time",
                    problem->operations[i].op);
    if (sched::isCyclic(*problem->kind) && !problem->initiationInterval)
      return fail(instance, "the scheduler found no initiation interval");

    sched::writeSolution(instance, *problem);
    recordOutcome(instance, *outcome);
  }

  /// One error at the instance; the op the reason is about gets a note.
  void fail(InstanceOp instance, const std::string &reason,
            mlir::Operation *at = nullptr) {
    InFlightDiagnostic diag = instance.emitError("cannot schedule: ") << reason;
    if (at && at != instance.getOperation())
      diag.attachNote(at->getLoc()) << "see " << at->getName();
    signalPassFailure();
  }

  /// Exact schedulers say whether their result is optimal; a heuristic's
  /// result drops what an earlier exact run said.
  static void recordOutcome(InstanceOp instance,
                            const sched::ScheduleOutcome &outcome) {
    Builder builder(instance.getContext());
    instance->removeAttr(kOptimalAttr);
    instance->removeAttr(kBoundAttr);
    instance->removeAttr(kTimeLimitAttr);
    if (!outcome.provenOptimal && !outcome.bound)
      return;
    instance->setAttr(kOptimalAttr, builder.getBoolAttr(outcome.provenOptimal));
    if (outcome.bound)
      instance->setAttr(kBoundAttr, builder.getI64IntegerAttr(*outcome.bound));
    if (outcome.timeLimitReached)
      instance->setAttr(kTimeLimitAttr, builder.getUnitAttr());
  }

  static constexpr llvm::StringLiteral kOptimalAttr = "ssp.optimal";
  static constexpr llvm::StringLiteral kBoundAttr = "ssp.bound";
  static constexpr llvm::StringLiteral kTimeLimitAttr =
      "ssp.time_limit_reached";
};
} // namespace
