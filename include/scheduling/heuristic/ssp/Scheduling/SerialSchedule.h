//===- SerialSchedule.h - Serial list scheduling ----------------*- C++ -*-===//
//
// Private to the scheduling library: the serial list scheduler of the
// resource-constrained heuristics, also the exact schedulers' first
// incumbent.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SERIALSCHEDULE_H
#define SSP_SCHEDULING_SERIALSCHEDULE_H

#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/ArrayRef.h"

#include <cstdint>
#include <vector>

namespace orvane::ssp::sched {

/// The list schedulers' priority as a heap order: `a` goes after `b` when
/// it has the lower height, or the same height and the higher index.
struct LowerPriority {
  llvm::ArrayRef<uint64_t> height;
  bool operator()(unsigned a, unsigned b) const {
    if (height[a] != height[b])
      return height[a] < height[b];
    return a > b;
  }
};

/// Serial list scheduling over the forward edges (see graph::isForward):
/// the ready operation of greatest `height`, then of lowest index, starts in
/// the earliest step its forward predecessors and its `demands` (from
/// `collectDemands`) allow. Every operation is placed when the forward edges
/// have no cycle; those on a cycle are left at step 0.
std::vector<uint64_t> scheduleSerially(const Problem &problem,
                                       bool ignoreDistances,
                                       llvm::ArrayRef<DemandList> demands,
                                       llvm::ArrayRef<uint64_t> height);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_SERIALSCHEDULE_H
