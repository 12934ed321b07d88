//===- ModuloLengthSearch.h - Shorter modulo schedules ----------*- C++ -*-===//
//
// Private to the scheduling library.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODULOLENGTHSEARCH_H
#define SSP_SCHEDULING_MODULOLENGTHSEARCH_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLFunctionalExtras.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::ssp::sched {

/// How a search for a schedule within a length ended.
enum class LengthSearchResult {
  /// A schedule was found.
  Found,
  /// The whole tree was searched: no modulo schedule at the II ends by the
  /// length.
  Exhausted,
  /// The work ran out first, or the table at the II is too large to search.
  Stopped,
};

/// Looks for a modulo schedule at `ii` that ends by `length`, from 0, by a
/// depth-first branch and bound over the steps of the operations, each
/// choice propagated through the dependences and the modulo reservation
/// table. `work` bounds the search, in operations and dependences looked at
/// (the same count on any machine), and is decreased by what it used. A
/// schedule found goes to `time`, its earliest start 0.
LengthSearchResult findModuloScheduleWithin(const Problem &problem, uint64_t ii,
                                            int64_t length, uint64_t &work,
                                            std::vector<int64_t> &time);

/// A length no modulo schedule at `ii` is shorter than: the longest path
/// at II, and for each resource the steps its users need between a start
/// and a tail. Nothing when there is no schedule at `ii` or the table would
/// be too large to search.
std::optional<int64_t> getModuloLengthBound(const Problem &problem,
                                            uint64_t ii);

/// Looks for schedules at `ii` shorter than `time`, a valid modulo schedule
/// whose earliest start is 0, one step shorter at a time, by
/// `findModuloScheduleWithin` within `work` in all. Each schedule found goes
/// to `accept`, which may change it and tells whether it is taken; a taken
/// one replaces `time` and the search goes on from it. Work below what one
/// descent through the operations costs (their number squared) does nothing.
/// `stop`, when given, is asked now and then and ends the search early when
/// it answers true (a caller's deadline).
void shortenModuloBySearch(
    const Problem &problem, uint64_t ii, std::vector<int64_t> &time,
    uint64_t work, llvm::function_ref<bool(std::vector<int64_t> &)> accept,
    llvm::function_ref<bool()> stop = nullptr);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULOLENGTHSEARCH_H
