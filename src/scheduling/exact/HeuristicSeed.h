//===- HeuristicSeed.h - A heuristic schedule as a first bound --*- C++ -*-===//
//
// Private to the exact schedulers: each starts from the schedule of the
// model's heuristic, when it verifies, and only looks for a better one.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_HEURISTICSEED_H
#define SSP_SCHEDULING_HEURISTICSEED_H

#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLFunctionalExtras.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::ssp::sched {

/// Start times and, for the modulo models, the II.
struct Schedule {
  std::vector<int64_t> start;
  unsigned ii = 0;
};

/// A scheduler entry point of HeuristicSchedulers.h, or a call of one.
using HeuristicScheduler = llvm::function_ref<llvm::Expected<ScheduleOutcome>(
    Problem &, const SchedulerOptions &)>;

/// Runs `heuristic` on the problem and keeps its schedule when it verifies;
/// the problem's solution is cleared either way.
std::optional<Schedule> heuristicSeed(Problem &problem,
                                      const SchedulerOptions &options,
                                      HeuristicScheduler heuristic);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_HEURISTICSEED_H
