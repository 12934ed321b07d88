//===- OutcomeAttributes.h - An outcome kept on the instance ----*- C++ -*-===//
//
// An exact scheduler's outcome is kept on the instance as discardable
// attributes, so that later passes and the views can show it. These are the
// only functions that write and read them.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_OUTCOMEATTRIBUTES_H
#define SSP_SCHEDULING_OUTCOMEATTRIBUTES_H

#include "ssp/Scheduling/Outcome.h"

#include "llvm/ADT/StringRef.h"

namespace orvane::ssp {
class InstanceOp;
} // namespace orvane::ssp

namespace orvane::ssp::sched {

/// bool: the objective (II for the cyclic models, else latency) is proven
/// optimal.
constexpr llvm::StringLiteral kOptimalAttrName = "ssp.optimal";
/// i64: the best proven lower bound on the objective.
constexpr llvm::StringLiteral kBoundAttrName = "ssp.bound";
/// unit: the solver stopped at its time limit.
constexpr llvm::StringLiteral kTimeLimitReachedAttrName =
    "ssp.time_limit_reached";
/// The latency's outcome at the II written (every exact run): bool proven
/// minimal, i64 its best lower bound, string why not when not.
constexpr llvm::StringLiteral kLatencyOptimalAttrName = "ssp.latency_optimal";
constexpr llvm::StringLiteral kLatencyBoundAttrName = "ssp.latency_bound";
constexpr llvm::StringLiteral kLatencyUnprovenAttrName = "ssp.latency_unproven";
/// The lifetime sum's outcome (`objective=registers`), as for the latency.
constexpr llvm::StringLiteral kLifetimeSumOptimalAttrName =
    "ssp.lifetime_sum_optimal";
constexpr llvm::StringLiteral kLifetimeSumBoundAttrName =
    "ssp.lifetime_sum_bound";
constexpr llvm::StringLiteral kLifetimeSumUnprovenAttrName =
    "ssp.lifetime_sum_unproven";
/// i64: the register limit (MaxLive) the schedule was made under, by any
/// scheduler; what is proven above holds under it.
constexpr llvm::StringLiteral kMaxRegistersAttrName = "ssp.max_registers";

/// Replaces the outcome attributes of `instance` by `outcome`.
void writeOutcome(InstanceOp instance, const RecordedOutcome &outcome);

/// The outcome attributes of `instance`; an attribute of another type counts
/// as absent, and so does a figure without its `..._optimal` attribute.
RecordedOutcome readOutcome(InstanceOp instance);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_OUTCOMEATTRIBUTES_H
