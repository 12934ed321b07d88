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
//   in the earliest step where its dependences and resources allow (steps
//   whose resource is full are skipped through forward pointers, so the pass
//   is near-linear in the size of the instance);
// - the cycle-by-cycle one fills each step with the ready operations of
//   highest priority. It revisits the waiting operations in every step, so
//   it runs only on instances of moderate size.
// Every edge is a precedence constraint here: acyclic models have no
// iteration distances.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/DependenceGraph.h"
#include "model/ResourceDemands.h"
#include "ssp/Scheduling/Schedulers.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

using namespace orvane::ssp::sched;

namespace {
/// The latest step the `t` property can hold.
constexpr uint64_t kMaxStep = std::numeric_limits<uint32_t>::max();

/// Usage per (resource, step), stored sparsely: steps can be far apart when
/// latencies are large. Full steps point forward to a step that may have
/// room, with path compression.
class ReservationTable {
public:
  explicit ReservationTable(const Problem &problem) {
    for (const Resource &resource : problem.resources)
      limits.push_back(resource.limit.value_or(0));
  }

  /// The first step >= `step` where `units` more units of `resource` fit.
  uint64_t findFit(unsigned resource, unsigned units, uint64_t step) {
    unsigned limit = limits[resource];
    while (true) {
      step = skipFull(resource, step);
      auto it = slots.find(key(resource, step));
      unsigned used = it == slots.end() ? 0 : it->second.used;
      if (used + units <= limit)
        return step;
      ++step;
    }
  }

  void reserve(unsigned resource, unsigned units, uint64_t step) {
    Slot &slot = slots[key(resource, step)];
    slot.used += units;
    if (slot.used >= limits[resource])
      slot.next = step + 1;
  }

  bool fits(unsigned resource, unsigned units, uint64_t step) const {
    auto it = slots.find(key(resource, step));
    unsigned used = it == slots.end() ? 0 : it->second.used;
    return used + units <= limits[resource];
  }

private:
  struct Slot {
    unsigned used = 0;
    uint64_t next = 0;
  };

  using Key = std::pair<unsigned, uint64_t>;
  static Key key(unsigned resource, uint64_t step) { return {resource, step}; }

  uint64_t skipFull(unsigned resource, uint64_t step) {
    llvm::SmallVector<uint64_t, 8> path;
    unsigned limit = limits[resource];
    while (true) {
      auto it = slots.find(key(resource, step));
      if (it == slots.end() || it->second.used < limit)
        break;
      path.push_back(step);
      step = it->second.next;
    }
    for (uint64_t visited : path)
      slots[key(resource, visited)].next = step;
    return step;
  }

  std::vector<unsigned> limits;
  llvm::DenseMap<Key, Slot> slots;
};

/// The shared state of one list-scheduling run.
struct ListContext {
  const Problem &problem;
  std::vector<DemandList> demands;
  std::vector<uint64_t> height;
  /// Operations in an order in which every edge goes forward.
  std::vector<unsigned> topological;
};

/// Orders by priority: greater height first, then lower index.
struct LowerPriority {
  const std::vector<uint64_t> &height;
  bool operator()(unsigned a, unsigned b) const {
    if (height[a] != height[b])
      return height[a] < height[b];
    return a > b;
  }
};
} // namespace

/// The operations in an order of the dependences, lowest index first.
static llvm::Error sortTopologically(const Problem &problem,
                                     std::vector<unsigned> &order) {
  unsigned left =
      graph::lowestIndexFirstOrder(problem, /*ignoreDistances=*/true, order);
  if (left == kNone)
    return llvm::Error::success();
  return llvm::createStringError("the dependences form a cycle through " +
                                 problem.describeOperation(left));
}

/// The earliest step the scheduled predecessors of `op` allow.
static uint64_t earliestStart(const Problem &problem,
                              const std::vector<uint64_t> &start, unsigned op) {
  uint64_t earliest = 0;
  for (unsigned e : problem.getInEdges(op)) {
    unsigned source = problem.dependences[e].source;
    earliest = std::max(earliest, start[source] + problem.getLatency(source));
  }
  return earliest;
}

static uint64_t makespan(const Problem &problem,
                         const std::vector<uint64_t> &start) {
  uint64_t length = 0;
  for (unsigned i = 0, n = problem.size(); i < n; ++i)
    length = std::max(length, start[i] + problem.getLatency(i));
  return length;
}

/// Serial list scheduling: each operation, in priority order among the ready
/// ones, goes to its earliest feasible step.
static std::vector<uint64_t> scheduleSerial(const ListContext &ctx) {
  const Problem &problem = ctx.problem;
  unsigned n = problem.size();
  std::vector<uint64_t> start(n, 0);
  std::vector<unsigned> pending(n);
  std::priority_queue<unsigned, std::vector<unsigned>, LowerPriority> ready(
      LowerPriority{ctx.height});
  for (unsigned i = 0; i < n; ++i) {
    pending[i] = problem.getInEdges(i).size();
    if (pending[i] == 0)
      ready.push(i);
  }
  ReservationTable table(problem);
  while (!ready.empty()) {
    unsigned op = ready.top();
    ready.pop();
    uint64_t step = earliestStart(problem, start, op);
    // Every resource's first fit, until all agree.
    for (bool moved = true; moved;) {
      moved = false;
      for (const Demand &demand : ctx.demands[op]) {
        uint64_t fit = table.findFit(demand.resource, demand.units, step);
        if (fit != step) {
          step = fit;
          moved = true;
        }
      }
    }
    for (const Demand &demand : ctx.demands[op])
      table.reserve(demand.resource, demand.units, step);
    start[op] = step;
    for (unsigned e : problem.getOutEdges(op))
      if (--pending[problem.dependences[e].target] == 0)
        ready.push(problem.dependences[e].target);
  }
  return start;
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
  ReservationTable table(problem);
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
        table.reserve(demand.resource, demand.units, step);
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
  ListContext ctx{problem, {}, {}, {}};
  if (llvm::Error error = collectDemands(problem, ctx.demands))
    return std::move(error);
  if (llvm::Error error = sortTopologically(problem, ctx.topological))
    return std::move(error);

  unsigned n = problem.size();
  ctx.height.assign(n, 0);
  for (unsigned op : llvm::reverse(ctx.topological)) {
    uint64_t below = 0;
    for (unsigned e : problem.getOutEdges(op))
      below = std::max(below, ctx.height[problem.dependences[e].target]);
    ctx.height[op] = below + problem.getLatency(op);
  }

  std::vector<uint64_t> best = scheduleSerial(ctx);
  if (n <= kMaxCycleByCycleSize) {
    std::vector<uint64_t> byCycle = scheduleByCycle(ctx);
    if (makespan(problem, byCycle) < makespan(problem, best))
      best = std::move(byCycle);
  }

  for (unsigned i = 0; i < n; ++i)
    if (best[i] > kMaxStep)
      return llvm::createStringError(
          problem.describeOperation(i) + " would start in step " +
          std::to_string(best[i]) + ", beyond the largest start time " +
          std::to_string(kMaxStep));
  for (unsigned i = 0; i < n; ++i) {
    problem.operations[i].startTime = static_cast<unsigned>(best[i]);
    problem.operations[i].startTimeInCycle.reset();
  }
  problem.initiationInterval.reset();
  return ScheduleOutcome{};
}
