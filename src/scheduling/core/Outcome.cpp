//===- Outcome.cpp - What a scheduler proved ------------------------------===//

#include "ssp/Scheduling/Outcome.h"

using namespace orvane::ssp;
using namespace orvane::ssp::sched;

// Condenses a scheduler's outcome into the record kept with a solution, and words a proof for
// display. The register limit is recorded for cyclic problems even when nothing else is.
RecordedOutcome sched::recordOutcome(const ScheduleOutcome &outcome,
                                     const SchedulerOptions &options,
                                     bool cyclic,
                                     std::optional<unsigned> value) {
  RecordedOutcome recorded;
  if (cyclic)
    recorded.maxRegisters = options.maxRegisters;
  // A time limit or lifetime sum alone is not recorded.
  if (!outcome.provenOptimal && !outcome.bound && !outcome.latency)
    return recorded;
  if (outcome.bound)
    recorded.bound = *outcome.bound;
  recorded.optimal = outcome.provenOptimal;
  // Bound and flag are stored first because this call works on the record itself.
  recorded.optimal = recorded.isProvenOptimal(value);
  recorded.timeLimitReached = outcome.timeLimitReached;
  recorded.latency = outcome.latency;
  recorded.lifetimeSum = outcome.lifetimeSum;
  return recorded;
}

std::string sched::describeFigureProof(const FigureProof &proof) {
  if (proof.optimal)
    return "(optimal)";
  // Bound 12 gives "(bound 12)", or "(bound 12: reason)" with a reason.
  return "(bound " + std::to_string(proof.bound) +
         (proof.unproven.empty() ? "" : ": " + proof.unproven) + ")";
}
