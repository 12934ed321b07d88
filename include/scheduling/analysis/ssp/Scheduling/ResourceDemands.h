//===- ResourceDemands.h - Limited resources per operation ------*- C++ -*-===//
//
// Private to the scheduling library. The resource-constrained schedulers
// see each operation's `resources` entries as units of limited resources
// taken in its start step.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_RESOURCEDEMANDS_H
#define SSP_SCHEDULING_RESOURCEDEMANDS_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Error.h"

#include <vector>

namespace orvane::ssp::sched {

/// Units of one limited resource an operation takes in its start step.
struct Demand {
  /// Index into the view's resources (a scheduler may renumber it).
  unsigned resource;
  unsigned units;
};

using DemandList = llvm::SmallVector<Demand, 2>;

/// Groups each operation's resource entries by limited resource, in the
/// order of their first entry; a resource without a limit does not
/// constrain the schedule. Fails when an operation needs more units in one
/// step than a limit allows.
llvm::Error collectDemands(const Problem &problem,
                           std::vector<DemandList> &demands);

/// Renumbers the limited resources that `demands` use 0, 1, ... in the order
/// of their first use, so that a reservation table holds only those; their
/// limits go to `limits` and their indices into the view to `original`, when
/// given.
void numberResourcesInUse(const Problem &problem,
                          std::vector<DemandList> &demands,
                          std::vector<unsigned> &limits,
                          std::vector<unsigned> *original = nullptr);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_RESOURCEDEMANDS_H
