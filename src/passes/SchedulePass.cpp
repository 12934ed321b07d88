//===- SchedulePass.cpp - The ssp-schedule pass ---------------------------===//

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
struct SchedulePass
    : orvane::ssp::impl::SSPScheduleBase<SchedulePass> {
  using Base::Base;

  void runOnOperation() override {
    InstanceOp instance = getOperation();
    std::unique_ptr<sched::Problem> problem = sched::buildProblem(instance);

    sched::CheckOptions checkOptions;
    if (cycleTime > 0)
      checkOptions.cycleTime = cycleTime;
    if (std::optional<sched::Violation> violation =
            sched::checkInput(*problem, checkOptions)) {
      violation->getOp(*problem)->emitError(violation->message);
      return signalPassFailure();
    }

    sched::SchedulerOptions options;
    options.scheduler = scheduler;
    if (cycleTime > 0)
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
    if (!outcome) {
      instance.emitError("cannot schedule: ")
          << llvm::toString(outcome.takeError());
      return signalPassFailure();
    }
    sched::writeSolution(instance, *problem);
    recordOutcome(instance, *outcome);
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
  static constexpr llvm::StringLiteral kTimeLimitAttr = "ssp.time_limit_reached";
};
} // namespace
