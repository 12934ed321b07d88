//===- SerialSchedule.h - Serial list scheduling ----------------*- C++ -*-===//
//
// Private to the scheduling library: the serial list scheduler of the
// resource-constrained heuristics, also the exact schedulers' first
// incumbent, and the reservation table it fills.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SERIALSCHEDULE_H
#define SSP_SCHEDULING_SERIALSCHEDULE_H

#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"

#include <cstdint>
#include <vector>

namespace orvane::ssp::sched {

/// Units in use per (resource, step), stored sparsely: steps can be far
/// apart when latencies are large. Full steps point forward to a step that
/// may have room, with path compression.
class ReservationTable {
public:
  explicit ReservationTable(const Problem &problem);

  /// The first step >= `step` where `units` more units of `resource` fit.
  uint64_t findFit(unsigned resource, unsigned units, uint64_t step);

  void reserve(unsigned resource, unsigned units, uint64_t step);

  bool fits(unsigned resource, unsigned units, uint64_t step) const;

private:
  struct Slot {
    unsigned used = 0;
    uint64_t next = 0;
  };

  using Key = std::pair<unsigned, uint64_t>;

  uint64_t skipFull(unsigned resource, uint64_t step);

  std::vector<unsigned> limits;
  llvm::DenseMap<Key, Slot> slots;
};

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
