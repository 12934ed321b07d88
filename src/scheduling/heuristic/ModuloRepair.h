//===- ModuloRepair.h - Shorter modulo schedules by repair ------*- C++ -*-===//
//
// Private to the scheduling library.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODULOREPAIR_H
#define SSP_SCHEDULING_MODULOREPAIR_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLFunctionalExtras.h"

#include <cstdint>
#include <vector>

namespace orvane::ssp::sched {

/// Looks for schedules at `ii` shorter than `time`, a valid modulo schedule
/// whose earliest start is 0, one step shorter at a time, by a local search
/// that repairs conflicts within the shorter length. `work` bounds the
/// search, in operations and dependences looked at (the same count on any
/// machine). Each schedule found goes to `accept`, which may change it and
/// tells whether it is taken; a taken one replaces `time` and the search
/// goes on from it.
void shortenModuloByRepair(
    const Problem &problem, uint64_t ii, std::vector<int64_t> &time,
    uint64_t work, llvm::function_ref<bool(std::vector<int64_t> &)> accept);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULOREPAIR_H
