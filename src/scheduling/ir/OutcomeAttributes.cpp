//===- OutcomeAttributes.cpp - An outcome kept on the instance ------------===//

#include "ssp/Scheduling/OutcomeAttributes.h"

#include "ssp/SSPOps.h"

#include "mlir/IR/Builders.h"

using namespace orvane::ssp;
using namespace orvane::ssp::sched;

namespace {
/// The three attributes of one figure's proof.
struct FigureAttrNames {
  // The tables below fill these by position, so the order optimal, bound, unproven must stay.
  llvm::StringLiteral optimal, bound, unproven;
};
constexpr FigureAttrNames kLatencyAttrs = {
    kLatencyOptimalAttrName, kLatencyBoundAttrName, kLatencyUnprovenAttrName};
constexpr FigureAttrNames kLifetimeSumAttrs = {kLifetimeSumOptimalAttrName,
                                               kLifetimeSumBoundAttrName,
                                               kLifetimeSumUnprovenAttrName};
} // namespace

// Removes the old attributes before looking at the proof, so an unset proof clears the figure and
// an empty reason leaves no earlier one behind.
static void writeFigure(InstanceOp instance, const FigureAttrNames &names,
                        const std::optional<FigureProof> &proof) {
  instance->removeAttr(names.optimal);
  instance->removeAttr(names.bound);
  instance->removeAttr(names.unproven);
  if (!proof)
    return;
  mlir::Builder builder(instance.getContext());
  instance->setAttr(names.optimal, builder.getBoolAttr(proof->optimal));
  instance->setAttr(names.bound, builder.getI64IntegerAttr(proof->bound));
  if (!proof->unproven.empty())
    instance->setAttr(names.unproven, builder.getStringAttr(proof->unproven));
}

static std::optional<FigureProof> readFigure(InstanceOp instance,
                                             const FigureAttrNames &names) {
  // The flag alone decides whether there is a proof, as writeFigure sets it for every proof; a
  // bound or reason without it is not read.
  auto optimal = instance->getAttrOfType<mlir::BoolAttr>(names.optimal);
  if (!optimal)
    return std::nullopt;
  FigureProof proof;
  proof.optimal = optimal.getValue();
  // The range check comes before the narrowing: 4294967296 would turn into 0 in the cast. A bound
  // out of range keeps the field's default.
  if (auto bound = instance->getAttrOfType<mlir::IntegerAttr>(names.bound))
    if (bound.getInt() >= 0 && bound.getInt() <= UINT32_MAX)
      proof.bound = unsigned(bound.getInt());
  if (auto unproven = instance->getAttrOfType<mlir::StringAttr>(names.unproven))
    proof.unproven = unproven.getValue().str();
  return proof;
}

// Replaces the whole recorded outcome: a field unset in `outcome` ends up absent from the
// instance, even when an earlier run wrote it. The attributes of the two figures are cleared in
// writeFigure.
void sched::writeOutcome(InstanceOp instance, const RecordedOutcome &outcome) {
  mlir::Builder builder(instance.getContext());
  instance->removeAttr(kOptimalAttrName);
  instance->removeAttr(kBoundAttrName);
  instance->removeAttr(kTimeLimitReachedAttrName);
  instance->removeAttr(kMaxRegistersAttrName);
  if (outcome.optimal)
    instance->setAttr(kOptimalAttrName, builder.getBoolAttr(*outcome.optimal));
  if (outcome.bound)
    instance->setAttr(kBoundAttrName,
                      builder.getI64IntegerAttr(*outcome.bound));
  // A unit attribute carries no value; its presence is the flag, which is why readOutcome asks
  // only hasAttr.
  if (outcome.timeLimitReached)
    instance->setAttr(kTimeLimitReachedAttrName, builder.getUnitAttr());
  writeFigure(instance, kLatencyAttrs, outcome.latency);
  writeFigure(instance, kLifetimeSumAttrs, outcome.lifetimeSum);
  if (outcome.maxRegisters)
    instance->setAttr(kMaxRegistersAttrName,
                      builder.getI64IntegerAttr(*outcome.maxRegisters));
}

RecordedOutcome sched::readOutcome(InstanceOp instance) {
  RecordedOutcome outcome;
  // A missing attribute leaves the field unset, which is not the same as a recorded false.
  if (auto optimal = instance->getAttrOfType<mlir::BoolAttr>(kOptimalAttrName))
    outcome.optimal = optimal.getValue();
  if (auto bound = instance->getAttrOfType<mlir::IntegerAttr>(kBoundAttrName))
    outcome.bound = bound.getInt();
  outcome.timeLimitReached = instance->hasAttr(kTimeLimitReachedAttrName);
  outcome.latency = readFigure(instance, kLatencyAttrs);
  outcome.lifetimeSum = readFigure(instance, kLifetimeSumAttrs);
  // A limit that does not fit an unsigned is treated as not recorded, with the same range as the
  // bounds in readFigure.
  if (auto limit =
          instance->getAttrOfType<mlir::IntegerAttr>(kMaxRegistersAttrName))
    if (limit.getInt() >= 0 && limit.getInt() <= UINT32_MAX)
      outcome.maxRegisters = unsigned(limit.getInt());
  return outcome;
}
