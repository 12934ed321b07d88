//===- IterativeModulo.cpp ---------------------------------------------------------===//

#include "ssp/Scheduling/Schedulers.h"

using namespace orvane::ssp::sched;

// TODO: placeholder until the scheduler is written.
llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleIterativeModulo(Problem &, const SchedulerOptions &) {
  return llvm::createStringError("scheduleIterativeModulo is not implemented yet");
}
