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

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_RESOURCEDEMANDS_H
