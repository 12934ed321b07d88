//===- HeuristicSeed.cpp - A heuristic schedule as a first bound ----------===//

#include "HeuristicSeed.h"

#include "ssp/Scheduling/Models.h"

using namespace orvane::ssp::sched;

// Captures a heuristic's solution as a detached Schedule, copying it out of the problem before the
// final clear wipes it, so the exact search starts from an unsolved problem.
std::optional<Schedule> orvane::ssp::sched::heuristicSeed(
    Problem &problem, const SchedulerOptions &options,
    const InstanceAnalysis &analysis, SeedScheduler heuristic) {
  std::optional<Schedule> seed;
  if (!heuristic)
    return seed;
  llvm::Expected<ScheduleOutcome> outcome =
      heuristic(problem, options, analysis);
  if (!outcome) {
    // A failed heuristic only costs the bound, but LLVM still requires its error to be consumed.
    llvm::consumeError(outcome.takeError());
  } else if (!verifySolution(problem)) {
    seed.emplace();
    for (const Operation &op : problem.operations)
      seed->start.push_back(*op.startTime);
    seed->ii = problem.initiationInterval.value_or(0);
  }
  problem.clearSolution();
  return seed;
}
