//===- SerialSchedule.cpp - Serial list scheduling ------------------------===//

#include "ssp/Scheduling/SerialSchedule.h"

#include "ModuloReservationTable.h"
#include "ssp/Scheduling/DependenceGraph.h"

#include <algorithm>
#include <queue>

using namespace orvane::ssp::sched;

// Greedy list scheduling without backtracking: the top ready operation goes to the first step, at
// or after its operands finish, where all its demands fit, and it stays there. An operation
// becomes ready once its last forward predecessor is placed.
std::vector<uint64_t> orvane::ssp::sched::scheduleSerially(
    const Problem &problem, bool ignoreDistances,
    llvm::ArrayRef<DemandList> demands, llvm::ArrayRef<uint64_t> height) {
  unsigned n = problem.size();
  const std::vector<Dependence> &edges = problem.dependences;
  std::priority_queue<unsigned, std::vector<unsigned>, LowerPriority> ready(
      LowerPriority{height});
  std::vector<uint64_t> start(n, 0), earliest(n, 0);
  std::vector<unsigned> pending(n, 0);
  for (const Dependence &edge : edges)
    if (graph::isForward(edge, ignoreDistances))
      ++pending[edge.target];
  for (unsigned i = 0; i < n; ++i)
    if (pending[i] == 0)
      ready.push(i);
  std::vector<unsigned> limits = getResourceLimits(problem);
  // Rows are plain steps up to the horizon, not steps modulo an II; nothing placed is taken out
  // again, so occupants aren't needed.
  ModuloReservationTable table(limits, getListHorizon(problem),
                               /*keepOccupants=*/false);
  while (!ready.empty()) {
    unsigned op = ready.top();
    ready.pop();
    uint64_t step = earliest[op];
    // Every resource's first fit, until all agree.
    for (bool moved = true; moved;) {
      // A later demand can push the step past one an earlier demand accepted: if the first fits at
      // 3 and the second only at 5, the first is asked again at 5.
      moved = false;
      for (const Demand &demand : demands[op]) {
        uint64_t fit = table.findRoom(demand.resource, demand.units, step);
        if (fit != step) {
          step = fit;
          moved = true;
        }
      }
    }
    for (const Demand &demand : demands[op])
      table.add(demand.resource, step, op, demand.units);
    start[op] = step;
    uint64_t finish = step + problem.getLatency(op);
    for (unsigned e : problem.getOutEdges(op)) {
      const Dependence &edge = edges[e];
      // Must match the filter that counted `pending`, or the unsigned count would wrap.
      if (!graph::isForward(edge, ignoreDistances))
        continue;
      // Raised before the push, so `earliest` is final when the target is popped.
      earliest[edge.target] = std::max(earliest[edge.target], finish);
      if (--pending[edge.target] == 0)
        ready.push(edge.target);
    }
  }
  return start;
}
