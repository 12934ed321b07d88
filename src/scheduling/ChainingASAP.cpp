//===- ChainingASAP.cpp ---------------------------------------------------------===//

#include "ssp/Scheduling/Schedulers.h"

using namespace orvane::ssp::sched;

// TODO: placeholder until the scheduler is written.
llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleChainingASAP(Problem &, const SchedulerOptions &) {
  return llvm::createStringError("scheduleChainingASAP is not implemented yet");
}
