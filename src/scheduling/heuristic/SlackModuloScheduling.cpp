//===- SlackModuloScheduling.cpp - Modulo scheduling by slack -------------===//
//
// Each operation's window is [max(earliest, E), L]: E the latest bound any
// placed operation puts on it through a path of dependences (longest paths
// at II from the placed start times), L the earliest such bound from below.
// A step in its window keeps every placed operation's window non-empty, so
// the placements never break a dependence; only the reservation table makes
// operations wait again. The bounds grow by one label-correcting search per
// placement from the placed operation; an eviction loosens them, and they
// are found again from every placed operation.
//
//===----------------------------------------------------------------------===//

#include "SlackModuloScheduling.h"

#include "ModuloReservationTable.h"
#include "ssp/Scheduling/DependenceGraph.h"

#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <limits>

using namespace orvane::ssp::sched;

namespace {
constexpr int64_t kNoBound = std::numeric_limits<int64_t>::max() / 4;
constexpr int64_t kNever = std::numeric_limits<int64_t>::min();
constexpr uint64_t kLeastPatience = 64;

class SlackScheduler {
public:
  SlackScheduler(const Problem &problem, llvm::ArrayRef<DemandList> demands,
                 const std::vector<unsigned> &limits, uint64_t ii,
                 llvm::ArrayRef<int64_t> earliest,
                 llvm::ArrayRef<int64_t> height)
      : problem(problem), demands(demands), limits(limits), ii(ii),
        earliest(earliest), height(height), table(limits, ii),
        forward(problem, ii, /*ignoreDistances=*/false),
        backward(problem, ii, /*ignoreDistances=*/false, /*backward=*/true),
        probeForward(problem, ii, /*ignoreDistances=*/false),
        probeBackward(problem, ii, /*ignoreDistances=*/false,
                      /*backward=*/true) {
    unsigned n = problem.size();
    int64_t horizon = 0;
    for (unsigned i = 0; i < n; ++i)
      horizon = std::max(horizon, earliest[i] + height[i]);
    latest.resize(n);
    for (unsigned i = 0; i < n; ++i)
      latest[i] = std::max(earliest[i], horizon - height[i]);
    time.assign(n, 0);
    previous.assign(n, kNever);
    placed.assign(n, 0);
  }

  std::optional<std::vector<int64_t>> run(uint64_t budget) {
    unsigned n = problem.size();
    // Where a try succeeds, the operations left to place reach a new low
    // within a quarter of the loop's placements; one that stalls longer is
    // trading the same rows back and forth.
    uint64_t patience = std::max<uint64_t>(kLeastPatience, n / 4);
    unsigned fewest = n;
    uint64_t sinceFewest = 0;
    for (unsigned left = n; left > 0;) {
      if (left < fewest) {
        fewest = left;
        sinceFewest = 0;
      }
      if (budget == 0 || sinceFewest == patience)
        return std::nullopt;
      --budget;
      ++sinceFewest;
      unsigned evicted = placeWithin(pickNext());
      left = left - 1 + evicted;
    }
    return time;
  }

private:
  static bool all(const Dependence &) { return true; }

  /// The row of `step`, which may lie before 0 where an operation went in
  /// below its window.
  uint64_t slotOf(int64_t step) const {
    int64_t modulus = static_cast<int64_t>(ii);
    return static_cast<uint64_t>((step % modulus + modulus) % modulus);
  }

  int64_t lower(unsigned op) const {
    return std::max(earliest[op], forward.getLabel(op));
  }
  int64_t upper(unsigned op) const {
    int64_t label = backward.getLabel(op);
    return label == graph::PathSearch::kUnreached ? kNoBound : -label;
  }

  bool fits(unsigned op, int64_t step) const {
    uint64_t slot = slotOf(step);
    for (const Demand &demand : demands[op])
      if (!table.fits(demand.resource, demand.units, slot))
        return false;
    return true;
  }

  /// The waiting operation of the narrowest window, measured against the
  /// latest start of the critical path where nothing placed bounds it from
  /// below; the taller first among equals.
  unsigned pickNext() const {
    unsigned best = kNone;
    int64_t bestSlack = 0;
    for (unsigned v = 0, n = problem.size(); v < n; ++v) {
      if (placed[v])
        continue;
      int64_t slack = std::min(upper(v), latest[v]) - lower(v);
      if (best == kNone || slack < bestSlack ||
          (slack == bestSlack && height[v] > height[best])) {
        best = v;
        bestSlack = slack;
      }
    }
    return best;
  }

  /// Places `op` in its window, making room where there is none; returns
  /// how many operations were taken out, to be placed again.
  unsigned placeWithin(unsigned op) {
    if (stale && lower(op) > upper(op))
      rebuildBounds();
    int64_t low = lower(op), high = upper(op);
    // Bound from below only by successors: from the latest step down, so
    // that the values it feeds wait least; otherwise from the earliest up.
    bool downward = forward.getLabel(op) == graph::PathSearch::kUnreached &&
                    high != kNoBound;
    // Only the occupied slots can lack room: beyond that many steps one has.
    uint64_t span = 1;
    for (const Demand &demand : demands[op])
      span += table.getOccupied(demand.resource);
    span = std::min(span, ii);
    if (static_cast<uint64_t>(high - low) < span)
      span = static_cast<uint64_t>(high - low) + 1;
    std::optional<int64_t> step;
    for (uint64_t k = 0; k < span && !step; ++k) {
      int64_t candidate = downward ? high - static_cast<int64_t>(k)
                                   : low + static_cast<int64_t>(k);
      if (fits(op, candidate))
        step = candidate;
    }
    if (!step && stale) {
      rebuildBounds();
      return placeWithin(op);
    }
    if (step) {
      commit(op, *step);
      return 0;
    }
    // No room in the window: a step of it whose users in the way could each
    // move elsewhere, or else the first step past it with room (the placed
    // operations left too close make way), or else, with every row full, a
    // step of the window whose users make way.
    unsigned evicted = 0;
    if (std::optional<int64_t> swap = findMovableVictims(op, low, high)) {
      evicted += makeRoom(op, *swap);
      commit(op, *swap);
      stale = evicted > 0;
      return evicted;
    }
    std::optional<int64_t> outside;
    for (uint64_t k = 0; k < ii && !outside; ++k) {
      int64_t candidate = downward ? high - static_cast<int64_t>(k)
                                   : low + static_cast<int64_t>(k);
      if ((candidate < low || candidate > high) && fits(op, candidate))
        outside = candidate;
    }
    int64_t chosen;
    if (outside) {
      chosen = *outside;
      std::vector<unsigned> victims;
      collectTooClose(op, chosen, victims);
      for (unsigned v : victims)
        unplace(v);
      evicted += victims.size();
    } else {
      // A full row everywhere: the next step after the one it last took
      // (before it when placing downward), within the first II of its
      // window, and the users in the way make room.
      int64_t first = downward ? high : low;
      int64_t last = downward ? std::max(low, high - int64_t(ii) + 1)
                              : std::min(high, low + int64_t(ii) - 1);
      chosen = first;
      if (previous[op] != kNever) {
        int64_t next = downward ? previous[op] - 1 : previous[op] + 1;
        if (downward ? next >= last && next <= first
                     : next <= last && next >= first)
          chosen = next;
      }
      evicted += makeRoom(op, chosen);
    }
    commit(op, chosen);
    stale = evicted > 0;
    return evicted;
  }

  /// Takes out the users in the way of `op` at `step`; returns how many.
  unsigned makeRoom(unsigned op, int64_t step) {
    unsigned evicted = 0;
    uint64_t slot = slotOf(step);
    for (const Demand &demand : demands[op])
      while (!table.fits(demand.resource, demand.units, slot)) {
        unsigned victim = table.firstOccupant(demand.resource, slot);
        unplace(victim);
        ++evicted;
      }
    return evicted;
  }

  /// Taking operations out loosens the bounds they set: finds them again.
  void rebuildBounds() {
    stale = false;
    forward.clear();
    backward.clear();
    // In the order of their steps each way, so that few labels are raised
    // twice.
    byStep.clear();
    for (unsigned v = 0, n = problem.size(); v < n; ++v)
      if (placed[v])
        byStep.push_back(v);
    llvm::sort(byStep, [&](unsigned a, unsigned b) {
      return time[a] != time[b] ? time[a] < time[b] : a < b;
    });
    for (unsigned v : byStep)
      forward.start(v, time[v]);
    for (unsigned v : llvm::reverse(byStep))
      backward.start(v, -time[v]);
    forward.run(all);
    backward.run(all);
  }

  /// Could `victim` go to another step with room, between its placed
  /// neighbours other than `op` (taking `op` at `step` into account)?
  bool canMove(unsigned victim, unsigned op, int64_t step) const {
    int64_t low = earliest[victim], high = kNoBound;
    for (unsigned e : problem.getInEdges(victim)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.source == victim || (!placed[dep.source] && dep.source != op))
        continue;
      int64_t at = dep.source == op ? step : time[dep.source];
      low = std::max(low, at + graph::edgeWeight(problem.getLatency(dep.source),
                                                 dep.distance, ii));
    }
    for (unsigned e : problem.getOutEdges(victim)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.target == victim || (!placed[dep.target] && dep.target != op))
        continue;
      int64_t at = dep.target == op ? step : time[dep.target];
      high = std::min(high, at - graph::edgeWeight(problem.getLatency(victim),
                                                   dep.distance, ii));
    }
    uint64_t own = slotOf(time[victim]);
    uint64_t taken = slotOf(step);
    for (int64_t x = low; x <= high && x < low + int64_t(ii); ++x) {
      uint64_t slot = slotOf(x);
      if (slot == own || slot == taken)
        continue;
      bool room = true;
      for (const Demand &demand : demands[victim])
        room = room && table.fits(demand.resource, demand.units, slot);
      if (room)
        return true;
    }
    return false;
  }

  /// A step of `op`'s window whose users in the way could each move.
  std::optional<int64_t> findMovableVictims(unsigned op, int64_t low,
                                            int64_t high) const {
    for (int64_t step = low; step <= high && step < low + int64_t(ii); ++step) {
      uint64_t slot = slotOf(step);
      bool movable = true;
      for (const Demand &demand : demands[op]) {
        llvm::ArrayRef<unsigned> occupants =
            table.getOccupants(demand.resource, slot);
        unsigned excess =
            table.used(demand.resource, slot) + demand.units -
            std::min(table.used(demand.resource, slot) + demand.units,
                     limits[demand.resource]);
        for (unsigned k = 0; k < excess && k < occupants.size() && movable; ++k)
          movable = canMove(occupants[k], op, step);
      }
      if (movable)
        return step;
    }
    return std::nullopt;
  }

  /// The placed operations that `op` at `step` leaves closer to it than a
  /// path of dependences allows, into `victims`; returns how many.
  unsigned collectTooClose(unsigned op, int64_t step,
                           std::vector<unsigned> &victims) {
    victims.clear();
    probeForward.clear();
    probeForward.start(op, step);
    probeForward.run(all);
    for (unsigned v : probeForward.getReached())
      if (v != op && placed[v] && probeForward.getLabel(v) > time[v])
        victims.push_back(v);
    probeBackward.clear();
    probeBackward.start(op, -step);
    probeBackward.run(all);
    for (unsigned v : probeBackward.getReached())
      if (v != op && placed[v] && probeBackward.getLabel(v) > -time[v] &&
          !(probeForward.getLabel(v) > time[v]))
        victims.push_back(v);
    return victims.size();
  }

  /// Places `op` at `step` and passes its bounds on. After evictions the
  /// bounds may still hold those of operations taken out: tighter than
  /// needed, so a step within them stays valid.
  void commit(unsigned op, int64_t step) {
    time[op] = step;
    previous[op] = step;
    placed[op] = 1;
    uint64_t slot = slotOf(step);
    for (const Demand &demand : demands[op])
      table.add(demand.resource, slot, op, demand.units);
    forward.start(op, step);
    forward.run(all);
    backward.start(op, -step);
    backward.run(all);
  }

  void unplace(unsigned op) {
    uint64_t slot = slotOf(time[op]);
    for (const Demand &demand : demands[op])
      table.remove(demand.resource, slot, op);
    placed[op] = 0;
  }

  const Problem &problem;
  llvm::ArrayRef<DemandList> demands;
  const std::vector<unsigned> &limits;
  uint64_t ii;
  llvm::ArrayRef<int64_t> earliest, height;
  /// The latest start that keeps the iteration within its critical path.
  std::vector<int64_t> latest;
  ModuloReservationTable table;
  /// The bounds from the placed operations: E forward, -L backward.
  graph::PathSearch forward, backward;
  /// The paths from and to one operation, for its conflicts.
  graph::PathSearch probeForward, probeBackward;
  std::vector<int64_t> time, previous;
  std::vector<char> placed;
  std::vector<unsigned> byStep;
  bool stale = false;
};
} // namespace

std::optional<std::vector<int64_t>> orvane::ssp::sched::scheduleModuloBySlack(
    const Problem &problem, llvm::ArrayRef<DemandList> demands,
    const std::vector<unsigned> &limits, uint64_t ii,
    llvm::ArrayRef<int64_t> earliest, llvm::ArrayRef<int64_t> height,
    uint64_t budget) {
  SlackScheduler scheduler(problem, demands, limits, ii, earliest, height);
  return scheduler.run(budget);
}
