//===- ModuloCompaction.h - Shorter, leaner modulo schedules ----*- C++ -*-===//
//
// Private to the scheduling library.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODULOCOMPACTION_H
#define SSP_SCHEDULING_MODULOCOMPACTION_H

#include "ssp/Scheduling/Problem.h"

#include <cstdint>
#include <vector>

namespace orvane::ssp::sched {

/// Moves the operations of `time`, a valid modulo schedule at `ii` whose
/// earliest start is 0, to shorten it and then the lifetimes of its values,
/// keeping every dependence and every limit of the modulo reservation table
/// at the same II. The result is never longer, at the same length its
/// lifetime sum is never larger, and its earliest start is again 0.
void compactModuloSchedule(const Problem &problem, uint64_t ii,
                           std::vector<int64_t> &time);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULOCOMPACTION_H
