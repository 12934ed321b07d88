//===- ASAP.cpp ---------------------------------------------------------===//

#include "ssp/Scheduling/Schedulers.h"

using namespace orvane::ssp::sched;

// TODO: placeholder until the scheduler is written.
llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleASAP(Problem &, const SchedulerOptions &) {
  return llvm::createStringError("scheduleASAP is not implemented yet");
}
