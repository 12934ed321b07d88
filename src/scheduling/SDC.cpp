//===- SDC.cpp ---------------------------------------------------------===//

#include "ssp/Scheduling/Schedulers.h"

using namespace orvane::ssp::sched;

// TODO: placeholder until the scheduler is written.
llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleSDC(Problem &, const SchedulerOptions &) {
  return llvm::createStringError("scheduleSDC is not implemented yet");
}
