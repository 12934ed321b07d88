//===- StartTimes.h - Start times of a view in 64 bits ----------*- C++ -*-===//
//
// Private to the scheduling library: schedulers that compute start times in
// 64 bits write them through here, so that a schedule needing times beyond
// the 32-bit `t` property is refused instead of wrapped; analyses read them
// as 64-bit values.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_STARTTIMES_H
#define SSP_SCHEDULING_STARTTIMES_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/Support/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched {

/// The start time of every operation, or nothing when one has none.
inline std::optional<std::vector<uint64_t>>
readStartTimes(const Problem &problem) {
  std::vector<uint64_t> start;
  start.reserve(problem.size());
  for (const Operation &operation : problem.operations) {
    if (!operation.startTime)
      return std::nullopt;
    start.push_back(*operation.startTime);
  }
  return start;
}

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
