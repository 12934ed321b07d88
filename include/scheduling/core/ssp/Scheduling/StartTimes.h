//===- StartTimes.h - Writing start times into a view -----------*- C++ -*-===//
//
// Private to the scheduling library: schedulers that compute start times in
// 64 bits write them through here, so that a schedule needing times beyond
// the 32-bit `t` property is refused instead of wrapped.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_STARTTIMES_H
#define SSP_SCHEDULING_STARTTIMES_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/Support/Error.h"

#include <cstdint>
#include <string>

namespace orvane::ssp::sched {

/// Sets the start time of every operation from `starts` (one per operation),
/// or fails, leaving the view unchanged, when one lies outside 0..2^32-1.
inline llvm::Error writeStartTimes(Problem &problem,
                                   llvm::ArrayRef<int64_t> starts) {
  for (unsigned op = 0, n = starts.size(); op < n; ++op)
    if (starts[op] < 0 || starts[op] > int64_t(UINT32_MAX))
      return llvm::createStringError(
          "the schedule would start " + problem.describeOperation(op) + " at " +
          std::to_string(starts[op]) + ", beyond 2^32-1");
  for (unsigned op = 0, n = starts.size(); op < n; ++op)
    problem.operations[op].startTime = static_cast<unsigned>(starts[op]);
  return llvm::Error::success();
}

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_STARTTIMES_H
