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
/// smaller lifetime sum, by branch and bound over every operation's step.
/// `work` bounds the search, in operations and dependences looked at (the
/// same count on any machine). Replaces `time` and returns true when it
/// finds one; the result starts at 0.
bool searchModuloLifetimes(const Problem &problem, uint64_t ii,
                           std::vector<int64_t> &time, uint64_t work);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULOLIFETIMESEARCH_H
