//===- ModuloRestaging.h - Least stages for a modulo schedule ---*- C++ -*-===//
//
// Private to the scheduling library.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODULORESTAGING_H
#define SSP_SCHEDULING_MODULORESTAGING_H

#include "ssp/Scheduling/Problem.h"

#include <cstdint>
#include <vector>

namespace orvane::ssp::sched {

/// Replaces `time`, a valid modulo schedule at `ii`, by the shortest one
/// that keeps every operation holding units of a limited resource in its
/// row (its step modulo `ii`), when that one is shorter: the reservation
/// table stays as it is, the operations that hold no units go anywhere,
/// and the stages are the least solution of difference constraints
/// (`graph::computeStagedStarts`). Whether `time` changed (its earliest
/// start is then 0).
bool restageModuloSchedule(const Problem &problem, uint64_t ii,
                           std::vector<int64_t> &time);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULORESTAGING_H
