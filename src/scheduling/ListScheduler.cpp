//===- ListScheduler.cpp ---------------------------------------------------------===//

#include "ssp/Scheduling/Schedulers.h"

using namespace orvane::ssp::sched;

// TODO: placeholder until the scheduler is written.
llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleList(Problem &, const SchedulerOptions &) {
  return llvm::createStringError("scheduleList is not implemented yet");
}
