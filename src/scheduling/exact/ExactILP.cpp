//===- ExactILP.cpp - Exact resource-constrained and modulo scheduling ----===//
//
// Integer programs solved by CBC, seeded by a heuristic schedule:
//
// Resource-constrained (SharedOperatorsProblem, Problem): time-indexed, one
// binary x[i][t] per operation and step of its window [ASAP, H - tail], where
// H is one step below the heuristic's makespan, so that the program only
// looks for a better schedule. Dependences use the aggregated form
// sum_{s >= t} x[i][s] + sum_{s < t + lat(i)} x[j][s] <= 1, which is much
// tighter than t_j - t_i >= lat(i).
//
// Modulo (ModuloProblem, CyclicProblem): t_i = II * k_i + sum_r r * x[i][r]
// (Eichenberger and Davidson), so resources only see the binaries x[i][r],
// and a dependence of delay w = lat(i) - dist * II is written for every
// threshold r as
//   sum_{y >= r} x[i][y] + sum_{y <= (r + w - 1) mod II} x[j][y]
//     + k_i - k_j <= 1 - floor((r + w - 1) / II).
// The IIs from MII upwards are tried in turn, each one a feasibility problem
// within a horizon that provably holds some schedule if any exists; the
// first feasible II is optimal, and a second program minimises the schedule
// length at it.
//
//===----------------------------------------------------------------------===//

#include "solvers/SolverAdapters.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Schedulers.h"

#include "model/SolutionSupport.h"

#include "llvm/Support/FormatVariadic.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

using namespace orvane::ssp::sched;
using solver::LinearProgram;
using solver::MipOptions;
using solver::MipSolution;

namespace {

/// Above this many matrix entries the dependences fall back to the one-row
/// form, which keeps large programs loadable.
constexpr size_t kAggregatedEntryBudget = 1'000'000;

/// CBC's presolve and root cuts do not watch the time limit; a program for
/// the schedule length with more binaries than this is not attempted, the
/// heuristic's length is kept with its lower bound.
constexpr size_t kLengthProgramColumnBudget = 200'000;

struct Edge {
  unsigned source, target;
  int64_t latency;
  unsigned distance;
  int64_t weight(unsigned ii) const {
    return latency - static_cast<int64_t>(distance) * ii;
  }
};

struct Usage {
  unsigned operation, units;
};

struct LimitedResource {
  unsigned resource;
  unsigned limit;
  std::vector<Usage> users;
  uint64_t totalUnits = 0;
};

/// The instance as the programs see it.
struct Instance {
  unsigned numOps = 0;
  std::vector<int64_t> latency;
  std::vector<Edge> edges;
  std::vector<std::vector<unsigned>> outEdges;
  std::vector<LimitedResource> resources;
  /// Operations without a distance-0 successor: the ones that can end last.
  std::vector<unsigned> sinks;
};

struct Schedule {
  std::vector<int64_t> start;
  unsigned ii = 0;
  int64_t length(const Instance &instance) const {
    int64_t length = 0;
    for (unsigned op = 0; op < instance.numOps; ++op)
      length = std::max(length, start[op] + instance.latency[op]);
    return length;
  }
};

} // namespace

static Instance buildInstance(const Problem &problem) {
  Instance instance;
  bool cyclic = isCyclic(*problem.kind);
  instance.numOps = problem.size();
  instance.latency.resize(instance.numOps);
  for (unsigned op = 0; op < instance.numOps; ++op)
    instance.latency[op] = problem.getLatency(op);
  instance.outEdges.resize(instance.numOps);
  std::vector<char> hasSuccessor(instance.numOps, 0);
  for (const Dependence &dep : problem.dependences) {
    Edge edge{dep.source, dep.target, instance.latency[dep.source],
              cyclic ? dep.distance : 0u};
    instance.outEdges[dep.source].push_back(instance.edges.size());
    instance.edges.push_back(edge);
    if (edge.distance == 0)
      hasSuccessor[dep.source] = 1;
  }
  for (unsigned op = 0; op < instance.numOps; ++op)
    if (!hasSuccessor[op])
      instance.sinks.push_back(op);

  if (!hasResources(*problem.kind))
    return instance;
  std::vector<int> slot(problem.resources.size(), -1);
  for (unsigned op = 0; op < instance.numOps; ++op) {
    for (unsigned r : problem.operations[op].resources) {
      if (!problem.resources[r].limit)
        continue;
      if (slot[r] < 0) {
        slot[r] = instance.resources.size();
        instance.resources.push_back({r, *problem.resources[r].limit, {}, 0});
      }
      LimitedResource &resource = instance.resources[slot[r]];
      if (!resource.users.empty() && resource.users.back().operation == op)
        ++resource.users.back().units;
      else
        resource.users.push_back({op, 1});
      ++resource.totalUnits;
    }
  }
  return instance;
}

/// Longest paths by FIFO label correction over the edges `adjacency` lists
/// per operation: forwards (an edge raises its target's label) or backwards
/// (its source's). With `detectCycles`, false once a label has improved more
/// than once per operation: a cycle of positive weight.
static bool correctLabels(const Instance &instance, unsigned ii,
                          const std::vector<std::vector<unsigned>> &adjacency,
                          bool backward, bool detectCycles,
                          std::vector<int64_t> &label) {
  unsigned n = instance.numOps;
  std::vector<unsigned> relaxed(n, 0);
  std::vector<char> queued(n, 1);
  std::deque<unsigned> queue(n);
  std::iota(queue.begin(), queue.end(), 0u);
  while (!queue.empty()) {
    unsigned op = queue.front();
    queue.pop_front();
    queued[op] = 0;
    for (unsigned e : adjacency[op]) {
      const Edge &edge = instance.edges[e];
      unsigned next = backward ? edge.source : edge.target;
      int64_t offer = label[op] + edge.weight(ii);
      if (offer <= label[next])
        continue;
      label[next] = offer;
      if (detectCycles && ++relaxed[next] > n)
        return false;
      if (!queued[next]) {
        queued[next] = 1;
        queue.push_back(next);
      }
    }
  }
  return true;
}

/// The earliest start of every operation (t >= 0) under the edge weights at
/// `ii`; nothing when a cycle has positive weight.
static std::optional<std::vector<int64_t>>
earliestStarts(const Instance &instance, unsigned ii) {
  std::vector<int64_t> start(instance.numOps, 0);
  if (!correctLabels(instance, ii, instance.outEdges, /*backward=*/false,
                     /*detectCycles=*/true, start))
    return std::nullopt;
  return start;
}

/// The least time from an operation's start to the end of the schedule:
/// max(latency, w + tail(target)) over its edges. Assumes no positive cycle.
static std::vector<int64_t> tails(const Instance &instance, unsigned ii,
                                  bool distanceZeroOnly = false) {
  std::vector<std::vector<unsigned>> inEdges(instance.numOps);
  for (unsigned e = 0; e < instance.edges.size(); ++e)
    if (!distanceZeroOnly || instance.edges[e].distance == 0)
      inEdges[instance.edges[e].target].push_back(e);
  std::vector<int64_t> tail(instance.latency);
  correctLabels(instance, ii, inEdges, /*backward=*/true,
                /*detectCycles=*/false, tail);
  return tail;
}

/// Does `schedule` meet every dependence and resource limit (modulo its II
/// when cyclic)? Used to accept a heuristic's result as the seed.
static bool isValid(const Instance &instance, const Schedule &schedule,
                    bool cyclic) {
  if (schedule.start.size() != instance.numOps)
    return false;
  for (int64_t t : schedule.start)
    if (t < 0)
      return false;
  unsigned ii = cyclic ? schedule.ii : 0;
  if (cyclic && ii == 0)
    return false;
  for (const Edge &edge : instance.edges)
    if (schedule.start[edge.target] - schedule.start[edge.source] <
        edge.weight(ii))
      return false;
  for (const LimitedResource &resource : instance.resources) {
    std::vector<uint64_t> used;
    for (const Usage &use : resource.users) {
      uint64_t slot = schedule.start[use.operation];
      if (cyclic)
        slot %= ii;
      if (slot >= used.size())
        used.resize(slot + 1, 0);
      if ((used[slot] += use.units) > resource.limit)
        return false;
    }
  }
  return true;
}

/// A serial list schedule over the distance-0 dependences: operations in
/// order of their longest path to the end, each at its earliest step with
/// free units. It always exists when every operation fits the limits on its
/// own; with II = its length it is also a modulo schedule.
static Schedule listSchedule(const Instance &instance) {
  unsigned n = instance.numOps;
  std::vector<int64_t> tail = tails(instance, 0, /*distanceZeroOnly=*/true);
  std::vector<unsigned> waiting(n, 0);
  for (const Edge &edge : instance.edges)
    if (edge.distance == 0)
      ++waiting[edge.target];
  std::vector<std::vector<std::pair<unsigned, unsigned>>> usesOf(n);
  for (unsigned r = 0; r < instance.resources.size(); ++r)
    for (const Usage &use : instance.resources[r].users)
      usesOf[use.operation].push_back({r, use.units});
  std::vector<std::vector<uint64_t>> used(instance.resources.size());
  auto fits = [&](unsigned op, int64_t t) {
    for (auto [r, units] : usesOf[op]) {
      uint64_t already = size_t(t) < used[r].size() ? used[r][t] : 0;
      if (already + units > instance.resources[r].limit)
        return false;
    }
    return true;
  };

  Schedule schedule;
  schedule.start.assign(n, 0);
  std::vector<int64_t> ready(n, 0);
  auto later = [&](unsigned a, unsigned b) {
    return tail[a] != tail[b] ? tail[a] < tail[b] : a > b;
  };
  std::vector<unsigned> heap;
  for (unsigned op = 0; op < n; ++op)
    if (waiting[op] == 0)
      heap.push_back(op);
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    unsigned op = heap.back();
    heap.pop_back();
    int64_t t = ready[op];
    while (!fits(op, t))
      ++t;
    schedule.start[op] = t;
    for (auto [r, units] : usesOf[op]) {
      if (size_t(t) >= used[r].size())
        used[r].resize(t + 1, 0);
      used[r][t] += units;
    }
    for (unsigned e : instance.outEdges[op]) {
      const Edge &edge = instance.edges[e];
      if (edge.distance != 0)
        continue;
      ready[edge.target] =
          std::max(ready[edge.target], t + instance.latency[op]);
      if (--waiting[edge.target] == 0) {
        heap.push_back(edge.target);
        std::push_heap(heap.begin(), heap.end(), later);
      }
    }
  }
  int64_t ii = 1;
  for (unsigned op = 0; op < n; ++op)
    ii = std::max(ii, schedule.start[op] +
                          std::max<int64_t>(instance.latency[op], 1));
  schedule.ii = static_cast<unsigned>(ii);
  return schedule;
}

/// Replaces the problem's solution by `starts`, when they fit.
static llvm::Error writeStarts(Problem &problem,
                               llvm::ArrayRef<int64_t> starts) {
  problem.initiationInterval.reset();
  for (Operation &op : problem.operations)
    op.startTimeInCycle.reset();
  return writeStartTimes(problem, starts);
}

/// Runs a heuristic scheduler on the problem and keeps its result when it is
/// valid; the problem's solution is cleared either way.
static std::optional<Schedule> heuristicSeed(Problem &problem,
                                             const Instance &instance,
                                             const SchedulerOptions &options,
                                             bool cyclic) {
  llvm::Expected<ScheduleOutcome> outcome =
      cyclic ? scheduleIterativeModulo(problem, options)
             : scheduleList(problem, options);
  std::optional<Schedule> seed;
  if (outcome) {
    Schedule schedule;
    schedule.ii = problem.initiationInterval.value_or(0);
    bool complete = true;
    for (const Operation &op : problem.operations) {
      if (!op.startTime) {
        complete = false;
        break;
      }
      schedule.start.push_back(*op.startTime);
    }
    if (complete && isValid(instance, schedule, cyclic))
      seed = std::move(schedule);
  } else {
    llvm::consumeError(outcome.takeError());
  }
  problem.clearSolution();
  return seed;
}

static bool isSolved(const MipSolution &solution) {
  return solution.status == MipSolution::Status::Optimal ||
         solution.status == MipSolution::Status::Feasible;
}

/// A lower bound from a solver bound that may carry rounding noise.
static int64_t ceilBound(double bound) {
  if (!std::isfinite(bound) || bound < -1e15)
    return INT64_MIN;
  return static_cast<int64_t>(std::ceil(bound - 1e-6));
}

static MipOptions mipOptions(const SchedulerOptions &options) {
  MipOptions mip;
  mip.timeLimit = std::max(0.0, options.timeLimit);
  mip.threads = std::max(1u, options.threads);
  return mip;
}

/// Why an operation can never be scheduled under the limits.
static std::optional<std::string> checkUnits(const Problem &problem,
                                             const Instance &instance) {
  for (const LimitedResource &resource : instance.resources)
    for (const Usage &use : resource.users)
      if (use.units > resource.limit)
        return llvm::formatv(
                   "{0} uses {1} unit(s) of '{2}', whose limit is "
                   "{3}",
                   problem.describeOperation(use.operation), use.units,
                   problem.resources[resource.resource].name, resource.limit)
            .str();
  return std::nullopt;
}

//===----------------------------------------------------------------------===//
// Resource-constrained scheduling
//===----------------------------------------------------------------------===//

/// No schedule (of one iteration) is shorter than its critical path, nor
/// than the steps a resource needs for its units: at most `limit` units
/// start per step, from the earliest start of its users on, and the last of
/// them still has its tail to run.
static int64_t lengthLowerBound(const Instance &instance,
                                const std::vector<int64_t> &earliest,
                                const std::vector<int64_t> &tail) {
  int64_t lower = 0;
  for (unsigned op = 0; op < instance.numOps; ++op)
    lower = std::max(lower, earliest[op] + tail[op]);
  for (const LimitedResource &resource : instance.resources) {
    if (resource.users.empty() || resource.limit == 0)
      continue;
    int64_t head = INT64_MAX, end = INT64_MAX;
    for (const Usage &use : resource.users) {
      head = std::min(head, earliest[use.operation]);
      end = std::min(end, tail[use.operation]);
    }
    int64_t steps = (resource.totalUnits + resource.limit - 1) / resource.limit;
    lower = std::max(lower, head + steps - 1 + end);
  }
  return lower;
}

/// A better schedule than `incumbent`, if one exists, as a time-indexed
/// program with makespan at most incumbent - 1. Fills `best` when it finds
/// one.
static MipSolution improveMakespan(const Instance &instance, int64_t lower,
                                   int64_t horizon,
                                   const SchedulerOptions &options,
                                   Schedule &best) {
  unsigned n = instance.numOps;
  std::vector<int64_t> earliest = *earliestStarts(instance, 0);
  std::vector<int64_t> tail = tails(instance, 0);
  std::vector<int64_t> latest(n);
  for (unsigned op = 0; op < n; ++op) {
    latest[op] = horizon - tail[op];
    if (latest[op] < earliest[op]) {
      MipSolution empty;
      empty.status = MipSolution::Status::Infeasible;
      empty.solverStatus = "no step left in the window of an operation";
      return empty;
    }
  }

  LinearProgram program;
  std::vector<int> first(n);
  for (unsigned op = 0; op < n; ++op) {
    first[op] = program.numColumns();
    for (int64_t t = earliest[op]; t <= latest[op]; ++t)
      program.addColumn(0, 1, 0, true);
  }
  auto column = [&](unsigned op, int64_t t) {
    return first[op] + static_cast<int>(t - earliest[op]);
  };
  int makespan = program.addColumn(lower, horizon, 1, true);

  for (unsigned op = 0; op < n; ++op) {
    for (int64_t t = earliest[op]; t <= latest[op]; ++t)
      program.addEntry(column(op, t), 1);
    program.addRow(1, 1);
  }

  size_t aggregatedEntries = 0;
  for (const Edge &edge : instance.edges)
    aggregatedEntries +=
        size_t(latest[edge.source] - earliest[edge.source] + 1) *
        size_t(latest[edge.source] - earliest[edge.source] + 1 +
               latest[edge.target] - earliest[edge.target] + 1);
  bool aggregated = aggregatedEntries <= kAggregatedEntryBudget;
  for (const Edge &edge : instance.edges) {
    unsigned i = edge.source, j = edge.target;
    int64_t w = edge.latency;
    if (!aggregated) {
      for (int64_t t = earliest[j]; t <= latest[j]; ++t)
        program.addEntry(column(j, t), double(t));
      for (int64_t t = earliest[i]; t <= latest[i]; ++t)
        program.addEntry(column(i, t), -double(t));
      program.addRow(double(w), solver::kInfinity);
      continue;
    }
    // If i starts at t or later, j cannot start before t + w.
    int64_t from = std::max(earliest[i], earliest[j] - w + 1);
    int64_t to = std::min(latest[i], latest[j] - w + 1);
    for (int64_t t = from; t <= to; ++t) {
      for (int64_t s = t; s <= latest[i]; ++s)
        program.addEntry(column(i, s), 1);
      for (int64_t s = earliest[j]; s < t + w; ++s)
        program.addEntry(column(j, s), 1);
      program.addRow(-solver::kInfinity, 1);
    }
  }

  for (const LimitedResource &resource : instance.resources) {
    if (resource.totalUnits <= resource.limit)
      continue;
    int64_t from = horizon, to = 0;
    for (const Usage &use : resource.users) {
      from = std::min(from, earliest[use.operation]);
      to = std::max(to, latest[use.operation]);
    }
    for (int64_t t = from; t <= to; ++t) {
      uint64_t possible = 0;
      size_t rowBegin = program.numEntries();
      for (const Usage &use : resource.users) {
        if (t < earliest[use.operation] || t > latest[use.operation])
          continue;
        program.addEntry(column(use.operation, t), use.units);
        possible += use.units;
      }
      if (possible > resource.limit) {
        program.addRow(-solver::kInfinity, resource.limit);
      } else {
        program.index.resize(rowBegin);
        program.value.resize(rowBegin);
      }
    }
  }

  for (unsigned op : instance.sinks) {
    for (int64_t t = earliest[op]; t <= latest[op]; ++t)
      program.addEntry(column(op, t), double(t + instance.latency[op]));
    program.addEntry(makespan, -1);
    program.addRow(-solver::kInfinity, 0);
  }

  MipSolution solution = solver::solveWithCbc(program, mipOptions(options));
  if (isSolved(solution)) {
    best.start.assign(n, 0);
    for (unsigned op = 0; op < n; ++op)
      for (int64_t t = earliest[op]; t <= latest[op]; ++t)
        if (solution.values[column(op, t)] > 0.5)
          best.start[op] = t;
  }
  return solution;
}

static llvm::Expected<ScheduleOutcome>
scheduleResourceConstrained(Problem &problem, const Instance &instance,
                            const SchedulerOptions &options) {
  if (!earliestStarts(instance, 0))
    return llvm::createStringError("the dependences form a cycle");
  if (std::optional<std::string> why = checkUnits(problem, instance))
    return llvm::createStringError("no schedule exists: " + *why);

  Schedule incumbent = listSchedule(instance);
  if (std::optional<Schedule> seed =
          heuristicSeed(problem, instance, options, /*cyclic=*/false))
    if (seed->length(instance) < incumbent.length(instance))
      incumbent = std::move(*seed);
  int64_t upper = incumbent.length(instance);

  int64_t lower = lengthLowerBound(instance, *earliestStarts(instance, 0),
                                   tails(instance, 0));

  ScheduleOutcome outcome;
  if (lower >= upper) {
    outcome.provenOptimal = true;
    outcome.bound = upper;
    outcome.status = "the heuristic's makespan meets the lower bound";
  } else {
    Schedule better;
    MipSolution solution =
        improveMakespan(instance, lower, upper - 1, options, better);
    outcome.timeLimitReached = solution.timeLimitReached;
    outcome.status = solution.solverStatus;
    switch (solution.status) {
    case MipSolution::Status::Optimal:
      incumbent = std::move(better);
      outcome.provenOptimal = true;
      outcome.bound = incumbent.length(instance);
      break;
    case MipSolution::Status::Infeasible:
      // Nothing shorter exists: the seed is optimal.
      outcome.provenOptimal = true;
      outcome.bound = upper;
      break;
    case MipSolution::Status::Feasible:
      incumbent = std::move(better);
      [[fallthrough]];
    case MipSolution::Status::NoSolution:
      outcome.bound = std::clamp<int64_t>(ceilBound(solution.bound), lower,
                                          incumbent.length(instance));
      outcome.provenOptimal = *outcome.bound == incumbent.length(instance);
      break;
    case MipSolution::Status::Error:
      return llvm::createStringError("the solver failed: " +
                                     solution.solverStatus);
    }
  }
  if (llvm::Error error = writeStarts(problem, incumbent.start))
    return std::move(error);
  return outcome;
}

//===----------------------------------------------------------------------===//
// Modulo scheduling
//===----------------------------------------------------------------------===//

namespace {
/// The Eichenberger-Davidson program at one II.
struct ModuloProgram {
  LinearProgram program;
  unsigned ii = 0;
  std::vector<int> residueColumn; // first x[i][0]
  std::vector<int> stageColumn;   // k_i
  int lengthColumn = -1;

  Schedule read(const MipSolution &solution, unsigned n) const {
    Schedule schedule;
    schedule.ii = ii;
    schedule.start.resize(n);
    for (unsigned op = 0; op < n; ++op) {
      int64_t residue = 0;
      for (unsigned r = 0; r < ii; ++r)
        if (solution.values[residueColumn[op] + r] > 0.5)
          residue = r;
      schedule.start[op] =
          int64_t(ii) * std::llround(solution.values[stageColumn[op]]) +
          residue;
    }
    return schedule;
  }
};
} // namespace

/// Builds the program for II `ii` with every operation ending by `horizon`;
/// with `lengthBounds`, a makespan column in that range is minimised.
/// Nothing when some operation has no room at all.
static std::optional<ModuloProgram>
buildModuloProgram(const Instance &instance, unsigned ii,
                   const std::vector<int64_t> &earliest, int64_t horizon,
                   std::optional<std::pair<int64_t, int64_t>> lengthBounds) {
  unsigned n = instance.numOps;
  std::vector<int64_t> tail = tails(instance, ii);
  ModuloProgram model;
  model.ii = ii;
  LinearProgram &program = model.program;
  std::vector<int64_t> latest(n);
  for (unsigned op = 0; op < n; ++op) {
    latest[op] = horizon - tail[op];
    if (latest[op] < earliest[op])
      return std::nullopt;
  }
  for (unsigned op = 0; op < n; ++op) {
    model.residueColumn.push_back(program.numColumns());
    for (unsigned r = 0; r < ii; ++r) {
      // Residues outside a window narrower than II are impossible.
      bool possible = latest[op] - earliest[op] + 1 >= int64_t(ii);
      for (int64_t t = earliest[op]; !possible && t <= latest[op]; ++t)
        possible = t % ii == r;
      program.addColumn(0, possible ? 1 : 0, 0, true);
    }
    model.stageColumn.push_back(program.addColumn(
        double(earliest[op] / ii), double(latest[op] / ii), 0, true));
  }
  auto x = [&](unsigned op, unsigned r) {
    return model.residueColumn[op] + int(r);
  };
  auto addStart = [&](unsigned op, double sign) {
    for (unsigned r = 1; r < ii; ++r)
      program.addEntry(x(op, r), sign * r);
    program.addEntry(model.stageColumn[op], sign * ii);
  };

  for (unsigned op = 0; op < n; ++op) {
    for (unsigned r = 0; r < ii; ++r)
      program.addEntry(x(op, r), 1);
    program.addRow(1, 1);
    addStart(op, 1);
    program.addRow(double(earliest[op]), double(latest[op]));
  }

  size_t aggregatedEntries = instance.edges.size() * size_t(ii) * (ii + 3);
  bool aggregated = aggregatedEntries <= kAggregatedEntryBudget;
  for (const Edge &edge : instance.edges) {
    unsigned i = edge.source, j = edge.target;
    int64_t w = edge.weight(ii);
    if (i == j) {
      if (w > 0)
        return std::nullopt;
      continue;
    }
    if (!aggregated) {
      addStart(j, 1);
      addStart(i, -1);
      program.addRow(double(w), solver::kInfinity);
      continue;
    }
    for (unsigned r = 0; r < ii; ++r) {
      int64_t m = int64_t(r) + w - 1;
      int64_t q = m >= 0 ? m / ii : -((-m + ii - 1) / ii);
      int64_t rho = m - q * int64_t(ii);
      for (unsigned y = r; y < ii; ++y)
        program.addEntry(x(i, y), 1);
      for (int64_t y = 0; y <= rho; ++y)
        program.addEntry(x(j, unsigned(y)), 1);
      program.addEntry(model.stageColumn[i], 1);
      program.addEntry(model.stageColumn[j], -1);
      program.addRow(-solver::kInfinity, double(1 - q));
    }
  }

  for (const LimitedResource &resource : instance.resources) {
    if (resource.totalUnits <= resource.limit)
      continue;
    for (unsigned r = 0; r < ii; ++r) {
      for (const Usage &use : resource.users)
        program.addEntry(x(use.operation, r), use.units);
      program.addRow(-solver::kInfinity, resource.limit);
    }
  }

  if (lengthBounds) {
    model.lengthColumn = program.addColumn(
        double(lengthBounds->first), double(lengthBounds->second), 1, true);
    for (unsigned op : instance.sinks) {
      addStart(op, 1);
      program.addEntry(model.lengthColumn, -1);
      program.addRow(-solver::kInfinity, -double(instance.latency[op]));
    }
  }
  return model;
}

/// A horizon that holds a schedule at `ii` if there is one: fixing the
/// residues of any schedule, the least stages satisfy k_j - k_i >=
/// ceil((w + r_i - r_j) / ii) <= lat(i) / ii + 2 along simple paths.
static int64_t safeHorizon(const Instance &instance, unsigned ii) {
  int64_t stages = 1;
  int64_t longest = 0;
  for (unsigned op = 0; op < instance.numOps; ++op) {
    stages += instance.latency[op] / ii + 2;
    longest = std::max(longest, instance.latency[op]);
  }
  return stages * ii + longest;
}

static std::optional<unsigned> ownRecMII(const Instance &instance,
                                         unsigned upper) {
  if (!earliestStarts(instance, upper))
    return std::nullopt;
  unsigned low = 1, high = upper;
  while (low < high) {
    unsigned mid = low + (high - low) / 2;
    if (earliestStarts(instance, mid))
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}

static llvm::Expected<ScheduleOutcome>
scheduleModulo(Problem &problem, const Instance &instance,
               const SchedulerOptions &options) {
  if (std::optional<std::string> why = checkUnits(problem, instance))
    return llvm::createStringError("no schedule exists: " + *why);

  // The list schedule over the distance-0 dependences, with its length as
  // II, satisfies every cycle; it leaves operations out only on a cycle of
  // distance 0.
  Schedule incumbent = listSchedule(instance);
  if (!isValid(instance, incumbent, /*cyclic=*/true))
    return llvm::createStringError(
        "the dependences of distance 0 form a cycle");
  if (std::optional<Schedule> seed =
          heuristicSeed(problem, instance, options, /*cyclic=*/true))
    if (std::make_pair(seed->ii, seed->length(instance)) <
        std::make_pair(incumbent.ii, incumbent.length(instance)))
      incumbent = std::move(*seed);

  unsigned resMII = 1;
  for (const LimitedResource &resource : instance.resources)
    resMII = std::max<unsigned>(
        resMII, (resource.totalUnits + resource.limit - 1) / resource.limit);
  std::optional<unsigned> recMII = ownRecMII(instance, incumbent.ii);
  unsigned mii = std::max({resMII, recMII.value_or(incumbent.ii),
                           getRecMII(problem).value_or(1),
                           getResMII(problem).value_or(1)});
  unsigned limit = incumbent.ii;
  if (options.maxII)
    limit = std::min(limit, *options.maxII);
  if (mii > limit)
    return llvm::createStringError(llvm::formatv(
        "the largest II allowed, {0}, is below the lower bound MII = {1}",
        limit, mii));

  ScheduleOutcome outcome;
  std::optional<unsigned> unresolved;
  std::string lastStatus;
  bool found = false;
  for (unsigned ii = mii; ii < incumbent.ii && ii <= limit; ++ii) {
    std::optional<std::vector<int64_t>> earliest = earliestStarts(instance, ii);
    if (!earliest)
      continue;
    std::optional<ModuloProgram> model = buildModuloProgram(
        instance, ii, *earliest, safeHorizon(instance, ii), std::nullopt);
    if (!model)
      continue;
    MipOptions mip = mipOptions(options);
    mip.firstSolution = true;
    MipSolution solution = solver::solveWithCbc(model->program, mip);
    lastStatus = solution.solverStatus;
    outcome.timeLimitReached |= solution.timeLimitReached;
    if (isSolved(solution)) {
      Schedule schedule = model->read(solution, instance.numOps);
      if (!isValid(instance, schedule, /*cyclic=*/true))
        return llvm::createStringError(
            "the solver's schedule breaks a constraint (" +
            solution.solverStatus + ")");
      incumbent = std::move(schedule);
      found = true;
      break;
    }
    if (solution.status == MipSolution::Status::Error)
      return llvm::createStringError("the solver failed: " +
                                     solution.solverStatus);
    if (solution.status == MipSolution::Status::NoSolution && !unresolved)
      unresolved = ii;
  }
  if (!found && incumbent.ii > limit)
    return llvm::createStringError(
        llvm::formatv("no modulo schedule {0} with II from {1} to {2}{3}",
                      unresolved ? "found" : "exists", mii, limit,
                      lastStatus.empty() ? std::string() : ": " + lastStatus));

  unsigned ii = incumbent.ii;
  outcome.bound = unresolved.value_or(ii);
  outcome.provenOptimal = *outcome.bound == ii;

  // The shortest schedule at that II.
  std::vector<int64_t> earliest = *earliestStarts(instance, ii);
  std::vector<int64_t> tail = tails(instance, ii);
  int64_t lowerLength = lengthLowerBound(instance, earliest, tail);
  int64_t length = incumbent.length(instance);
  std::string lengthStatus = "optimal";
  if (lowerLength < length &&
      size_t(instance.numOps) * ii > kLengthProgramColumnBudget) {
    lengthStatus =
        llvm::formatv("feasible, bound {0}, too large to search", lowerLength)
            .str();
  } else if (lowerLength < length) {
    std::optional<ModuloProgram> model =
        buildModuloProgram(instance, ii, earliest, length - 1,
                           std::make_pair(lowerLength, length - 1));
    if (model) {
      MipSolution solution =
          solver::solveWithCbc(model->program, mipOptions(options));
      outcome.timeLimitReached |= solution.timeLimitReached;
      if (isSolved(solution)) {
        Schedule schedule = model->read(solution, instance.numOps);
        if (isValid(instance, schedule, /*cyclic=*/true))
          incumbent = std::move(schedule);
      }
      if (solution.status != MipSolution::Status::Optimal &&
          solution.status != MipSolution::Status::Infeasible)
        lengthStatus =
            llvm::formatv("feasible, bound {0}",
                          std::max(lowerLength, ceilBound(solution.bound)))
                .str();
    }
  }
  outcome.status =
      llvm::formatv(
          "II {0} ({1}), schedule length {2} ({3})", ii,
          outcome.provenOptimal
              ? std::string("optimal")
              : llvm::formatv("feasible, bound {0}", *outcome.bound).str(),
          incumbent.length(instance), lengthStatus)
          .str();

  if (llvm::Error error = writeStarts(problem, incumbent.start))
    return std::move(error);
  problem.initiationInterval = ii;
  return outcome;
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleILP(Problem &problem,
                                const SchedulerOptions &options) {
  if (!problem.kind)
    return llvm::createStringError("unknown problem name '" +
                                   problem.problemName + "'");
  if (isChaining(*problem.kind))
    return llvm::createStringError(
        "the exact scheduler does not model chaining; it schedules Problem, "
        "CyclicProblem, SharedOperatorsProblem and ModuloProblem");
  // The formulations index every step up to a horizon of about the sum of
  // the latencies; beyond a few million steps neither the solver nor the
  // reservation tables can hold them.
  constexpr uint64_t kMaxHorizon = uint64_t(1) << 22;
  uint64_t horizon = problem.size();
  for (unsigned op = 0, n = problem.size(); op < n; ++op)
    horizon += problem.getLatency(op);
  if (horizon > kMaxHorizon)
    return llvm::createStringError(
        "the latencies sum to a horizon of " + std::to_string(horizon) +
        " steps, more than the exact scheduler indexes (" +
        std::to_string(kMaxHorizon) + ")");
  Instance instance = buildInstance(problem);
  if (isCyclic(*problem.kind))
    return scheduleModulo(problem, instance, options);
  return scheduleResourceConstrained(problem, instance, options);
}
