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

/// The outcome attributes of an instance.
struct RecordedOutcome {
  /// Nothing when the attribute is absent.
  std::optional<bool> optimal;
  std::optional<int64_t> bound;
  bool timeLimitReached = false;

  bool isProvenOptimal() const { return optimal.value_or(false); }
  bool empty() const { return !optimal && !bound && !timeLimitReached; }
};

/// What is recorded of a scheduler's outcome: an exact scheduler's proof or
/// bound; nothing for a heuristic, so that its run drops what an earlier
/// exact run said.
RecordedOutcome recordOutcome(const ScheduleOutcome &outcome);

/// Replaces the outcome attributes of `instance` by `outcome`.
void writeOutcome(InstanceOp instance, const RecordedOutcome &outcome);

/// The outcome attributes of `instance`; an attribute of another type counts
/// as absent.
RecordedOutcome readOutcome(InstanceOp instance);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_OUTCOME_H
