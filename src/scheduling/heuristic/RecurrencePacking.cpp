//===- RecurrencePacking.cpp - Rows for the recurrences' resource users ---===//
//
// See RecurrencePacking.h. The relative steps a recurrence allows between
// two of its users are the longest paths between them inside the component
// (under latency - distance * II): user j may start no earlier than
// s_i + d(i, j) and no later than s_i - d(j, i) for every user i already
// placed. These pairwise bounds are the closure of the component's
// difference constraints projected onto its users, so any step inside the
// window keeps the rest placeable; the search never needs to undo a choice
// for the timing alone, only for room in the table.
//
//===----------------------------------------------------------------------===//

#include "RecurrencePacking.h"
#include "ModuloReservationTable.h"
#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/SplitMix64.h"

#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <limits>

using namespace orvane::ssp::sched;

namespace {
/// A recurrence is packed when its users' windows (with the first user
/// fixed) are on average at most 1/kRigidity of II wide: wider ones leave
/// the scheduler room enough on their own.
constexpr double kRigidity = 8;
/// Recurrences with more resource users than this are left out: their
/// pairwise paths cost more than the packing saves, and so large a pattern
/// rarely fits as one.
constexpr unsigned kMaxBlockUsers = 128;
/// Of a larger recurrence, at most this many users close to its critical
/// cycle are packed.
constexpr unsigned kMaxCoreUsers = 64;
/// The order of the iteration's packing recomputes earliest starts for each
/// block it places: beyond this many steps of that work (blocks times the
/// loop's operations and dependences) it is not tried.
constexpr uint64_t kMaxTimingWork = uint64_t(1) << 22;
/// The longest paths are computed from every user of every recurrence,
/// each at a cost of the loop's size: beyond this many steps of that work
/// the packing is not tried.
constexpr uint64_t kMaxPathWork = uint64_t(1) << 24;
/// Packings the squeaky wheel builds at most, each from the priorities the
/// delays of the ones before gave.
constexpr unsigned kSqueakyRounds = 16;
/// Steps one rotation's search of the relative steps may take: patterns
/// are nearly rigid, so a rotation that fits is found in a few.
constexpr uint64_t kStepsPerRotation = 64;

/// One packing at one II.
class Packing {
public:
  Packing(llvm::ArrayRef<DemandList> demands,
          const std::vector<unsigned> &limits, uint64_t ii,
          const std::vector<std::vector<unsigned>> &users,
          const std::vector<unsigned> &blockOf,
          const std::vector<std::vector<int64_t>> &distances, uint64_t budget)
      : demands(demands), limits(limits), ii(ii), users(users),
        blockOf(blockOf), distances(distances), budget(budget),
        table(limits, ii) {}

  /// Packs the blocks of `blockOfRank`, taking them in its order and trying
  /// rotations from `firstRotation`, or with `earliestOf` from the row of
  /// the step it gives for a block's first user (given the blocks placed
  /// so far, see `getPlacedStep`).
  bool run(const std::vector<unsigned> &blockOfRank,
           std::vector<uint64_t> firstRotation,
           llvm::function_ref<int64_t(unsigned)> earliestOf = nullptr) {
    unsigned numBlocks = users.size(), numPacked = blockOfRank.size();
    rotation = std::move(firstRotation);
    anchor.assign(numBlocks, 0);
    placed.assign(numBlocks, 0);
    rankOfBlock.assign(numBlocks, kNone);
    for (unsigned r = 0; r < numPacked; ++r)
      rankOfBlock[blockOfRank[r]] = r;
    steps.assign(numBlocks, {});
    takenOut.assign(numBlocks, 0);
    for (unsigned b : blockOfRank)
      steps[b].assign(users[b].size(), 0);
    waiting.assign(numPacked, /*full=*/true);
    for (unsigned left = numPacked; left;) {
      unsigned b = blockOfRank[*waiting.findFrom(0)];
      waiting.erase(rankOfBlock[b]);
      --left;
      int64_t earliest = 0;
      if (earliestOf) {
        earliest = earliestOf(b);
        // A block taken out goes on from the rotation after the one it was
        // forced into (as an operation evicted in iterative modulo
        // scheduling goes a step later), so that two blocks do not take
        // each other's rows in turn.
        if (!takenOut[b])
          rotation[b] = rowOf(earliest);
      }
      if (!fit(b) && !force(b, left))
        return false;
      if (work > budget)
        return false;
      // The first user at the first step of its row from `earliest`.
      int64_t modulus = static_cast<int64_t>(ii);
      anchor[b] = earliest + (static_cast<int64_t>(rowOf(steps[b][0])) -
                              static_cast<int64_t>(rowOf(earliest)) + modulus) %
                                 modulus;
      placed[b] = 1;
    }
    return true;
  }

  /// The step of user `i` of block `b` if the block is placed: its first
  /// user where `run` put it, the others at their distances from it.
  std::optional<int64_t> getPlacedStep(unsigned b, unsigned i) const {
    if (!placed[b])
      return std::nullopt;
    return anchor[b] + steps[b][i] - steps[b][0];
  }

  /// Each user's step, block by block, once `run` succeeded.
  const std::vector<std::vector<int64_t>> &getSteps() const { return steps; }

private:
  int64_t distance(unsigned b, unsigned from, unsigned to) const {
    return distances[b][from * users[b].size() + to];
  }

  /// The steps user `i` of block `b` may take given users 0..i-1 at
  /// `steps[b]`, at most II of them (every row once).
  std::pair<int64_t, int64_t> window(unsigned b, unsigned i) const {
    int64_t lo = std::numeric_limits<int64_t>::min();
    int64_t hi = std::numeric_limits<int64_t>::max();
    for (unsigned j = 0; j < i; ++j) {
      lo = std::max(lo, steps[b][j] + distance(b, j, i));
      hi = std::min(hi, steps[b][j] - distance(b, i, j));
    }
    return {lo, std::min(hi, lo + static_cast<int64_t>(ii) - 1)};
  }

  uint64_t rowOf(int64_t step) const {
    int64_t row = step % static_cast<int64_t>(ii);
    return static_cast<uint64_t>(row < 0 ? row + static_cast<int64_t>(ii)
                                         : row);
  }

  bool fits(unsigned op, int64_t step) const {
    uint64_t row = rowOf(step);
    for (const Demand &demand : demands[op])
      if (table.used(demand.resource, row) + demand.units >
          limits[demand.resource])
        return false;
    return true;
  }

  void add(unsigned op, int64_t step) {
    for (const Demand &demand : demands[op])
      table.add(demand.resource, rowOf(step), op, demand.units);
  }

  void remove(unsigned op, int64_t step) {
    for (const Demand &demand : demands[op])
      table.remove(demand.resource, rowOf(step), op);
  }

  /// Places users i.. of block `b` where they fit, depth first.
  bool search(unsigned b, unsigned i, uint64_t &left) {
    if (i == users[b].size())
      return true;
    auto [lo, hi] = window(b, i);
    for (int64_t step = lo; step <= hi; ++step) {
      ++work;
      if (left == 0)
        return false;
      --left;
      unsigned op = users[b][i];
      if (!fits(op, step))
        continue;
      add(op, step);
      steps[b][i] = step;
      if (search(b, i + 1, left))
        return true;
      remove(op, step);
    }
    return false;
  }

  /// Block `b` where it fits as it is, trying each rotation of its first
  /// user from the block's next one.
  bool fit(unsigned b) {
    for (uint64_t k = 0; k < ii && work <= budget; ++k) {
      uint64_t row = (rotation[b] + k) % ii;
      steps[b][0] = static_cast<int64_t>(row);
      unsigned first = users[b][0];
      ++work;
      if (!fits(first, steps[b][0]))
        continue;
      add(first, steps[b][0]);
      uint64_t left = kStepsPerRotation;
      if (search(b, 1, left))
        return true;
      remove(first, steps[b][0]);
    }
    return false;
  }

  /// Units over the limits if `op` went to `step` now, or nothing when its
  /// own block already fills a row it needs.
  std::optional<unsigned> excessAt(unsigned b, unsigned op,
                                   int64_t step) const {
    uint64_t row = rowOf(step);
    unsigned excess = 0;
    for (const Demand &demand : demands[op]) {
      unsigned limit = limits[demand.resource];
      unsigned used = table.used(demand.resource, row);
      unsigned own = 0;
      for (unsigned other : table.getOccupants(demand.resource, row))
        own += blockOf[other] == b;
      if (own + demand.units > limit)
        return std::nullopt;
      excess += std::max<int64_t>(0, int64_t(used) + demand.units - limit);
    }
    return excess;
  }

  /// Block `b` at the rotation and steps with the fewest units in the way
  /// (each user at the first step of its window that fits, else the one
  /// with the least excess), the blocks in the way taken out. False when
  /// the block collides with itself at every rotation.
  bool force(unsigned b, unsigned &left) {
    unsigned k = users[b].size();
    std::vector<int64_t> best;
    uint64_t bestRotation = 0;
    unsigned bestExcess = std::numeric_limits<unsigned>::max();
    for (uint64_t r = 0; r < ii && work <= budget; ++r) {
      uint64_t row = (rotation[b] + r) % ii;
      unsigned excess = 0;
      unsigned placed = 0;
      while (placed < k && excess < bestExcess && work <= budget) {
        int64_t lo = static_cast<int64_t>(row), hi = lo;
        if (placed)
          std::tie(lo, hi) = window(b, placed);
        unsigned op = users[b][placed];
        std::optional<int64_t> chosen;
        unsigned chosenExcess = 0;
        for (int64_t step = lo; step <= hi; ++step) {
          ++work;
          std::optional<unsigned> e = excessAt(b, op, step);
          if (e && (!chosen || *e < chosenExcess)) {
            chosen = step;
            chosenExcess = *e;
            if (*e == 0)
              break;
          }
        }
        if (!chosen)
          break;
        steps[b][placed++] = *chosen;
        add(op, *chosen);
        excess += chosenExcess;
      }
      for (unsigned i = 0; i < placed; ++i)
        remove(users[b][i], steps[b][i]);
      if (placed == k && excess < bestExcess) {
        bestExcess = excess;
        best.assign(steps[b].begin(), steps[b].end());
        bestRotation = row;
        // A block taken out before takes the first rotation it fits at
        // by itself.
        if (takenOut[b])
          break;
      }
    }
    if (best.empty() || work > budget)
      return false;
    steps[b] = best;
    for (unsigned i = 0; i < k; ++i) {
      unsigned op = users[b][i];
      uint64_t row = rowOf(best[i]);
      for (const Demand &demand : demands[op])
        while (table.used(demand.resource, row) + demand.units >
               limits[demand.resource]) {
          unsigned victim = kNone;
          for (unsigned other : table.getOccupants(demand.resource, row))
            if (blockOf[other] != b) {
              victim = blockOf[other];
              break;
            }
          if (victim == kNone)
            return false;
          takeOut(victim);
          ++left;
        }
      add(op, best[i]);
    }
    rotation[b] = (bestRotation + 1) % ii;
    return true;
  }

  void takeOut(unsigned b) {
    ++takenOut[b];
    placed[b] = 0;
    for (unsigned i = 0, k = users[b].size(); i < k; ++i)
      remove(users[b][i], steps[b][i]);
    waiting.insert(rankOfBlock[b]);
  }

  llvm::ArrayRef<DemandList> demands;
  const std::vector<unsigned> &limits;
  uint64_t ii;
  const std::vector<std::vector<unsigned>> &users;
  const std::vector<unsigned> &blockOf;
  const std::vector<std::vector<int64_t>> &distances;
  uint64_t budget;
  uint64_t work = 0;
  ModuloReservationTable table;
  std::vector<std::vector<int64_t>> steps;
  std::vector<uint64_t> rotation;
  std::vector<int64_t> anchor;
  std::vector<char> placed;
  std::vector<unsigned> rankOfBlock;
  /// Per block, how often it was taken out to make room for another.
  std::vector<unsigned> takenOut;
  IndexSet waiting;
};
} // namespace

RecurrencePacker::RecurrencePacker(const Problem &problem,
                                   llvm::ArrayRef<DemandList> demands,
                                   llvm::ArrayRef<unsigned> limits,
                                   llvm::ArrayRef<unsigned> order,
                                   llvm::ArrayRef<uint64_t> recurrenceBound,
                                   llvm::ArrayRef<unsigned> critical)
    : problem(problem), demands(demands), limits(limits.begin(), limits.end()),
      order(order), recurrenceBound(recurrenceBound) {
  unsigned n = problem.size();
  unsigned numComponents = graph::computeComponents(problem, component);
  std::vector<char> cyclic(numComponents, 0);
  std::vector<unsigned> size(numComponents, 0);
  for (unsigned v = 0; v < n; ++v)
    ++size[component[v]];
  for (unsigned c = 0; c < numComponents; ++c)
    cyclic[c] = size[c] > 1;
  for (const Dependence &dep : problem.dependences)
    if (dep.source == dep.target)
      cyclic[component[dep.source]] = 1;
  std::vector<unsigned> blockOfComponent(numComponents, kNone);
  blockOf.assign(n, kNone);
  uint64_t pathWork = 0;
  for (unsigned v : order) {
    unsigned c = component[v];
    if (!cyclic[c] || demands[v].empty())
      continue;
    if (blockOfComponent[c] == kNone) {
      blockOfComponent[c] = users.size();
      users.emplace_back();
    }
    blockOf[v] = blockOfComponent[c];
    users[blockOf[v]].push_back(v);
    pathWork += n;
  }
  if (pathWork > kMaxPathWork) {
    users.clear();
    blockOf.assign(n, kNone);
  }
  positionInOrder.assign(n, 0);
  for (unsigned i = 0, e = order.size(); i < e; ++i)
    positionInOrder[order[i]] = i;
  criticalUser.assign(users.size(), kNone);
  for (unsigned v : critical)
    if (blockOf[v] != kNone && !demands[v].empty() &&
        criticalUser[blockOf[v]] == kNone)
      criticalUser[blockOf[v]] = v;
}

bool RecurrencePacker::prepare(uint64_t ii,
                               llvm::function_ref<bool()> stopped) {
  if (preparedII == ii)
    return true;
  preparedII = 0;
  unsigned numBlocks = users.size();
  unsigned n = problem.size();
  packed.assign(numBlocks, {});
  distances.assign(numBlocks, {});
  weight.assign(numBlocks, 0);
  freedom.assign(numBlocks, 0);
  std::vector<int64_t> from(n, 0), to(n, 0);
  std::vector<uint64_t> total(limits.size(), 0);
  for (const DemandList &own : demands)
    for (const Demand &demand : own)
      total[demand.resource] += demand.units;
  auto computeWindows = [&](unsigned root) {
    return !stopped() &&
           graph::computeComponentPaths(problem, ii, component, root,
                                        /*backward=*/false, from) &&
           graph::computeComponentPaths(problem, ii, component, root,
                                        /*backward=*/true, to);
  };
  auto width = [&](unsigned v) { return double(-to[v] - from[v]); };
  for (unsigned b = 0; b < numBlocks; ++b) {
    unsigned k = users[b].size();
    // The window of each user with the first fixed; a recurrence whose
    // windows are wide is no pattern and stays out. Its cycles' slack
    // widens them at least by II less its bound.
    if (k <= kMaxBlockUsers &&
        double(ii - recurrenceBound[users[b][0]]) * kRigidity <= double(ii)) {
      if (!computeWindows(users[b][0]))
        return false;
      for (unsigned v : users[b])
        freedom[b] += width(v);
      if (freedom[b] * kRigidity <= double(k) * double(ii))
        packed[b] = users[b];
    }
    // Of a large recurrence that holds the cycle bounding II, the users
    // held close to that cycle form the pattern; the others stay free.
    if (packed[b].empty() && criticalUser[b] != kNone) {
      unsigned root = criticalUser[b];
      if (!computeWindows(root))
        return false;
      std::vector<unsigned> core;
      for (unsigned v : users[b])
        if (v != root && width(v) * kRigidity <= double(ii))
          core.push_back(v);
      llvm::stable_sort(
          core, [&](unsigned x, unsigned y) { return width(x) < width(y); });
      if (core.size() >= kMaxCoreUsers)
        core.resize(kMaxCoreUsers - 1);
      freedom[b] = 0;
      for (unsigned v : core)
        freedom[b] += width(v);
      if (!core.empty()) {
        packed[b].push_back(root);
        llvm::stable_sort(core, [&](unsigned x, unsigned y) {
          return positionInOrder[x] < positionInOrder[y];
        });
        packed[b].insert(packed[b].end(), core.begin(), core.end());
      }
    }
    k = packed[b].size();
    if (!k)
      continue;
    distances[b].resize(uint64_t(k) * k);
    for (unsigned i = 0; i < k; ++i) {
      if (stopped() ||
          !graph::computeComponentPaths(problem, ii, component, packed[b][i],
                                        /*backward=*/false, from))
        return false;
      for (unsigned j = 0; j < k; ++j)
        distances[b][i * k + j] = from[packed[b][j]];
    }
    // How much of each resource the block holds, weighed by how full the
    // resource is at `ii`: the fullest resources' heaviest users go first.
    for (unsigned v : packed[b])
      for (const Demand &demand : demands[v]) {
        double limit = limits[demand.resource];
        weight[b] +=
            demand.units * (total[demand.resource] / (limit * ii)) / limit;
      }
  }
  if (!graph::computeLongestPaths(problem, ii, order, /*ignoreDistances=*/false,
                                  earliest)
           .feasible ||
      !graph::computeTails(problem, ii, order, /*ignoreDistances=*/false, tail)
           .feasible)
    return false;
  // A block's slack: how far its tightest user may start past its earliest
  // start before the iteration grows longer than its longest path.
  int64_t horizon = 0;
  for (unsigned v = 0; v < n; ++v)
    horizon = std::max(horizon, earliest[v] + tail[v]);
  slack.assign(numBlocks, std::numeric_limits<int64_t>::max());
  for (unsigned b = 0; b < numBlocks; ++b)
    for (unsigned v : packed[b])
      slack[b] = std::min(slack[b], horizon - earliest[v] - tail[v]);
  preparedII = ii;
  return true;
}

std::optional<std::vector<int64_t>> RecurrencePacker::packFromEarliest(
    uint64_t ii, const std::vector<unsigned> &blockOfRank, uint64_t budget) {
  unsigned n = problem.size();
  Packing packing(demands, limits, ii, packed, blockOf, distances, budget);
  std::vector<int64_t> start(n);
  auto earliestOf = [&](unsigned b) {
    // Longest paths over the dependences forward in `order`, the users
    // of the blocks placed at their steps; the block's first user then
    // goes no earlier than any user's earliest start less its least
    // distance from the first, so that no input of the block waits for
    // a row.
    unsigned last = 0, k = packed[b].size();
    for (unsigned v : packed[b])
      last = std::max(last, positionInOrder[v]);
    for (unsigned p = 0; p <= last; ++p) {
      unsigned v = order[p];
      int64_t t = 0;
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (positionInOrder[dep.source] < positionInOrder[v])
          t = std::max(t, start[dep.source] +
                              graph::edgeWeight(problem.getLatency(dep.source),
                                                dep.distance, ii));
      }
      if (unsigned c = blockOf[v]; c != kNone && c != b)
        for (unsigned i = 0, k = packed[c].size(); i < k; ++i)
          if (packed[c][i] == v)
            if (std::optional<int64_t> at = packing.getPlacedStep(c, i))
              t = std::max(t, *at);
      start[v] = t;
    }
    int64_t anchor = 0;
    for (unsigned i = 0; i < k; ++i)
      anchor = std::max(anchor, start[packed[b][i]] - distances[b][i]);
    return anchor;
  };
  if (!packing.run(blockOfRank, std::vector<uint64_t>(users.size(), 0),
                   earliestOf))
    return std::nullopt;
  return getRows(ii, blockOfRank, packing.getSteps());
}

std::vector<int64_t> RecurrencePacker::getRows(
    uint64_t ii, const std::vector<unsigned> &blockOfRank,
    const std::vector<std::vector<int64_t>> &steps) const {
  std::vector<int64_t> rows(problem.size(), -1);
  int64_t modulus = static_cast<int64_t>(ii);
  for (unsigned b : blockOfRank)
    for (unsigned i = 0, k = packed[b].size(); i < k; ++i)
      rows[packed[b][i]] = (steps[b][i] % modulus + modulus) % modulus;
  return rows;
}

std::optional<std::vector<int64_t>> RecurrencePacker::packBySqueakyWheel(
    uint64_t ii, std::vector<unsigned> blockOfRank, uint64_t budget,
    llvm::function_ref<bool()> stopped) {
  // Squeaky wheel optimisation (Joslin and Clements, JAIR 1999): the
  // packing from the earliest starts, block by block, least slack (less the
  // priority earned) first; the blocks near the longest path its rows
  // allow (within an II of its end, by their tails) earn priority by the
  // most their users wait for their rows, and the packing is built again.
  // The shortest of the rounds by the rows alone is kept.
  unsigned numBlocks = users.size();
  std::vector<int64_t> priority(numBlocks, 0), staged;
  std::optional<std::vector<int64_t>> best;
  int64_t bestLength = std::numeric_limits<int64_t>::max();
  for (unsigned round = 0; round < kSqueakyRounds && !stopped(); ++round) {
    llvm::stable_sort(blockOfRank, [&](unsigned a, unsigned b) {
      if (slack[a] - priority[a] != slack[b] - priority[b])
        return slack[a] - priority[a] < slack[b] - priority[b];
      return positionInOrder[packed[a][0]] < positionInOrder[packed[b][0]];
    });
    std::optional<std::vector<int64_t>> rows =
        packFromEarliest(ii, blockOfRank, budget);
    if (!rows ||
        !graph::computeStagedStarts(problem, ii, order, *rows, staged).feasible)
      break;
    int64_t length = getScheduleLength<int64_t>(problem, staged);
    if (length < bestLength) {
      bestLength = length;
      best = std::move(rows);
    }
    // A block's delay: the most any of its users waits for its row past
    // what its predecessors allow; only a block near the end counts.
    bool delayed = false;
    for (unsigned b : blockOfRank) {
      int64_t delay = 0;
      for (unsigned v : packed[b]) {
        int64_t ready = 0;
        for (unsigned e : problem.getInEdges(v)) {
          const Dependence &dep = problem.dependences[e];
          ready = std::max(ready,
                           staged[dep.source] +
                               graph::edgeWeight(problem.getLatency(dep.source),
                                                 dep.distance, ii));
        }
        delay = std::max(delay, staged[v] - ready);
      }
      int64_t end = 0;
      for (unsigned v : packed[b])
        end = std::max(end, staged[v] + tail[v]);
      if (end + static_cast<int64_t>(ii) < length)
        delay = 0;
      priority[b] += delay;
      delayed |= delay > 0;
    }
    if (!delayed)
      break;
  }
  return best;
}

std::optional<std::vector<int64_t>>
RecurrencePacker::pack(uint64_t ii, uint64_t seed, uint64_t budget,
                       llvm::function_ref<bool()> stopped) {
  if (!prepare(ii, stopped))
    return std::nullopt;
  unsigned numBlocks = users.size();
  std::vector<unsigned> blockOfRank;
  for (unsigned b = 0; b < numBlocks; ++b)
    if (!distances[b].empty())
      blockOfRank.push_back(b);
  if (blockOfRank.empty())
    return std::nullopt;
  // Seeds 0, 1, kLeastSlackSeed and kSqueakyWheelSeed try each block from
  // the row of its earliest start after the blocks placed so far, so that
  // the rows delay no block behind the ones it reads: seed 0 takes the
  // blocks in the order of the iteration, seed 1 the heaviest first,
  // kLeastSlackSeed the least slack first (the blocks on the longest path
  // get the rows of their earliest starts), kSqueakyWheelSeed in orders
  // learnt from the delays of the packings before. The others take the
  // heaviest first, from the row of the earliest start at `ii` (seed 2) or
  // elsewhere.
  unsigned n = problem.size();
  auto byWeight = [&](unsigned a, unsigned b,
                      const std::vector<uint64_t> &tie) {
    if (weight[a] != weight[b])
      return weight[a] > weight[b];
    if (freedom[a] != freedom[b])
      return freedom[a] < freedom[b];
    return tie[a] < tie[b];
  };
  if (seed < 2 || seed == kLeastSlackSeed || seed == kSqueakyWheelSeed) {
    uint64_t rounds = seed == kSqueakyWheelSeed ? kSqueakyRounds : 1;
    if (rounds * blockOfRank.size() * (n + problem.dependences.size()) >
        kMaxTimingWork)
      return std::nullopt;
    if (seed == kSqueakyWheelSeed)
      return packBySqueakyWheel(ii, std::move(blockOfRank), budget, stopped);
    std::vector<uint64_t> tieBreak(numBlocks);
    for (unsigned b = 0; b < numBlocks; ++b)
      tieBreak[b] = b;
    llvm::sort(blockOfRank, [&](unsigned a, unsigned b) {
      if (seed == 1)
        return byWeight(a, b, tieBreak);
      if (seed == kLeastSlackSeed && slack[a] != slack[b])
        return slack[a] < slack[b];
      return positionInOrder[packed[a][0]] < positionInOrder[packed[b][0]];
    });
    return packFromEarliest(ii, blockOfRank, budget);
  }
  Packing packing(demands, limits, ii, packed, blockOf, distances, budget);
  std::vector<uint64_t> firstRotation(numBlocks, 0);
  std::vector<uint64_t> tieBreak(numBlocks);
  for (unsigned b = 0; b < numBlocks; ++b) {
    tieBreak[b] = seed > 2 ? mixBits(b ^ (seed << 32)) : b;
    if (!packed[b].empty())
      firstRotation[b] = static_cast<uint64_t>(earliest[packed[b][0]]) % ii;
    if (seed > 2)
      firstRotation[b] = (firstRotation[b] + mixBits(tieBreak[b])) % ii;
  }
  llvm::sort(blockOfRank,
             [&](unsigned a, unsigned b) { return byWeight(a, b, tieBreak); });
  if (!packing.run(blockOfRank, std::move(firstRotation)))
    return std::nullopt;
  return getRows(ii, blockOfRank, packing.getSteps());
}
