//===- Outcome.h - What a scheduler proved, kept on the instance -*- C++
//-*-===//
//
// An exact scheduler's outcome (optimal, or a proven lower bound, and
// whether its time limit stopped it) is kept on the instance as discardable
// attributes, so that later passes and the views can show it. These are the
// only functions that write and read them.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_OUTCOME_H
#define SSP_SCHEDULING_OUTCOME_H

#include "ssp/Scheduling/Schedulers.h"

#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>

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

/// The outcome attributes of an instance.
struct RecordedOutcome {
  /// Nothing when the attribute is absent.
  std::optional<bool> optimal;
  std::optional<int64_t> bound;
  bool timeLimitReached = false;
  std::optional<FigureProof> latency;
  std::optional<FigureProof> lifetimeSum;
  std::optional<unsigned> maxRegisters;

  bool isProvenOptimal() const { return optimal.value_or(false); }
  bool empty() const {
    return !optimal && !bound && !timeLimitReached && !latency &&
           !lifetimeSum && !maxRegisters;
  }
};

/// What is recorded of a scheduler's outcome: an exact scheduler's proofs
/// and bounds; nothing of them for a heuristic, so that its run drops what
/// an earlier exact run said. The register limit of `options` is kept for
/// the cyclic models whatever the scheduler.
RecordedOutcome recordOutcome(const ScheduleOutcome &outcome,
                              const SchedulerOptions &options = {},
                              bool cyclic = false);

/// Replaces the outcome attributes of `instance` by `outcome`.
void writeOutcome(InstanceOp instance, const RecordedOutcome &outcome);

/// The outcome attributes of `instance`; an attribute of another type counts
/// as absent, and so does a figure without its `..._optimal` attribute.
RecordedOutcome readOutcome(InstanceOp instance);

/// "(optimal)" or "(bound 193: not searched, 2.1·10^5 columns)".
std::string describeFigureProof(const FigureProof &proof);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_OUTCOME_H
