//===- ChainingASAP.cpp - ASAP with operator chaining ---------------------===//
//
// Like ASAP, but a combinational operator (latency 0) passes its result on
// within the same cycle: its successor may start in that cycle at the time
// the result is ready, z_i + outgoingDelay(i). An operation whose chained
// inputs plus its own delay would overrun the cycle time moves to the next
// cycle and starts there at 0.
//
// Each operation's (t, z) is the lexicographic maximum of what its
// predecessors allow, moved to the next cycle when it does not fit. That
// map is monotone, so recomputing operations in topological order until
// nothing changes gives the least schedule: one pass for ChainingProblem,
// one more per backward edge that improves for ChainingCyclicProblem.
//
// Moving to the next cycle adds at most one step per dependence, so the
// schedule of latencies + 1 with every z = 0 is always valid: its RecMII
// bounds the II chaining needs. Between RecMII and that bound the II is
// found by bisection. A probe fails for certain when going once around a
// recurrence gains a step (then every round does); one that has not settled
// after |V| + 2 passes per component also counts as failed, unless it is at
// the bound, which is proven to settle.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/LabelCorrectingPasses.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/StartTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::graph;

static std::string formatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

/// The smallest float at least `value`: z is written back as f32, and a
/// successor chained to it must still start after the rounded value.
static double roundUpToFloat(double value) {
  float rounded = (float)value;
  if ((double)rounded < value)
    rounded = std::nextafter(rounded, INFINITY);
  return rounded;
}

namespace {
/// The least chaining schedule at a given II, component by component in
/// topological order; within a component, the library's label-correcting
/// passes in topological order of its distance-0 dependences until nothing
/// changes, with (step, z) as the label.
class ChainingSolver {
public:
  enum class Result { Settled, NotSettled };

  ChainingSolver(const Problem &problem, llvm::ArrayRef<unsigned> order,
                 bool cyclic, double cycleTime)
      : problem(problem), edges(problem.dependences), order(order),
        cyclic(cyclic), cycleTime(cycleTime) {
    size_t n = problem.size();
    rank.assign(n, 0);
    for (unsigned r = 0, e = order.size(); r < e; ++r)
      rank[order[r]] = r;
    latency.resize(n);
    incoming.resize(n);
    outgoing.resize(n);
    for (unsigned v = 0; v < n; ++v) {
      latency[v] = problem.getLatency(v);
      incoming[v] = problem.getIncomingDelay(v);
      outgoing[v] = problem.getOutgoingDelay(v);
    }
    if (cyclic) {
      numComponents = computeComponents(problem, component);
      groupByComponent(order, component, numComponents, members, offset);
    }
  }

  /// The least schedule at `ii`. NotSettled when a recurrence provably
  /// grows without end, or when a component needs more than `maxPasses`
  /// passes (0: no limit).
  Result solve(uint64_t ii, size_t maxPasses) {
    this->ii = ii;
    size_t n = problem.size();
    step.assign(n, 0);
    inCycle.assign(n, 0.0);
    parent.assign(n, kNone);
    passes.reset(n);
    cycles.reset(n);
    if (!cyclic) {
      for (unsigned v : order)
        update(v);
      return Result::Settled;
    }
    for (unsigned c = numComponents; c-- > 0;) {
      llvm::ArrayRef<unsigned> nodes =
          llvm::ArrayRef(members).slice(offset[c], offset[c + 1] - offset[c]);
      if (solveComponent(c, nodes, maxPasses) != Result::Settled)
        return Result::NotSettled;
    }
    return Result::Settled;
  }

  int64_t getStep(unsigned v) const { return step[v]; }
  double getInCycle(unsigned v) const { return inCycle[v]; }

private:
  /// The (step, time) operation `v` may start at after `edge`'s source, in
  /// its current place; the step may be negative.
  std::pair<__int128, double> afterEdge(const Dependence &edge,
                                        __int128 sourceStep,
                                        double sourceTime) const {
    unsigned u = edge.source;
    if (!cyclic || edge.distance == 0)
      return {sourceStep + latency[u],
              latency[u] == 0 ? sourceTime + outgoing[u] : outgoing[u]};
    return {sourceStep + graph::edgeWeight(latency[u], edge.distance, ii), 0.0};
  }

  /// (step, time) moved to the next cycle if `v` does not fit there.
  std::pair<__int128, double> place(unsigned v, __int128 bestStep,
                                    double bestTime) const {
    double z = roundUpToFloat(bestTime);
    if (z > 0 && checkChainingFit(z, latency[v], incoming[v], outgoing[v],
                                  cycleTime) != ChainingFit::Fits)
      return {bestStep + 1, 0.0};
    return {bestStep, z};
  }

  /// Recomputes `v` from its predecessors; true when it changed.
  bool update(unsigned v) {
    __int128 bestStep = 0;
    double bestTime = 0.0;
    unsigned bestEdge = kNone;
    for (unsigned e : problem.getInEdges(v)) {
      auto [candidate, time] =
          afterEdge(edges[e], step[edges[e].source], inCycle[edges[e].source]);
      if (candidate > bestStep || (candidate == bestStep && time > bestTime)) {
        bestStep = candidate;
        bestTime = time;
        bestEdge = e;
      }
    }
    auto [newStep, z] = place(v, bestStep, bestTime);
    if (newStep == step[v] && z == inCycle[v])
      return false;
    step[v] = (int64_t)std::min<__int128>(newStep, INT64_MAX / 4);
    inCycle[v] = z;
    parent[v] = bestEdge;
    return true;
  }

  Result solveComponent(unsigned c, llvm::ArrayRef<unsigned> nodes,
                        size_t maxPasses) {
    bool selfLoop =
        llvm::any_of(problem.getOutEdges(nodes[0]),
                     [&](unsigned e) { return edges[e].target == nodes[0]; });
    if (nodes.size() == 1 && !selfLoop) {
      update(nodes[0]);
      return Result::Settled;
    }
    size_t checkEvery = nodes.size() + 16, sinceCheck = 0;
    auto visit = [&](unsigned r) {
      unsigned v = order[r];
      if (!update(v))
        return true;
      for (unsigned e : problem.getOutEdges(v))
        if (component[edges[e].target] == c)
          passes.push(r, rank[edges[e].target]);
      if (++sinceCheck >= checkEvery) {
        sinceCheck = 0;
        if (hasGrowingCycle(c, nodes))
          return false;
      }
      return true;
    };
    auto ranks = llvm::map_range(nodes, [&](unsigned v) { return rank[v]; });
    return passes.run(ranks, maxPasses, visit) ==
                   LabelCorrectingPasses::Result::Settled
               ? Result::Settled
               : Result::NotSettled;
  }

  /// Is there a cycle in the parent graph of component `c` that proves the
  /// II infeasible? Going once around from the target of an edge with a
  /// distance, which always starts there at time 0, gives a step gain G
  /// that no later round can lower; G >= 1 means no schedule at this II.
  bool hasGrowingCycle(unsigned c, llvm::ArrayRef<unsigned> nodes) {
    auto parentOf = [&](unsigned v) {
      unsigned e = parent[v];
      if (e == kNone || component[edges[e].source] != c)
        return kNone;
      return edges[e].source;
    };
    return cycles.find(nodes, parentOf, [&](unsigned v) {
      // The cycle's edges, forwards.
      cycleEdges.clear();
      unsigned w = v;
      do {
        cycleEdges.push_back(parent[w]);
        w = edges[parent[w]].source;
      } while (w != v);
      std::reverse(cycleEdges.begin(), cycleEdges.end());
      auto back = llvm::find_if(
          cycleEdges, [&](unsigned e) { return edges[e].distance != 0; });
      if (back == cycleEdges.end())
        return false; // not expected: distance-0 edges are acyclic
      std::rotate(cycleEdges.begin(), back + 1, cycleEdges.end());
      __int128 gainStep = 0;
      double time = 0.0;
      for (unsigned e : cycleEdges) {
        auto [candidate, candidateTime] = afterEdge(edges[e], gainStep, time);
        std::tie(gainStep, time) =
            place(edges[e].target, candidate, candidateTime);
      }
      return gainStep >= 1;
    });
  }

  const Problem &problem;
  const std::vector<Dependence> &edges;
  llvm::ArrayRef<unsigned> order;
  bool cyclic;
  double cycleTime;
  uint64_t ii = 0;

  std::vector<unsigned> rank;
  std::vector<uint64_t> latency;
  std::vector<double> incoming, outgoing;
  unsigned numComponents = 0;
  std::vector<unsigned> component, members, offset;

  std::vector<int64_t> step;
  std::vector<double> inCycle;
  /// The dependence that decided each operation's place.
  std::vector<unsigned> parent;
  LabelCorrectingPasses passes;
  ParentCycleFinder cycles;
  std::vector<unsigned> cycleEdges;
};
} // namespace

/// An operator that does not fit into a cycle on its own cannot be placed:
/// every delay must be a non-negative number within the cycle time.
static llvm::Error checkDelays(const Problem &problem, double cycleTime) {
  std::vector<char> typeChecked(problem.operatorTypes.size(), 0);
  for (unsigned v = 0, n = problem.size(); v < n; ++v) {
    unsigned type = problem.operations[v].operatorType;
    if (type != kNone && type < typeChecked.size()) {
      if (typeChecked[type])
        continue;
      typeChecked[type] = 1;
    }
    std::string what =
        type != kNone && type < typeChecked.size()
            ? "operator type @" + problem.operatorTypes[type].name.str()
            : "operation " + problem.describeOperation(v);
    for (auto [kind, delay] : {std::pair<const char *, double>{
                                   "incoming", problem.getIncomingDelay(v)},
                               {"outgoing", problem.getOutgoingDelay(v)}}) {
      if (!(delay >= 0))
        return llvm::createStringError(what + " has " + kind + " delay " +
                                       formatNumber(delay) +
                                       ", which is not a non-negative number");
      // As lenient as the verification: an operator alone in its cycle
      // starts at 0.
      if (delay > cycleTime + kChainingTolerance)
        return llvm::createStringError(
            what + " has " + kind + " delay " + formatNumber(delay) +
            ", more than the cycle time " + formatNumber(cycleTime));
    }
  }
  return llvm::Error::success();
}

/// The least II at which the chaining schedule settles (the instance's own
/// when it has one), leaving `solver` with the schedule at it.
static llvm::Expected<uint64_t> findChainingII(const Problem &problem,
                                               ChainingSolver &solver,
                                               const SchedulerOptions &options,
                                               double cycleTime) {
  uint64_t ii = 0;
  RecMIIResult recMII = computeRecurrenceMII(problem);
  if (recMII.status != RecMIIResult::Status::Ok)
    return recMIIError(problem, recMII);
  size_t passCap = problem.size() + 2;
  // The II the solver holds the schedule of.
  std::optional<uint64_t> solvedAt;
  // Computed only when RecMII itself does not suffice; past the largest
  // II nothing is proven to settle.
  std::optional<uint64_t> safeII;
  auto getSafeII = [&]() -> uint64_t {
    if (!safeII) {
      RecMIIResult bound =
          computeRecurrenceMII(problem, LatencyModel{/*extra=*/1});
      safeII = bound.status == RecMIIResult::Status::Ok
                   ? std::max(bound.recMII, recMII.recMII)
                   : kMaxValue + 1;
    }
    return *safeII;
  };
  auto settles = [&](uint64_t probe) {
    solvedAt.reset();
    if (solver.solve(probe, passCap) == ChainingSolver::Result::Settled ||
        (probe >= getSafeII() &&
         solver.solve(probe, 0) == ChainingSolver::Result::Settled))
      solvedAt = probe;
    return solvedAt.has_value();
  };

  if (problem.initiationInterval) {
    ii = *problem.initiationInterval;
    if (ii < recMII.recMII)
      return llvm::createStringError(
          "II " + std::to_string(ii) + " is below RecMII " +
          std::to_string(recMII.recMII) + " (recurrence " +
          describeCycle(problem, recMII.witness) + ")");
    if (!settles(ii))
      return llvm::createStringError(
          "II " + std::to_string(ii) + " is too small for chaining at " +
          "cycle time " + formatNumber(cycleTime) +
          ": operations moved to the next cycle lengthen a recurrence " +
          "beyond it");
  } else {
    uint64_t low = recMII.recMII;
    if (settles(low)) {
      ii = low;
    } else {
      // Settles at `high`, not at `low`.
      uint64_t high = getSafeII();
      while (high - low > 1) {
        uint64_t middle = low + (high - low) / 2;
        (settles(middle) ? high : low) = middle;
      }
      ii = high;
    }
    if (ii > kMaxValue)
      return llvm::createStringError(
          "chaining needs an II more than the largest, 4294967295");
    if (options.maxII && ii > *options.maxII)
      return llvm::createStringError("chaining needs II " + std::to_string(ii) +
                                     ", more than the largest II allowed, " +
                                     std::to_string(*options.maxII));
    // Leave the solver with the schedule at `ii`.
    if (solvedAt != ii && !settles(ii))
      return llvm::createStringError("II " + std::to_string(ii) +
                                     " does not settle");
  }
  return ii;
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleChainingASAP(Problem &problem,
                                         const SchedulerOptions &options) {
  if (!options.cycleTime)
    return llvm::createStringError(
        "chaining needs a cycle time (option cycle-time)");
  double cycleTime = *options.cycleTime;
  if (!(cycleTime > 0) || !std::isfinite(cycleTime))
    return llvm::createStringError("the cycle time " + formatNumber(cycleTime) +
                                   " is not a positive number");

  if (llvm::Error error = checkDelays(problem, cycleTime))
    return error;

  bool cyclic = !ignoresDistances(problem);
  std::vector<unsigned> order;
  if (llvm::Error error = scheduleOrder(problem, order))
    return error;

  ChainingSolver solver(problem, order, cyclic, cycleTime);
  uint64_t ii = 0;
  if (!cyclic) {
    solver.solve(0, 0);
  } else {
    llvm::Expected<uint64_t> found =
        findChainingII(problem, solver, options, cycleTime);
    if (!found)
      return found.takeError();
    ii = *found;
  }

  std::vector<int64_t> startSteps(problem.size());
  for (unsigned v = 0, n = problem.size(); v < n; ++v)
    startSteps[v] = solver.getStep(v);
  if (llvm::Error error = writeStartTimes(problem, startSteps))
    return error;
  for (unsigned v = 0, n = problem.size(); v < n; ++v)
    problem.operations[v].startTimeInCycle = solver.getInCycle(v);
  ScheduleOutcome outcome;
  if (cyclic) {
    problem.initiationInterval = (unsigned)ii;
    outcome.status = "chaining ASAP at II " + std::to_string(ii);
  } else {
    outcome.status = "chaining ASAP";
  }
  return outcome;
}
