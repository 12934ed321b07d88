//===- ModuloLifetimeSearch.h - Least lifetimes of small loops --*- C++ -*-===//
//
// Private to the scheduling library.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODULOLIFETIMESEARCH_H
#define SSP_SCHEDULING_MODULOLIFETIMESEARCH_H

#include "ssp/Scheduling/Problem.h"

#include <cstdint>
#include <vector>

namespace orvane::ssp::sched {

/// Whether `problem` is small enough for `searchModuloLifetimes`.
bool isSmallForLifetimeSearch(const Problem &problem);

/// Looks for a schedule at `ii` no longer than `time`, a valid modulo
/// schedule whose earliest start is 0, that is shorter or as long with a
/// smaller lifetime sum: first by `searchLifetimeNeighbourhoods`, then, on
/// loops small enough, by branch and bound over every operation's step.
/// `work` bounds each of the two, in operations and dependences looked at
/// (the same count on any machine). Replaces `time` and returns true when it
/// finds one; the result starts at 0.
bool searchModuloLifetimes(const Problem &problem, uint64_t ii,
                           std::vector<int64_t> &time, uint64_t work);

/// The same branch and bound on neighbourhoods, every other operation where
/// `time` has it: each operation with the operations nearest to it along
/// the dependences, and each pair of operations that take the same units
/// with theirs, in rounds while one improves, on loops of up to 1000
/// operations and dependences. Where a better schedule needs operations
/// that are far apart in the graph to move together (a row taken from one
/// and given to another) or a chain longer than a neighbourhood, it finds
/// none.
bool searchLifetimeNeighbourhoods(const Problem &problem, uint64_t ii,
                                  std::vector<int64_t> &time, uint64_t work);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULOLIFETIMESEARCH_H
