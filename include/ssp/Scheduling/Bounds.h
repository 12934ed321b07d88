//===- Bounds.h - Lower bounds on latency and II -----------------*- C++ -*-===//

#ifndef SSP_SCHEDULING_BOUNDS_H
#define SSP_SCHEDULING_BOUNDS_H

#include "ssp/Scheduling/Problem.h"

#include <optional>

namespace orvane::ssp::sched {

/// The length of the longest latency path over the distance-0 dependences,
/// including the latency of its last operation: no schedule is shorter.
/// Nothing when the distance-0 dependences have a cycle.
std::optional<unsigned> getCriticalPathLength(const Problem &problem);

/// max over resources of ceil(units used / limit); 1 for an instance without
/// limited resources. Nothing when a resource with limit 0 is used.
std::optional<unsigned> getResMII(const Problem &problem);

/// The smallest II >= 1 for which no cycle has positive weight under
/// latency - distance * II. Nothing when a cycle has distance 0 (no II
/// helps).
std::optional<unsigned> getRecMII(const Problem &problem);

/// The latency of the solution: max over operations of t + latency; nothing
/// when an operation has no start time.
std::optional<unsigned> getScheduleLatency(const Problem &problem);

struct Bounds {
  std::optional<unsigned> criticalPath;
  std::optional<unsigned> resMII;
  std::optional<unsigned> recMII;
  /// max(ResMII, RecMII) for the cyclic models.
  std::optional<unsigned> mii;
};

/// The bounds that apply to the problem's model.
Bounds computeBounds(const Problem &problem);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_BOUNDS_H
