//===- ModuloRepair.cpp - Shorter modulo schedules by repair --------------===//
//
// A schedule one step shorter than the best so far is sought by repair
// (min-conflicts local search, Minton, Johnston, Philips and Laird, AIJ
// 1992): every operation keeps a step within the window its dependences
// leave at that length (from its earliest start at II to the length less
// its height), starting from the best schedule cut to the windows; the
// conflicts are the dependences broken and the units over a limit in the
// modulo reservation table. Each move takes an operation in conflict,
// chosen at random from a fixed seed, to the step of its window where the
// conflicts weigh least, alone or in exchange with an occupant of the new
// row that goes to the row it left (in a full table any move alone
// overfills a row). A step just left stays tabu for a few moves (Glover,
// 1989) unless it beats the best so far; where no move helps, the
// operation's conflicts weigh more (the breakout method, Morris, AAAI
// 1993), so that the search leaves the local minimum, and the weights carry
// over to the next length. The search ends when no conflict is left (the
// schedule is valid and shorter) or its work runs out.
//
//===----------------------------------------------------------------------===//

#include "ModuloRepair.h"
#include "ModuloLengthSearch.h"
#include "ModuloReservationTable.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/ResourceDemands.h"
#include "ssp/Scheduling/SplitMix64.h"

#include "llvm/ADT/DenseSet.h"

#include <algorithm>

using namespace orvane::ssp::sched;

namespace {
/// Moves an operation stays away from the step it left, at least, and at
/// most this many more.
constexpr uint64_t kMinTabuTenure = 3;
constexpr uint64_t kTabuSpread = 10;

/// A move: `op` to `step`, and `other` (unless kNone) to `otherStep`.
struct Move {
  unsigned op = kNone;
  int64_t step = 0;
  unsigned other = kNone;
  int64_t otherStep = 0;
};

class Repairer {
public:
  Repairer(const Problem &problem, uint64_t ii)
      : problem(problem), ii(ii), n(problem.size()) {}

  bool init() {
    if (llvm::Error error = collectDemands(problem, demands)) {
      llvm::consumeError(std::move(error));
      return false;
    }
    limits.assign(problem.resources.size(), 0);
    for (unsigned r = 0, e = limits.size(); r < e; ++r)
      if (problem.resources[r].limit)
        limits[r] = *problem.resources[r].limit;
    if (!graph::computeModuloTimeFrames(problem, ii, asap, height))
      return false;
    latency.resize(n);
    for (unsigned v = 0; v < n; ++v)
      latency[v] = problem.getLatency(v);
    weight = graph::computeEdgeWeights(problem, ii);
    return true;
  }

  /// Repairs `time` into a valid schedule that ends by `length`, from 0;
  /// false when `work` runs out first.
  bool repair(int64_t length, std::vector<int64_t> &time, uint64_t &work) {
    lo.resize(n);
    hi.resize(n);
    step.resize(n);
    // The weights learnt at one length carry over to the next: the same
    // constraints tend to be the hard ones.
    if (weightOfEdge.empty()) {
      weightOfEdge.assign(problem.dependences.size(), 1);
      weightOfCell.assign(limits.size() * ii, 1);
    }
    for (unsigned v = 0; v < n; ++v) {
      lo[v] = asap[v];
      hi[v] = length - height[v];
      if (lo[v] > hi[v])
        return false;
      step[v] = std::clamp(time[v], lo[v], hi[v]);
    }
    start(work);
    iteration = 0;
    bestCost = cost;
    while (violations > 0) {
      if (conflicted.empty() || work == 0)
        return false;
      --work;
      ++iteration;
      unsigned v = conflicted[random.next() % conflicted.size()];
      int64_t delta = 0;
      Move chosen = chooseMove(v, work, delta);
      if (delta >= 0)
        bumpWeights(v);
      if (chosen.op == kNone)
        continue;
      apply(chosen.op, chosen.step, work);
      if (chosen.other != kNone)
        apply(chosen.other, chosen.otherStep, work);
      bestCost = std::min(bestCost, cost);
    }
    int64_t earliest = *std::min_element(step.begin(), step.end());
    for (unsigned v = 0; v < n; ++v)
      time[v] = step[v] - earliest;
    return true;
  }

private:
  uint64_t slotOf(int64_t at) const { return static_cast<uint64_t>(at) % ii; }

  int64_t &cellWeight(unsigned resource, uint64_t slot) {
    return weightOfCell[resource * ii + slot];
  }
  int64_t getCellWeight(unsigned resource, uint64_t slot) const {
    return weightOfCell[resource * ii + slot];
  }

  bool isBroken(unsigned e, int64_t sourceStep, int64_t targetStep) const {
    return targetStep - sourceStep < weight[e];
  }

  static int64_t over(int64_t used, int64_t limit) {
    return std::max<int64_t>(0, used - limit);
  }

  /// The table, conflict counts and cost of `step`.
  void start(uint64_t &work) {
    table.emplace(limits, ii);
    for (unsigned v = 0; v < n; ++v)
      for (const Demand &demand : demands[v])
        table->add(demand.resource, slotOf(step[v]), v, demand.units);
    conflicts.assign(n, 0);
    position.assign(n, kNone);
    conflicted.clear();
    tabuStep.assign(n, -1);
    tabuUntil.assign(n, 0);
    cost = 0;
    violations = 0;
    for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e) {
      const Dependence &dep = problem.dependences[e];
      if (dep.source != dep.target &&
          isBroken(e, step[dep.source], step[dep.target])) {
        cost += weightOfEdge[e];
        ++violations;
        addConflicts(dep.source, +1);
        addConflicts(dep.target, +1);
      }
    }
    llvm::DenseSet<std::pair<unsigned, uint64_t>> counted;
    for (unsigned v = 0; v < n; ++v)
      for (const Demand &demand : demands[v]) {
        uint64_t slot = slotOf(step[v]);
        int64_t excess =
            over(table->used(demand.resource, slot), limits[demand.resource]);
        if (excess == 0)
          continue;
        addConflicts(v, +1);
        if (counted.insert({demand.resource, slot}).second) {
          cost += cellWeight(demand.resource, slot) * excess;
          violations += excess;
        }
      }
    work -= std::min<uint64_t>(work, n + problem.dependences.size());
  }

  void addConflicts(unsigned v, int delta) {
    conflicts[v] += delta;
    if (conflicts[v] > 0 && position[v] == kNone) {
      position[v] = conflicted.size();
      conflicted.push_back(v);
    } else if (conflicts[v] == 0 && position[v] != kNone) {
      unsigned last = conflicted.back();
      conflicted[position[v]] = last;
      position[last] = position[v];
      conflicted.pop_back();
      position[v] = kNone;
    }
  }

  /// The change in cost if `v` moved to `at`.
  int64_t getDelta(unsigned v, int64_t at, uint64_t &work) const {
    work -= std::min<uint64_t>(work, 1 + problem.getInEdges(v).size() +
                                         problem.getOutEdges(v).size());
    int64_t delta = 0;
    for (unsigned e : problem.getInEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.source != v)
        delta +=
            weightOfEdge[e] * (int64_t(isBroken(e, step[dep.source], at)) -
                               int64_t(isBroken(e, step[dep.source], step[v])));
    }
    for (unsigned e : problem.getOutEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.target != v)
        delta +=
            weightOfEdge[e] * (int64_t(isBroken(e, at, step[dep.target])) -
                               int64_t(isBroken(e, step[v], step[dep.target])));
    }
    uint64_t from = slotOf(step[v]), to = slotOf(at);
    if (from == to)
      return delta;
    for (const Demand &demand : demands[v]) {
      int64_t limit = limits[demand.resource];
      int64_t here = table->used(demand.resource, from);
      int64_t there = table->used(demand.resource, to);
      delta += getCellWeight(demand.resource, from) *
               (over(here - demand.units, limit) - over(here, limit));
      delta += getCellWeight(demand.resource, to) *
               (over(there + demand.units, limit) - over(there, limit));
    }
    return delta;
  }

  bool isTabu(unsigned v, int64_t at) const {
    return at == tabuStep[v] && iteration < tabuUntil[v];
  }

  /// Keeps `candidate` at `delta` when it beats the best so far, or ties it
  /// (one of the ties at random).
  void offer(const Move &candidate, int64_t delta, bool tabu, Move &chosen,
             int64_t &chosenDelta, unsigned &ties) {
    if (tabu && costBefore + delta >= bestCost)
      return;
    if (ties == 0 || delta < chosenDelta) {
      chosen = candidate;
      chosenDelta = delta;
      ties = 1;
    } else if (delta == chosenDelta && random.next() % ++ties == 0) {
      chosen = candidate;
    }
  }

  /// The steps `v` may move to: its whole window when that spans at most
  /// two IIs (every row twice), else the steps within an II of its own
  /// and the nearest step that keeps each of its dependences.
  void collectSteps(unsigned v, llvm::SmallVectorImpl<int64_t> &steps) const {
    steps.clear();
    int64_t mod = static_cast<int64_t>(ii);
    int64_t from = lo[v], to = hi[v];
    if (to - from > 2 * mod) {
      from = std::max(from, step[v] - mod);
      to = std::min(to, step[v] + mod);
      auto add = [&](int64_t at) {
        if (at >= lo[v] && at <= hi[v] && (at < from || at > to) &&
            !llvm::is_contained(steps, at))
          steps.push_back(at);
      };
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (dep.source != v)
          add(step[dep.source] + weight[e]);
      }
      for (unsigned e : problem.getOutEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (dep.target != v)
          add(step[dep.target] - weight[e]);
      }
    }
    for (int64_t at = from; at <= to; ++at)
      if (at != step[v])
        steps.push_back(at);
  }

  /// The best move of `v`: to each of its steps, alone or, where that
  /// overfills a row of one of its resources, in exchange with an occupant
  /// that goes to a step of `v`'s row within an II of its own.
  Move chooseMove(unsigned v, uint64_t &work, int64_t &chosenDelta) {
    Move chosen;
    chosenDelta = 0;
    costBefore = cost;
    unsigned ties = 0;
    int64_t own = step[v];
    uint64_t ownSlot = slotOf(own);
    int64_t mod = static_cast<int64_t>(ii);
    collectSteps(v, candidates);
    for (int64_t at : candidates) {
      int64_t delta = getDelta(v, at, work);
      offer({v, at}, delta, isTabu(v, at), chosen, chosenDelta, ties);
      uint64_t slot = slotOf(at);
      if (slot == ownSlot || demands[v].empty())
        continue;
      const Demand &first = demands[v].front();
      if (table->used(first.resource, slot) + first.units <=
          limits[first.resource])
        continue;
      // Exchanges: `v` moved first, so that each occupant's change counts
      // it.
      llvm::SmallVector<unsigned, 4> occupants;
      for (unsigned u : table->getOccupants(first.resource, slot))
        if (u != v && !llvm::is_contained(occupants, u))
          occupants.push_back(u);
      apply(v, at, work, /*remember=*/false);
      for (unsigned u : occupants) {
        int64_t from = std::max(lo[u], step[u] - mod);
        int64_t to = std::min(hi[u], step[u] + mod);
        int64_t back =
            from + ((static_cast<int64_t>(ownSlot) - from) % mod + mod) % mod;
        for (; back <= to; back += mod) {
          int64_t both = delta + getDelta(u, back, work);
          offer({v, at, u, back}, both, isTabu(v, at) || isTabu(u, back),
                chosen, chosenDelta, ties);
        }
      }
      apply(v, own, work, /*remember=*/false);
    }
    return chosen;
  }

  /// At a local minimum, the constraints `v` breaks weigh more.
  void bumpWeights(unsigned v) {
    for (unsigned e : problem.getInEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.source != v && isBroken(e, step[dep.source], step[v])) {
        ++weightOfEdge[e];
        ++cost;
      }
    }
    for (unsigned e : problem.getOutEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.target != v && isBroken(e, step[v], step[dep.target])) {
        ++weightOfEdge[e];
        ++cost;
      }
    }
    uint64_t slot = slotOf(step[v]);
    for (const Demand &demand : demands[v]) {
      int64_t excess =
          over(table->used(demand.resource, slot), limits[demand.resource]);
      if (excess > 0) {
        ++cellWeight(demand.resource, slot);
        cost += excess;
      }
    }
  }

  /// Moves `v` to `at`, keeping the counts; `remember` makes the step it
  /// leaves tabu for a while.
  void apply(unsigned v, int64_t at, uint64_t &work, bool remember = true) {
    if (remember) {
      tabuStep[v] = step[v];
      tabuUntil[v] = iteration + kMinTabuTenure + random.next() % kTabuSpread;
    }
    // Each dependence of `v` broken or mended by the move changes the counts
    // of both its ends.
    auto account = [&](unsigned e, unsigned other, bool before, bool after) {
      int delta = int(after) - int(before);
      if (delta == 0)
        return;
      cost += weightOfEdge[e] * delta;
      violations += delta;
      addConflicts(v, delta);
      addConflicts(other, delta);
    };
    for (unsigned e : problem.getInEdges(v)) {
      unsigned source = problem.dependences[e].source;
      if (source != v)
        account(e, source, isBroken(e, step[source], step[v]),
                isBroken(e, step[source], at));
    }
    for (unsigned e : problem.getOutEdges(v)) {
      unsigned target = problem.dependences[e].target;
      if (target != v)
        account(e, target, isBroken(e, step[v], step[target]),
                isBroken(e, at, step[target]));
    }
    uint64_t from = slotOf(step[v]), to = slotOf(at);
    step[v] = at;
    if (from == to)
      return;
    for (const Demand &demand : demands[v]) {
      int64_t limit = limits[demand.resource];
      int64_t before = table->used(demand.resource, from);
      table->remove(demand.resource, from, v);
      int64_t after = table->used(demand.resource, from);
      cost += cellWeight(demand.resource, from) *
              (over(after, limit) - over(before, limit));
      violations += over(after, limit) - over(before, limit);
      if (before > limit)
        addConflicts(v, -1);
      if (before > limit && after <= limit)
        addToOccupants(demand.resource, from, v, -1, work);
      before = table->used(demand.resource, to);
      table->add(demand.resource, to, v, demand.units);
      after = table->used(demand.resource, to);
      cost += cellWeight(demand.resource, to) *
              (over(after, limit) - over(before, limit));
      violations += over(after, limit) - over(before, limit);
      if (after > limit)
        addConflicts(v, +1);
      if (before <= limit && after > limit)
        addToOccupants(demand.resource, to, v, +1, work);
    }
  }

  /// Adds `delta` to the conflicts of each occupant of a slot but `v`.
  void addToOccupants(unsigned resource, uint64_t slot, unsigned v, int delta,
                      uint64_t &work) {
    llvm::ArrayRef<unsigned> occupants = table->getOccupants(resource, slot);
    work -= std::min<uint64_t>(work, occupants.size());
    // An operation's units are reserved together, so its entries are
    // adjacent.
    unsigned last = kNone;
    for (unsigned occupant : occupants) {
      if (occupant != v && occupant != last)
        addConflicts(occupant, delta);
      last = occupant;
    }
  }

  const Problem &problem;
  uint64_t ii;
  unsigned n;
  std::vector<DemandList> demands;
  std::vector<unsigned> limits;
  std::vector<int64_t> asap, height, latency, weight;
  std::optional<ModuloReservationTable> table;
  /// The current assignment and each operation's window.
  std::vector<int64_t> step, lo, hi;
  /// Broken dependences and slots over a limit each operation is part of;
  /// the operations with any, and each one's place among them.
  std::vector<unsigned> conflicts, conflicted, position;
  std::vector<int64_t> tabuStep;
  std::vector<uint64_t> tabuUntil;
  uint64_t iteration = 0;
  /// Weights of the dependences and of the slots of each resource.
  std::vector<int64_t> weightOfEdge, weightOfCell;
  /// Broken dependences plus units over the limits, each by its weight,
  /// now and at best; and unweighted.
  int64_t cost = 0, bestCost = 0, violations = 0;
  /// The cost before the move being chosen.
  int64_t costBefore = 0;
  llvm::SmallVector<int64_t, 16> candidates;
  SplitMix64 random{0x5eed};
};
} // namespace

void orvane::ssp::sched::shortenModuloByRepair(
    const Problem &problem, uint64_t ii, std::vector<int64_t> &time,
    uint64_t work, llvm::function_ref<bool(std::vector<int64_t> &)> accept) {
  Repairer repairer(problem, ii);
  if (problem.size() == 0 || work == 0 ||
      ii >
          (uint64_t(1) << 20) / std::max<size_t>(1, problem.resources.size()) ||
      !repairer.init())
    return;
  // Below the bound there is nothing to repair towards.
  std::optional<int64_t> floor = getModuloLengthBound(problem, ii);
  if (!floor)
    return;
  int64_t length = getScheduleLength(problem, llvm::ArrayRef<int64_t>(time));
  std::vector<int64_t> candidate;
  while (length > *floor && work > 0) {
    candidate = time;
    if (!repairer.repair(length - 1, candidate, work) || !accept(candidate))
      return;
    int64_t shorter =
        getScheduleLength(problem, llvm::ArrayRef<int64_t>(candidate));
    if (shorter >= length)
      return;
    time = std::move(candidate);
    length = shorter;
  }
}
