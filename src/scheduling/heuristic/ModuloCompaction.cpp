//===- ModuloCompaction.cpp - Shorter, register-leaner modulo schedules ---===//
//
// Two phases of single-operation moves on a valid modulo schedule; each
// move keeps the operation's dependences to the others, where they are, and
// finds room in the modulo reservation table at the same II.
//
// 1. Length: double justification (Valls, Ballestin and Quintanilla,
//    EJOR 2005, for project scheduling; here on the modulo reservation
//    table): every operation as late as the others and the current length
//    allow, last operation first, then every one as early as possible,
//    first operation first. Each pass keeps the length; the second often
//    closes gaps that the iterative scheduler's evictions left, and the
//    rounds repeat while the length shrinks.
// 2. Lifetimes, at that length: each operation moves to the step of its
//    window that minimises the lifetimes it affects, its own value's and
//    those of the values it reads (after the register-sensitive placement of
//    Huff's slack scheduling, MICRO 1993). That sum is convex in the step,
//    so its minimum lies at a breakpoint; the nearest steps with room on
//    either side are the only candidates, and a move is taken only when it
//    lowers the sum, or, for an operation whose value nobody reads, when it
//    is later at the same sum (its producers may then follow). Rounds
//    repeat while operations move.
//
// Finding room looks at a bounded number of steps and then at the steps in
// the operation's own slot, which always have room, so a round is linear in
// the size of the loop.
//
//===----------------------------------------------------------------------===//

#include "ModuloCompaction.h"

#include "ssp/Scheduling/HeuristicSchedulers.h"

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/DenseMap.h"

#include <algorithm>
#include <limits>

using namespace orvane::ssp::sched;

namespace {
constexpr int64_t kFar = int64_t(1) << 60;
/// Steps looked at around a target step before falling back to the
/// operation's own slot.
constexpr int64_t kSearchSteps = 32;
constexpr unsigned kMaxRounds = 4;

/// The best and second best read time of a value, from distinct readers.
struct LastReads {
  int64_t best = -kFar, second = -kFar;
  unsigned bestOp = kNone, secondOp = kNone;

  void offer(int64_t read, unsigned op) {
    if (op == bestOp) {
      best = std::max(best, read);
    } else if (read > best) {
      second = best;
      secondOp = bestOp;
      best = read;
      bestOp = op;
    } else if (op == secondOp) {
      second = std::max(second, read);
    } else if (read > second) {
      second = read;
      secondOp = op;
    }
  }

  /// The last read by any other operation than `op`.
  int64_t without(unsigned op) const { return op == bestOp ? second : best; }
};

class Compactor {
public:
  Compactor(const Problem &problem, uint64_t ii, std::vector<int64_t> &time)
      : problem(problem), ii(ii), time(time), n(problem.size()) {}

  bool init() {
    if (llvm::Error error = collectDemands(problem, demands)) {
      llvm::consumeError(std::move(error));
      return false;
    }
    std::vector<unsigned> compact(problem.resources.size(), kNone);
    for (DemandList &own : demands)
      for (Demand &demand : own) {
        unsigned &index = compact[demand.resource];
        if (index == kNone) {
          index = limits.size();
          limits.push_back(*problem.resources[demand.resource].limit);
        }
        demand.resource = index;
      }
    dense = limits.empty() || ii <= (uint64_t(1) << 22) / limits.size();
    if (dense)
      usage.assign(limits.size() * ii, 0);
    for (unsigned i = 0; i < n; ++i)
      reserve(i, time[i], +1);
    if (graph::lowestIndexFirstOrder(problem, /*ignoreDistances=*/false,
                                     order) != kNone)
      return false;
    latency.resize(n);
    for (unsigned i = 0; i < n; ++i)
      latency[i] = problem.getLatency(i);
    weight.resize(problem.dependences.size());
    offset.resize(problem.dependences.size());
    for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e) {
      const Dependence &dep = problem.dependences[e];
      weight[e] = edgeWeight(latency[dep.source], dep.distance);
      offset[e] = latency[dep.source] - weight[e];
    }
    return true;
  }

  void shorten() {
    int64_t length = getLength();
    for (unsigned round = 0; round < kMaxRounds; ++round) {
      for (unsigned op : llvm::reverse(order))
        moveLate(op, length);
      for (unsigned op : order)
        moveEarly(op);
      int64_t shorter = getLength();
      if (shorter >= length)
        break;
      length = shorter;
    }
  }

  void shortenLifetimes() {
    int64_t length = getLength();
    lastReads.assign(n, LastReads());
    for (unsigned p = 0; p < n; ++p)
      rescan(p);
    seen.assign(n, kNone);
    for (unsigned round = 0; round < kMaxRounds; ++round) {
      bool moved = false;
      if (round % 2 == 0)
        for (unsigned op : llvm::reverse(order))
          moved |= moveForLifetimes(op, length);
      else
        for (unsigned op : order)
          moved |= moveForLifetimes(op, length);
      if (!moved)
        break;
    }
  }

  void normalize() {
    if (n == 0)
      return;
    int64_t earliest = *std::min_element(time.begin(), time.end());
    for (int64_t &t : time)
      t -= earliest;
  }

private:
  /// latency - distance * II, clamped so that it cannot overflow.
  int64_t edgeWeight(uint64_t latency, uint64_t distance) const {
    if (distance == 0)
      return static_cast<int64_t>(latency);
    if (ii > static_cast<uint64_t>(kFar) / distance)
      return -kFar;
    return static_cast<int64_t>(latency) - static_cast<int64_t>(distance * ii);
  }

  int64_t getLength() const {
    int64_t length = 0;
    for (unsigned i = 0; i < n; ++i)
      length = std::max<int64_t>(length, time[i] + latency[i]);
    return length;
  }

  unsigned &slotUsage(unsigned resource, uint64_t slot) {
    if (dense)
      return usage[resource * ii + slot];
    return sparse[resource * ii + slot];
  }

  void reserve(unsigned op, int64_t step, int units) {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[op])
      slotUsage(demand.resource, slot) += units * int(demand.units);
  }

  /// With `op`'s own units released.
  bool hasRoom(unsigned op, int64_t step) {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[op])
      if (slotUsage(demand.resource, slot) + demand.units >
          limits[demand.resource])
        return false;
    return true;
  }

  /// The steps `op` may take with every other operation where it is.
  std::pair<int64_t, int64_t> getWindow(unsigned op, int64_t length) const {
    int64_t lo = 0;
    int64_t hi = length - latency[op];
    for (unsigned e : problem.getInEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.source != op)
        lo = std::max(lo, time[dep.source] + weight[e]);
    }
    for (unsigned e : problem.getOutEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.target != op)
        hi = std::min(hi, time[dep.target] - weight[e]);
    }
    return {lo, hi};
  }

  /// The step with room nearest to `target` in [lo, hi], looking toward
  /// `toward` (+1 later, -1 earlier) from it; `op`'s current step is in the
  /// window, so a step of its own slot always is.
  std::optional<int64_t> findRoom(unsigned op, int64_t target, int64_t lo,
                                  int64_t hi, int direction) {
    if (target < lo || target > hi)
      return std::nullopt;
    if (demands[op].empty())
      return target;
    int64_t end = direction > 0 ? hi : lo;
    int64_t steps = std::min<int64_t>(kSearchSteps, (end - target) * direction);
    for (int64_t k = 0; k <= steps; ++k) {
      int64_t step = target + k * direction;
      if (hasRoom(op, step))
        return step;
    }
    // The first step of the operation's own slot in that direction.
    int64_t own = time[op];
    int64_t mod = static_cast<int64_t>(ii);
    int64_t offset = ((own - target) % mod + mod) % mod;
    int64_t step = direction > 0 ? target + offset
                                 : target - (offset == 0 ? 0 : mod - offset);
    if (step < lo || step > hi)
      return std::nullopt;
    return step;
  }

  void moveTo(unsigned op, int64_t step) {
    time[op] = step;
    reserve(op, step, +1);
  }

  void moveLate(unsigned op, int64_t length) {
    auto [lo, hi] = getWindow(op, length);
    reserve(op, time[op], -1);
    std::optional<int64_t> step = findRoom(op, hi, time[op], hi, -1);
    moveTo(op, step ? *step : time[op]);
  }

  void moveEarly(unsigned op) {
    auto [lo, hi] = getWindow(op, kFar);
    reserve(op, time[op], -1);
    std::optional<int64_t> step = findRoom(op, lo, lo, time[op], +1);
    moveTo(op, step ? *step : time[op]);
  }

  int64_t readyTime(unsigned op) const { return time[op] + latency[op]; }

  /// distance * II of a dependence, clamped like the weights.
  int64_t readOffset(unsigned e) const { return offset[e]; }

  static bool carriesValue(const Dependence &dep) {
    return !dep.isAuxiliary && dep.source != dep.target;
  }

  void rescan(unsigned p) {
    LastReads reads;
    for (unsigned e : problem.getOutEdges(p)) {
      const Dependence &dep = problem.dependences[e];
      if (carriesValue(dep))
        reads.offer(time[dep.target] + readOffset(e), dep.target);
    }
    lastReads[p] = reads;
  }

  /// The lifetimes `op` affects if it starts at `step`: its own value's and,
  /// per value it reads, that value's. `otherLastRead` is the last read of
  /// its value by other operations and `selfReadOffset` the largest read
  /// offset of its own reads, which move with it.
  int64_t getCost(unsigned op, int64_t step, int64_t otherLastRead,
                  int64_t selfReadOffset) const {
    int64_t lastRead = otherLastRead;
    if (selfReadOffset != -kFar)
      lastRead = std::max(lastRead, step + selfReadOffset);
    int64_t ready = step + latency[op];
    int64_t cost = std::max<int64_t>(0, lastRead - ready);
    for (auto [p, offset] : producers) {
      int64_t read = std::max(step + offset, lastReads[p].without(op));
      cost += std::max<int64_t>(0, read - readyTime(p));
    }
    return cost;
  }

  bool moveForLifetimes(unsigned op, int64_t length) {
    // The values `op` reads, each once with its largest read offset.
    producers.clear();
    for (unsigned e : problem.getInEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      if (!carriesValue(dep))
        continue;
      int64_t offset = readOffset(e);
      if (seen[dep.source] == op) {
        for (auto &[p, o] : producers)
          if (p == dep.source)
            o = std::max(o, offset);
        continue;
      }
      seen[dep.source] = op;
      producers.push_back({dep.source, offset});
    }
    bool readsValues = !producers.empty();
    bool hasReaders = false;
    int64_t lastRead = -kFar, selfReadOffset = -kFar;
    for (unsigned e : problem.getOutEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.isAuxiliary)
        continue;
      if (dep.target == op) {
        selfReadOffset = std::max(selfReadOffset, readOffset(e));
        continue;
      }
      hasReaders = true;
      lastRead = std::max(lastRead, time[dep.target] + readOffset(e));
    }
    auto getCost = [&](unsigned op, int64_t step) {
      return this->getCost(op, step, lastRead, selfReadOffset);
    };
    if (!readsValues && !hasReaders)
      return false;

    // Plain variables: the lambdas below capture them (C++17 cannot
    // capture structured bindings).
    auto window = getWindow(op, length);
    int64_t lo = window.first, hi = window.second;
    int64_t current = time[op];
    int64_t currentCost = getCost(op, current);
    // The breakpoints of the convex cost, clamped to the window.
    int64_t best = current, bestCost = currentCost;
    // An operation whose value nobody reads goes as late as it can at no
    // cost: that makes room for its producers to follow their other
    // readers.
    bool lateAtNoCost = !hasReaders;
    auto isBetter = [&](int64_t step, int64_t cost, int64_t than,
                        int64_t thanCost) {
      if (cost != thanCost)
        return cost < thanCost;
      if (lateAtNoCost)
        return step > than;
      return std::abs(step - current) < std::abs(than - current);
    };
    auto consider = [&](int64_t step) {
      step = std::clamp(step, lo, hi);
      int64_t cost = getCost(op, step);
      if (isBetter(step, cost, best, bestCost)) {
        best = step;
        bestCost = cost;
      }
    };
    consider(lo);
    consider(hi);
    if (hasReaders)
      consider(lastRead - latency[op]);
    for (auto [p, offset] : producers)
      consider(std::max(lastReads[p].without(op), readyTime(p)) - offset);
    if (!isBetter(best, bestCost, current, currentCost))
      return false;

    reserve(op, current, -1);
    int64_t chosen = current, chosenCost = currentCost;
    for (int direction : {-1, +1}) {
      std::optional<int64_t> step = findRoom(op, best, lo, hi, direction);
      if (!step)
        continue;
      int64_t cost = getCost(op, *step);
      if (isBetter(*step, cost, chosen, chosenCost)) {
        chosen = *step;
        chosenCost = cost;
      }
    }
    moveTo(op, chosen);
    if (chosen == current)
      return false;
    // Only a move that takes an earlier step from one of the two last
    // reads needs the value's readers scanned again.
    for (auto [p, offset] : producers) {
      LastReads &reads = lastReads[p];
      if (chosen < current && (reads.bestOp == op || reads.secondOp == op))
        rescan(p);
      else
        reads.offer(chosen + offset, op);
    }
    return true;
  }

  const Problem &problem;
  uint64_t ii;
  std::vector<int64_t> &time;
  unsigned n;
  std::vector<DemandList> demands;
  std::vector<unsigned> limits;
  bool dense = true;
  std::vector<unsigned> usage;
  llvm::DenseMap<uint64_t, unsigned> sparse;
  std::vector<unsigned> order;
  std::vector<int64_t> latency;
  std::vector<int64_t> weight;
  /// distance * II per dependence, clamped like the weights.
  std::vector<int64_t> offset;
  std::vector<LastReads> lastReads;
  std::vector<unsigned> seen;
  llvm::SmallVector<std::pair<unsigned, int64_t>, 4> producers;
};
} // namespace

void orvane::ssp::sched::compactModuloSchedule(const Problem &problem,
                                               uint64_t ii,
                                               std::vector<int64_t> &time) {
  Compactor compactor(problem, ii, time);
  if (!compactor.init())
    return;
  compactor.shorten();
  compactor.normalize();
  compactor.shortenLifetimes();
  compactor.normalize();
}

void orvane::ssp::sched::compactModuloSchedule(Problem &problem) {
  if (!problem.initiationInterval || *problem.initiationInterval == 0)
    return;
  std::vector<int64_t> time;
  time.reserve(problem.size());
  for (const Operation &operation : problem.operations) {
    if (!operation.startTime)
      return;
    time.push_back(*operation.startTime);
  }
  int64_t earliest = time.empty() ? 0 : *llvm::min_element(time);
  for (int64_t &t : time)
    t -= earliest;
  compactModuloSchedule(problem, *problem.initiationInterval, time);
  for (unsigned i = 0, n = problem.size(); i < n; ++i)
    problem.operations[i].startTime = static_cast<unsigned>(time[i]);
}
