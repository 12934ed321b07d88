//===- SDC.cpp - Scheduling as a system of difference constraints ---------===//
//
// Every dependence, distance and chaining constraint is t_j - t_i >= c
// (Cong and Zhang, DAC 2006). The constraint matrix is totally unimodular, so
// the LP optimum is integral; it is solved either as an LP (CLP) or as its
// dual min-cost-flow problem (LEMON). The objectives are made to have a
// unique optimum, so both solvers return the same schedule:
//   sum      min sum(t): the pointwise earliest schedule;
//   asap     min makespan, then min sum(t): the same schedule, by the
//            lexicographic objective (n + 1) * L + sum(t);
//   latency  min makespan, ties broken towards the latest starts, by
//            (n + 1) * L - sum(t): results are produced just in time.
// LEMON is the default: on 10^4 to 10^5 operations it is 25 to 50 times
// faster than CLP's dual simplex on the same LP.
//
// Chaining: a combinational path over distance-0 dependences that does not
// fit the cycle time forces its ends apart by one step. As in the chaining
// models, dependences with a distance only carry t_j + dist * II >= t_i +
// latency(i): chaining across iterations is not modelled.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/SolverAdapters.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/ExactSchedulers.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Models.h"

#include "ssp/Scheduling/StartTimes.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/FormatVariadic.h"

#include <algorithm>
#include <cmath>
#include <queue>

using namespace orvane::ssp::sched;
using solver::DifferenceSolution;
using solver::DifferenceSystem;

namespace {

/// t_target - t_source >= latency - distance * II.
struct Edge {
  unsigned source, target;
  int64_t latency;
  unsigned distance;
};

class SDCScheduler {
public:
  SDCScheduler(Problem &problem, Objective objective, bool useLemon,
               std::optional<double> cycleTime)
      : problem(problem), objective(objective), useLemon(useLemon),
        cycleTime(cycleTime), cyclic(isCyclic(*problem.kind)) {}

  llvm::Expected<ScheduleOutcome> run(const SchedulerOptions &options);

private:
  llvm::Error collectEdges();
  void addChainingEdges();
  DifferenceSolution solve(unsigned ii);
  /// Computes z from t; returns an operation whose chained inputs overrun
  /// the cycle time, which the chaining edges rule out.
  std::optional<unsigned> assignInCycleStarts();
  llvm::Expected<ScheduleOutcome> scheduleAt(unsigned ii);

  double endDelay(unsigned op) const {
    double delay = problem.getIncomingDelay(op);
    if (problem.getLatency(op) == 0)
      delay = std::max(delay, problem.getOutgoingDelay(op));
    return delay;
  }

  Problem &problem;
  Objective objective;
  bool useLemon;
  std::optional<double> cycleTime;
  bool cyclic;
  std::vector<Edge> edges;
  /// A topological order of the distance-0 dependences (chaining only).
  std::vector<unsigned> order;
  std::vector<int64_t> times;
  std::string lastStatus;
};
} // namespace

/// Dependences as edges; acyclic models ignore distances. Fails when the
/// distance-0 dependences have a cycle.
llvm::Error SDCScheduler::collectEdges() {
  unsigned n = problem.size();
  for (const Dependence &dep : problem.dependences)
    edges.push_back({dep.source, dep.target,
                     static_cast<int64_t>(problem.getLatency(dep.source)),
                     cyclic ? dep.distance : 0u});
  if (!cycleTime)
    return llvm::Error::success();

  // Topological order of the distance-0 graph, for the chaining paths.
  if (!graph::topologicalOrder(problem, /*ignoreDistances=*/!cyclic, order))
    return llvm::createStringError(
        "the dependences of distance 0 form a cycle");
  for (unsigned op = 0; op < n; ++op) {
    double outgoing = problem.getOutgoingDelay(op);
    if (checkChainingFit(0.0, problem.getLatency(op),
                         problem.getIncomingDelay(op), outgoing,
                         *cycleTime) != ChainingFit::Fits)
      return llvm::createStringError(
          llvm::formatv("{0} has a delay ({1}) longer than the cycle time {2}",
                        problem.describeOperation(op),
                        std::max(endDelay(op), outgoing), *cycleTime));
  }
  addChainingEdges();
  return llvm::Error::success();
}

/// For every operation s, follows the combinational paths that leave it
/// (through operations of latency 0, over distance-0 dependences) while they
/// fit into the cycle time. The first operation j a path cannot reach within
/// the cycle must start at least one step later than chaining would allow:
/// t_j - t_s >= latency(s) + 1. Longer paths are implied by that edge.
void SDCScheduler::addChainingEdges() {
  unsigned n = problem.size();
  std::vector<unsigned> position(n);
  for (unsigned i = 0; i < n; ++i)
    position[order[i]] = i;
  // Arrival of the chain from s at the input of an operation; -1 untouched.
  std::vector<double> arrival(n, -1.0);
  std::vector<unsigned> touched;
  std::vector<char> broken(n, 0);
  std::priority_queue<std::pair<unsigned, unsigned>,
                      std::vector<std::pair<unsigned, unsigned>>,
                      std::greater<>>
      queue;
  for (unsigned source = 0; source < n; ++source) {
    auto reach = [&](unsigned op, double at) {
      if (arrival[op] < 0) {
        touched.push_back(op);
        queue.push({position[op], op});
      }
      arrival[op] = std::max(arrival[op], at);
    };
    for (unsigned e : problem.getOutEdges(source))
      if (edges[e].distance == 0)
        reach(edges[e].target, problem.getOutgoingDelay(source));
    while (!queue.empty()) {
      unsigned op = queue.top().second;
      queue.pop();
      // An input that arrives at the cycle's end breaks the chain as well.
      if (checkChainingFit(
              arrival[op], problem.getLatency(op), problem.getIncomingDelay(op),
              problem.getOutgoingDelay(op), *cycleTime) != ChainingFit::Fits) {
        broken[op] = 1;
        continue;
      }
      if (problem.getLatency(op) != 0)
        continue;
      double leaves = arrival[op] + problem.getOutgoingDelay(op);
      for (unsigned e : problem.getOutEdges(op))
        if (edges[e].distance == 0)
          reach(edges[e].target, leaves);
    }
    int64_t latency = problem.getLatency(source);
    // A direct dependence is strengthened in place rather than repeated.
    for (unsigned e : problem.getOutEdges(source)) {
      Edge &edge = edges[e];
      if (edge.distance == 0 && broken[edge.target]) {
        edge.latency = latency + 1;
        broken[edge.target] = 0;
      }
    }
    for (unsigned op : touched) {
      if (broken[op])
        edges.push_back({source, op, latency + 1, 0});
      arrival[op] = -1.0;
      broken[op] = 0;
    }
    touched.clear();
  }
}

DifferenceSolution SDCScheduler::solve(unsigned ii) {
  unsigned n = problem.size();
  DifferenceSystem system;
  int64_t opCost = objective == Objective::Latency ? -1 : 1;
  for (unsigned op = 0; op < n; ++op)
    system.addVariable(opCost);
  // Start times fit in 32 bits, so no two differ by more than kMaxValue: a
  // bound below -kMaxValue holds for every schedule that can be written,
  // and is capped there before distance * II (up to 2^64) overflows it or
  // the solver's arithmetic.
  for (const Edge &edge : edges) {
    system.require(edge.source, edge.target,
                   std::max(graph::edgeWeight(edge.latency, edge.distance, ii),
                            -int64_t(graph::kMaxValue)));
  }
  if (objective != Objective::Sum) {
    unsigned makespan = system.addVariable(static_cast<int64_t>(n) + 1);
    // Only operations without a distance-0 successor can end last.
    std::vector<char> hasSuccessor(n, 0);
    for (const Edge &edge : edges)
      if (edge.distance == 0)
        hasSuccessor[edge.source] = 1;
    for (unsigned op = 0; op < n; ++op)
      if (!hasSuccessor[op])
        system.require(op, makespan, problem.getLatency(op));
  }
  return useLemon ? solver::solveWithLemon(system)
                  : solver::solveWithClp(system);
}

std::optional<unsigned> SDCScheduler::assignInCycleStarts() {
  unsigned n = problem.size();
  // A distance-0 dependence is chained when its target starts in the step
  // the source's result appears in; z follows the latest chained input,
  // in topological order of the distance-0 dependences.
  std::vector<double> z(n, 0.0);
  for (unsigned op : order) {
    double start = 0.0;
    for (unsigned e : problem.getInEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      if (edges[e].distance != 0 ||
          times[dep.target] !=
              times[dep.source] + problem.getLatency(dep.source))
        continue;
      double result = problem.getOutgoingDelay(dep.source);
      if (problem.getLatency(dep.source) == 0)
        result += z[dep.source];
      start = std::max(start, result);
    }
    z[op] = start;
  }
  for (unsigned op = 0; op < n; ++op)
    problem.operations[op].startTimeInCycle = z[op];
  for (unsigned op = 0; op < n; ++op)
    if (checkChainingFit(
            z[op], problem.getLatency(op), problem.getIncomingDelay(op),
            problem.getOutgoingDelay(op), *cycleTime) != ChainingFit::Fits)
      return op;
  return std::nullopt;
}

llvm::Expected<ScheduleOutcome> SDCScheduler::scheduleAt(unsigned ii) {
  DifferenceSolution solution = solve(ii);
  lastStatus = solution.solverStatus;
  if (solution.status != DifferenceSolution::Status::Optimal)
    return llvm::createStringError(solution.solverStatus);
  times.assign(solution.values.begin(),
               solution.values.begin() + problem.size());
  if (cycleTime)
    if (std::optional<unsigned> op = assignInCycleStarts())
      return llvm::createStringError(
          "the chained inputs of " + problem.describeOperation(*op) +
          " overrun the cycle time (" + solution.solverStatus + ")");
  return ScheduleOutcome{};
}

llvm::Expected<ScheduleOutcome>
SDCScheduler::run(const SchedulerOptions &options) {
  if (llvm::Error error = collectEdges())
    return error;

  std::optional<unsigned> given = problem.initiationInterval;
  problem.clearSolution();
  unsigned n = problem.size();
  // Start times are 32-bit unsigned properties.
  auto writeTimes = [&](std::optional<unsigned> ii) -> llvm::Error {
    if (llvm::Error error = writeStartTimes(problem, times))
      return error;
    problem.initiationInterval = ii;
    return llvm::Error::success();
  };

  if (!cyclic) {
    llvm::Expected<ScheduleOutcome> outcome = scheduleAt(0);
    if (!outcome)
      return llvm::createStringError("the difference constraints have no "
                                     "solution: " +
                                     llvm::toString(outcome.takeError()));
    if (llvm::Error error = writeTimes(std::nullopt))
      return error;
    outcome->status = lastStatus;
    return outcome;
  }

  // A given II is kept. Otherwise the smallest feasible II from RecMII up:
  // feasibility only grows with II, so search by doubling, then bisect.
  if (given) {
    if (*given == 0)
      return llvm::createStringError("the instance's II is 0");
    llvm::Expected<ScheduleOutcome> outcome = scheduleAt(*given);
    if (!outcome)
      return llvm::createStringError(
          llvm::formatv("no schedule at the instance's II {0}: {1}", *given,
                        llvm::toString(outcome.takeError())));
    if (llvm::Error error = writeTimes(*given))
      return error;
    outcome->status = lastStatus;
    return outcome;
  }

  // Every cycle has distance >= 1, so an II of the sum of all latencies
  // (plus one step per chaining edge on the way) satisfies it.
  uint64_t trivial = 1;
  for (const Edge &edge : edges)
    if (edge.source != edge.target || edge.distance > 0)
      trivial += static_cast<uint64_t>(std::max<int64_t>(edge.latency, 0));
  trivial = std::min<uint64_t>(trivial, ~0u >> 1);
  unsigned limit =
      options.maxII ? *options.maxII : static_cast<unsigned>(trivial) * 2;
  unsigned low = std::max(1u, getRecMII(problem).value_or(1));
  if (low > limit)
    return llvm::createStringError(llvm::formatv(
        "RecMII {0} is above the largest II allowed ({1})", low, limit));

  // The schedule of the last feasible II tried; later probes overwrite the
  // view's in-cycle starts and `times`.
  std::string failure, feasibleStatus;
  std::vector<int64_t> feasibleTimes;
  std::vector<std::optional<double>> feasibleInCycle;
  auto feasible = [&](unsigned ii) {
    llvm::Expected<ScheduleOutcome> outcome = scheduleAt(ii);
    if (!outcome) {
      failure = llvm::toString(outcome.takeError());
      return false;
    }
    feasibleTimes = times;
    feasibleInCycle.clear();
    for (const Operation &op : problem.operations)
      feasibleInCycle.push_back(op.startTimeInCycle);
    feasibleStatus = lastStatus;
    return true;
  };
  unsigned high = low;
  unsigned infeasibleBelow = low - 1;
  while (!feasible(high)) {
    infeasibleBelow = high;
    if (high >= limit)
      return llvm::createStringError(llvm::formatv(
          "no schedule at any II up to {0}: {1}", limit, failure));
    high = std::min<uint64_t>(limit, uint64_t(high) * 2);
  }
  while (infeasibleBelow + 1 < high) {
    unsigned mid = infeasibleBelow + (high - infeasibleBelow) / 2;
    if (feasible(mid))
      high = mid;
    else
      infeasibleBelow = mid;
  }
  times = std::move(feasibleTimes);
  if (llvm::Error error = writeTimes(high))
    return error;
  for (unsigned op = 0; op < n; ++op)
    problem.operations[op].startTimeInCycle = feasibleInCycle[op];
  ScheduleOutcome outcome;
  outcome.status = feasibleStatus;
  return outcome;
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleSDC(Problem &problem,
                                const SchedulerOptions &options) {
  if (!problem.kind)
    return llvm::createStringError("unknown problem name '" +
                                   problem.problemName + "'");
  ProblemKind kind = *problem.kind;
  if (hasResources(kind))
    return llvm::createStringError(
        "SDC scheduling does not model resource limits");

  // Without a choice, the registry's default: min-cost flow is the faster.
  Solver solver = options.solver.value_or(Solver::Lemon);
  if (solver != Solver::Clp && solver != Solver::Lemon)
    return llvm::createStringError(
        "SDC scheduling runs on an LP or a min-cost-flow solver");
  bool useLemon = solver == Solver::Lemon;

  std::optional<double> cycleTime;
  if (isChaining(kind)) {
    if (!options.cycleTime || *options.cycleTime <= 0)
      return llvm::createStringError(
          getProblemKindName(kind).str() +
          " needs a positive cycle time (cycle-time=...)");
    cycleTime = options.cycleTime;
  }
  return SDCScheduler(problem, options.objective, useLemon, cycleTime)
      .run(options);
}
