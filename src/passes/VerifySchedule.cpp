//===- VerifySchedule.cpp - The ssp-verify-schedule pass ------------------===//

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Passes.h"

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPVERIFYSCHEDULE
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace orvane::ssp;

namespace {
struct VerifySchedulePass : impl::SSPVerifyScheduleBase<VerifySchedulePass> {
  using Base::Base;

  void runOnOperation() override {
    markAllAnalysesPreserved();
    std::unique_ptr<sched::Problem> problem =
        sched::buildProblem(getOperation());
    sched::CheckOptions options;
    // 0 is the option's default, "not given"; a negative one is reported.
    if (cycleTime != 0)
      options.cycleTime = cycleTime;
    if (std::optional<sched::Violation> violation =
            sched::verifySolution(*problem, options)) {
      violation->getOp(*problem)->emitError(violation->message);
      signalPassFailure();
    }
  }
};
} // namespace
