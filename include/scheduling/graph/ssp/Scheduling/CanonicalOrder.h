//===- CanonicalOrder.h - Operations in an order of the loop ----*- C++ -*-===//
//
// The same loop given with its operations in another order should get the
// same schedule: a solver's search follows the order in which variables and
// clauses are made. `canonicalOrder` orders the operations by what the loop
// says of them (earliest start, height, a hash of their neighbourhood, then
// their names), so that a view renumbered in it (`Problem::copyRenumbered`)
// is the same whatever order the input had.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_CANONICALORDER_H
#define SSP_SCHEDULING_CANONICALORDER_H

#include "ssp/Scheduling/Problem.h"

#include <vector>

namespace orvane::ssp::sched::graph {

/// The operations by earliest start over the forward edges, then by
/// decreasing height, by a hash of the operator types, resources and
/// dependences around each, by name and last by index (which decides only
/// between operations alike in all that). On a cycle of forward edges, the
/// index order.
std::vector<unsigned> canonicalOrder(const Problem &problem);

} // namespace orvane::ssp::sched::graph

#endif // SSP_SCHEDULING_CANONICALORDER_H
