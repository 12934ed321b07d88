//===- Bounds.h - Lower bounds on latency and II ----------------*- C++ -*-===//

#ifndef SSP_SCHEDULING_BOUNDS_H
#define SSP_SCHEDULING_BOUNDS_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched::graph {
struct RecMIIResult;
} // namespace orvane::ssp::sched::graph

namespace orvane::ssp::sched {

/// The length of the longest latency path over the distance-0 dependences,
/// including the latency of its last operation: no schedule is shorter.
/// The acyclic models (and a view without a model) ignore distances, as
/// their constraints do. Nothing when those dependences have a cycle or the
/// length exceeds 2^32 - 1.
std::optional<unsigned> getCriticalPathLength(const Problem &problem);

/// max over resources of ceil(units used / limit); 1 for an instance without
/// limited resources. Nothing when a resource with limit 0 is used.
std::optional<unsigned> getResMII(const Problem &problem);

/// The smallest II >= 1 for which no cycle has positive weight under
/// latency - distance * II. Nothing when a cycle has distance 0 (no II
/// helps) or RecMII exceeds 2^32 - 1. Exact, and near-linear on loops.
std::optional<unsigned> getRecMII(const Problem &problem);

/// The length of a schedule, the one formula for it: the latest end
/// start[i] + latency[i] over the operations, 0 without operations.
template <typename Time, typename Latency>
Time getScheduleLength(llvm::ArrayRef<Time> start,
                       llvm::ArrayRef<Latency> latency) {
  Time length = 0;
  for (size_t i = 0, n = start.size(); i < n; ++i)
    length = std::max<Time>(length, start[i] + static_cast<Time>(latency[i]));
  return length;
}

/// The same with the latencies of the problem's operations.
template <typename Time>
Time getScheduleLength(const Problem &problem, llvm::ArrayRef<Time> start) {
  Time length = 0;
  for (size_t i = 0, n = start.size(); i < n; ++i)
    length = std::max<Time>(
        length, start[i] + static_cast<Time>(problem.getLatency(i)));
  return length;
}

/// The latency of the solution: `getScheduleLength` of its start times;
/// nothing when an operation has no start time or it exceeds 2^32 - 1.
std::optional<unsigned> getScheduleLatency(const Problem &problem);

struct Bounds {
  std::optional<unsigned> criticalPath;
  std::optional<unsigned> resMII;
  std::optional<unsigned> recMII;
  /// max(ResMII, RecMII) for the cyclic models.
  std::optional<unsigned> mii;
  /// The critical path, or RecMII and with it MII, exists but exceeds
  /// 2^32 - 1; the field above is unset then.
  bool criticalPathTooLarge = false;
  bool recMIITooLarge = false;
  /// The edges of a recurrence that forces RecMII, from
  /// `graph::computeRecurrenceMII`; empty when RecMII is 1 for lack of a
  /// tighter cycle.
  std::vector<unsigned> recurrence;
};

/// The bounds that apply to the problem's model: the critical path for
/// every model (for the cyclic ones it bounds the latency of an iteration);
/// ResMII where resources bind, and 1 for the other cyclic models; RecMII
/// and MII for the cyclic models. SharedOperatorsProblem gets ResMII, the
/// number of distinct steps its busiest resource needs, but no MII: it has
/// no II. A view without a known model gets the critical path only.
Bounds computeBounds(const Problem &problem);

/// The same from analyses already made: `order`, a topological order of the
/// forward dependences (nothing when they form a cycle), and `recurrence`,
/// the RecMII computation (the cyclic models; null for the others).
Bounds computeBounds(const Problem &problem,
                     const std::optional<std::vector<unsigned>> &order,
                     const graph::RecMIIResult *recurrence);

/// The bounds that are known, "critical path 5", "ResMII 2", "RecMII 1",
/// "MII 2", in this order, and "RecMII above 4294967295" for one too large:
/// for summaries.
llvm::SmallVector<std::string, 4> describeBounds(const Bounds &bounds);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_BOUNDS_H
