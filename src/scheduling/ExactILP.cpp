//===- ExactILP.cpp ---------------------------------------------------------===//

#include "ssp/Scheduling/Schedulers.h"

using namespace orvane::ssp::sched;

// TODO: placeholder until the scheduler is written.
llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleILP(Problem &, const SchedulerOptions &) {
  return llvm::createStringError("scheduleILP is not implemented yet");
}
