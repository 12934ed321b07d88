//===- HeuristicSeed.h - A heuristic schedule as a first bound --*- C++ -*-===//
//
// Private to the exact schedulers: each starts from the schedule of the
// heuristic it is handed (SeedScheduler), when it verifies, and only looks
// for a better one.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_HEURISTICSEED_H
#define SSP_SCHEDULING_HEURISTICSEED_H

#include "ssp/Scheduling/ExactSchedulers.h"
#include "ssp/Scheduling/Problem.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::ssp::sched {

/// Start times and, for the modulo models, the II.
struct Schedule {
  std::vector<int64_t> start;
  unsigned ii = 0;
};

/// Runs `heuristic` on the problem with `analysis`, the run's bundle of it,
/// and keeps its schedule when it verifies; nothing without a heuristic.
/// The problem's solution is cleared either way.
std::optional<Schedule> heuristicSeed(Problem &problem,
                                      const SchedulerOptions &options,
                                      const InstanceAnalysis &analysis,
                                      SeedScheduler heuristic);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_HEURISTICSEED_H
