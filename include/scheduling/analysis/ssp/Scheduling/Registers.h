//===- Registers.h - Register pressure of a modulo schedule -----*- C++ -*-===//
//
// The registers a solved cyclic instance needs. A value is the result of an
// operation i, ready at r_i = t_i + latency_i and read by the targets of its
// SSA-operand dependences (auxiliary dependences carry no value): consumer j
// reads it at t_j + distance * II. Its lifetime is
//   L_i = max(0, max over consumers (t_j + distance * II) - r_i),
// 0 without consumers. With the iterations overlapped every II steps, the
// values live in slot m of the kernel are those whose interval
// [r_i, r_i + L_i) covers a step congruent to m, counted once per such step.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_REGISTERS_H
#define SSP_SCHEDULING_REGISTERS_H

#include "ssp/Scheduling/Problem.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::ssp::sched {

struct RegisterPressure {
  /// MaxLive: max over slots m in [0, II) of the values live in m.
  uint64_t maxLive = 0;
  /// The sum of the lifetimes.
  uint64_t lifetimeSum = 0;
  /// countStages of the start times.
  uint64_t stages = 0;
};

/// The stage count of start times `time` at `ii` (ii >= 1): the stage of
/// the last start, floor(max time / II), plus one; 1 without operations.
uint64_t countStages(llvm::ArrayRef<uint64_t> time, uint64_t ii);

/// The lifetime of `op`'s value, ready at `ready` (its start plus its
/// latency), when `readAt(e)` is the step at which the target of `op`'s
/// dependence e reads it (the target's start plus distance * II): the last
/// read over the SSA-operand dependences less `ready`, at least 0, and 0
/// without readers. The one rule every lifetime comes from; `Time` is the
/// caller's type of steps, wide enough for the difference.
template <typename Time, typename ReadAt>
Time getValueLifetime(const Problem &problem, unsigned op, Time ready,
                      ReadAt readAt) {
  Time lastRead = ready;
  for (unsigned e : problem.getOutEdges(op))
    if (!problem.dependences[e].isAuxiliary)
      lastRead = std::max<Time>(lastRead, readAt(e));
  return lastRead - ready;
}

/// The lifetime of each operation's value under start times `time` and `ii`
/// (ii >= 1); nothing when one exceeds 2^64 - 1.
std::optional<std::vector<uint64_t>>
computeLifetimes(const Problem &problem, llvm::ArrayRef<uint64_t> time,
                 uint64_t ii);

/// The pressure of `lifetimes` (from `computeLifetimes`) at `ii`; linear in
/// the number of operations and, when II is small next to it, in II.
RegisterPressure computeRegisterPressure(const Problem &problem,
                                         llvm::ArrayRef<uint64_t> time,
                                         llvm::ArrayRef<uint64_t> lifetimes,
                                         uint64_t ii);

/// The pressure of the instance's solution. Nothing for an acyclic model,
/// without an II >= 1, when an operation has no start time, or when a
/// figure exceeds 2^64 - 1.
std::optional<RegisterPressure> computeRegisterPressure(const Problem &problem);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_REGISTERS_H
