//===- ListScheduler.cpp - Resource-constrained list scheduling -----------===//
//
// Schedules an acyclic instance under resource limits. Each operation uses
// its resources, one unit per entry of `resources`, in its start step only.
// The priority of an operation is the longest latency path from it to a sink
// (its own latency included); ties go to the lower index, so the result
// depends on the input alone.
//
// Two list schedulers build a schedule from that priority and the better one
// is kept:
// - the serial one takes the ready operation of highest priority and puts it
//   in the earliest step where its dependences and resources allow (the
//   reservation table skips the steps whose resource is full, so the pass
//   is near-linear in the size of the instance);
// - the cycle-by-cycle one fills each step with the ready operations of
//   highest priority. It revisits the waiting operations in every step, so
//   it runs only on instances of moderate size.
// Every edge is a precedence constraint here: acyclic models have no
// iteration distances.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"

#include "ModuloReservationTable.h"
#include "ssp/Scheduling/SerialSchedule.h"
#include "ssp/Scheduling/StartTimes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

using namespace orvane::ssp::sched;

namespace {
/// The shared state of one list-scheduling run.
struct ListContext {
  const Problem &problem;
  std::vector<DemandList> demands;
  std::vector<uint64_t> height;
};

} // namespace

static uint64_t makespan(const Problem &problem,
                         const std::vector<uint64_t> &start) {
  return getScheduleLength<uint64_t>(problem, start);
}

/// Cycle-by-cycle list scheduling: in each step, the ready operations of
/// highest priority that still fit start.
static std::vector<uint64_t> scheduleByCycle(const ListContext &ctx) {
  const Problem &problem = ctx.problem;
  unsigned n = problem.size();
  std::vector<uint64_t> start(n, 0), earliest(n, 0);
  std::vector<unsigned> pending(n);
  // Operations whose predecessors are scheduled, by earliest step.
  using Waiting = std::pair<uint64_t, unsigned>;
  std::priority_queue<Waiting, std::vector<Waiting>, std::greater<Waiting>>
      waiting;
  std::priority_queue<unsigned, std::vector<unsigned>, LowerPriority> ready(
      LowerPriority{ctx.height});
  for (unsigned i = 0; i < n; ++i) {
    pending[i] = problem.getInEdges(i).size();
    if (pending[i] == 0)
      waiting.push({0, i});
  }
  std::vector<unsigned> limits = getResourceLimits(problem);
  ModuloReservationTable table(limits, getListHorizon(problem),
                               /*keepOccupants=*/false);
  std::vector<unsigned> deferred;
  uint64_t step = 0;
  unsigned scheduled = 0;
  while (scheduled < n) {
    if (ready.empty() && !waiting.empty())
      step = std::max(step, waiting.top().first);
    // Zero-latency operations release successors into the same step, so
    // refill until nothing more becomes ready.
    while (true) {
      while (!waiting.empty() && waiting.top().first <= step) {
        ready.push(waiting.top().second);
        waiting.pop();
      }
      if (ready.empty())
        break;
      unsigned op = ready.top();
      ready.pop();
      bool fits = llvm::all_of(ctx.demands[op], [&](const Demand &demand) {
        return table.fits(demand.resource, demand.units, step);
      });
      if (!fits) {
        deferred.push_back(op);
        continue;
      }
      for (const Demand &demand : ctx.demands[op])
        table.add(demand.resource, step, op, demand.units);
      start[op] = step;
      ++scheduled;
      for (unsigned e : problem.getOutEdges(op)) {
        unsigned target = problem.dependences[e].target;
        earliest[target] =
            std::max(earliest[target], step + problem.getLatency(op));
        if (--pending[target] == 0)
          waiting.push({earliest[target], target});
      }
    }
    for (unsigned op : deferred)
      ready.push(op);
    deferred.clear();
    ++step;
  }
  return start;
}

/// Above this size the cycle-by-cycle scheduler, which is quadratic when
/// many operations wait for one resource, is left out.
static constexpr unsigned kMaxCycleByCycleSize = 4096;

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleList(Problem &problem, const SchedulerOptions &) {
  ListContext ctx{problem, {}, {}};
  if (llvm::Error error = collectDemands(problem, ctx.demands))
    return error;
  std::vector<unsigned> order;
  if (llvm::Error error = graph::scheduleOrder(problem, order))
    return error;
  graph::computeHeights(problem, /*ignoreDistances=*/true, order, ctx.height);

  unsigned n = problem.size();
  std::vector<uint64_t> best = scheduleSerially(
      problem, /*ignoreDistances=*/true, ctx.demands, ctx.height);
  if (n <= kMaxCycleByCycleSize) {
    std::vector<uint64_t> byCycle = scheduleByCycle(ctx);
    if (makespan(problem, byCycle) < makespan(problem, best))
      best = std::move(byCycle);
  }

  if (llvm::Error error = writeStartTimes(
          problem, std::vector<int64_t>(best.begin(), best.end())))
    return error;
  for (unsigned i = 0; i < n; ++i)
    problem.operations[i].startTimeInCycle.reset();
  problem.initiationInterval.reset();
  return ScheduleOutcome{};
}
