//===- Outcome.cpp - What a scheduler proved, kept on the instance --------===//

#include "ssp/Scheduling/Outcome.h"

#include "ssp/SSPOps.h"

#include "mlir/IR/Builders.h"

using namespace orvane::ssp;
using namespace orvane::ssp::sched;

// Keeps nothing when there is neither a proof nor a bound, so a reached time limit alone is
// dropped. A bound without a proof stores optimal as an explicit false, which differs from absent.
RecordedOutcome sched::recordOutcome(const ScheduleOutcome &outcome) {
  RecordedOutcome recorded;
  if (!outcome.provenOptimal && !outcome.bound)
    return recorded;
  recorded.optimal = outcome.provenOptimal;
  if (outcome.bound)
    recorded.bound = *outcome.bound;
  recorded.timeLimitReached = outcome.timeLimitReached;
  return recorded;
}

// The three attributes are removed before the new ones are set, so a field the record lacks cannot
// keep its value from an earlier run.
void sched::writeOutcome(InstanceOp instance, const RecordedOutcome &outcome) {
  mlir::Builder builder(instance.getContext());
  instance->removeAttr(kOptimalAttrName);
  instance->removeAttr(kBoundAttrName);
  instance->removeAttr(kTimeLimitReachedAttrName);
  if (outcome.optimal)
    instance->setAttr(kOptimalAttrName, builder.getBoolAttr(*outcome.optimal));
  if (outcome.bound)
    instance->setAttr(kBoundAttrName,
                      builder.getI64IntegerAttr(*outcome.bound));
  if (outcome.timeLimitReached)
    instance->setAttr(kTimeLimitReachedAttrName, builder.getUnitAttr());
}

// An attribute of another type reads as absent. The time limit is a unit attribute, so its
// presence alone carries the flag.
RecordedOutcome sched::readOutcome(InstanceOp instance) {
  RecordedOutcome outcome;
  if (auto optimal = instance->getAttrOfType<mlir::BoolAttr>(kOptimalAttrName))
    outcome.optimal = optimal.getValue();
  if (auto bound = instance->getAttrOfType<mlir::IntegerAttr>(kBoundAttrName))
    outcome.bound = bound.getInt();
  outcome.timeLimitReached = instance->hasAttr(kTimeLimitReachedAttrName);
  return outcome;
}
