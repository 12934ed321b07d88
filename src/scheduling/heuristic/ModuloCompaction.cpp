//===- ModuloCompaction.cpp - Shorter, register-leaner modulo schedules ---===//
//
// Phases on a valid modulo schedule, each keeping the II, the dependences
// and room in the modulo reservation table:
//
// 1. Length: double justification (Valls, Ballestin and Quintanilla,
//    EJOR 2005, for project scheduling; here on the modulo reservation
//    table): every operation as late as the others and the current length
//    allow, last operation first, then every one as early as possible,
//    first operation first. Each pass keeps the length; the second often
//    closes gaps that the iterative scheduler's evictions left, and the
//    rounds repeat while the length shrinks.
// 2. The same as a rebuild (forward-backward improvement): the schedule
//    placed again on an empty table, backwards from the length and then
//    forwards, while it gets shorter.
// 3. Rows and stages: with each operation's row (its step modulo II)
//    fixed, the table stays valid whatever the stages, and the best stages
//    are a longest-path problem on difference constraints. Operations on a
//    critical chain that wait for their row try earlier rows, alone or in
//    exchange with an occupant, each judged by the best stages it allows.
// 4. Lifetimes, at that length: each operation moves to the step of its
//    window that minimises the lifetimes it affects, its own value's and
//    those of the values it reads (after the register-sensitive placement of
//    Huff's slack scheduling, MICRO 1993). That sum is convex in the step,
//    so its minimum lies at a breakpoint; the nearest steps with room on
//    either side are the only candidates, and a move is taken only when it
//    lowers the sum, or, for an operation whose value nobody reads, when it
//    is later at the same sum (its producers may then follow). Rounds
//    repeat while operations move.
//
// 5. Rows and stages for lifetimes, at that length: two operations that take
//    the same units exchange rows (each at the stage of the other's row that
//    suits it best), and an operation moves by a whole II with what it drags
//    along (the successors it would pass going later, the predecessors going
//    earlier), when the lifetimes they affect shrink; both keep the table
//    (after the stage scheduling of Eichenberger and Davidson, MICRO 1995,
//    which keeps the rows). Phase 4 then runs again.
//
// Phases 2 and 3 keep their result only when it is shorter and run on small
// loops only (where a table nearly full makes the length hard to reach and
// their cost is small beside the iterative scheduler's); phase 3 judges a
// bounded number of row sets; phase 5 runs on small loops only, within a
// bounded number of operations looked at.
//
// Finding room looks at a bounded number of steps and then at the steps in
// the operation's own slot, which always have room, so a round is linear in
// the size of the loop.
//
//===----------------------------------------------------------------------===//

#include "ModuloCompaction.h"
#include "ModuloReservationTable.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Registers.h"

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <algorithm>
#include <limits>
#include <tuple>

using namespace orvane::ssp::sched;

namespace {
/// Far beyond any start time, and the bound edge weights are clamped at:
/// keeps the arithmetic on times in range.
constexpr int64_t kFar = graph::kFarWeight;
/// Steps looked at around a target step before falling back to the
/// operation's own slot.
constexpr int64_t kSearchSteps = 32;
constexpr unsigned kMaxRounds = 4;
/// The rebuilds of phase 2 sort and place the whole loop a few times: on
/// loops of up to this many operations and dependences.
constexpr uint64_t kRebuildSize = 2000;
/// Operations and dependences the row search may visit in all (each row set
/// judged visits every one), and the fewest row sets worth judging.
constexpr uint64_t kRowSearchWork = 20000;
constexpr uint64_t kMinEvaluations = 10;
/// The exchanges and stage moves for lifetimes run on loops of up to this
/// many operations and dependences. A stage move takes at most
/// kStageMoveGroup operations along; each search looks at a bounded number
/// of operations and dependences in all.
constexpr uint64_t kLifetimeSearchSize = 1000;
constexpr size_t kStageMoveGroup = 64;
constexpr uint64_t kStageMoveWork = 200000;
constexpr uint64_t kExchangeWork = 200000;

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
    numberResourcesInUse(problem, demands, limits);
    table.emplace(limits, ii);
    for (unsigned i = 0; i < n; ++i)
      reserve(i, time[i], +1);
    if (graph::lowestIndexFirstOrder(problem, /*ignoreDistances=*/false,
                                     order) != kNone)
      return false;
    latency.resize(n);
    for (unsigned i = 0; i < n; ++i)
      latency[i] = problem.getLatency(i);
    weight = graph::computeEdgeWeights(problem, ii);
    offset.resize(weight.size());
    for (unsigned e = 0, m = weight.size(); e < m; ++e)
      offset[e] = latency[problem.dependences[e].source] - weight[e];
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

  /// Forward-backward improvement (Li and Willis, EJOR 1992; Tormos and
  /// Lova, 2001, for project scheduling): the whole schedule built again on
  /// an empty reservation table, every operation as late as it can end by
  /// the current length, latest-ending first, then every one as early as it
  /// can, in the order of those starts. Rounds repeat while the length
  /// shrinks; a round that strands an operation (a recurrence without room
  /// in its window) ends the search.
  void justify() {
    if (n == 0 || limits.empty() ||
        n + problem.dependences.size() > kRebuildSize)
      return;
    std::vector<unsigned> rank(n);
    for (unsigned i = 0; i < n; ++i)
      rank[order[i]] = i;
    std::vector<int64_t> late(n), early(n);
    std::vector<unsigned> sequence(order.begin(), order.end());
    int64_t length = getLength();
    for (unsigned round = 0; round < kMaxRounds; ++round) {
      llvm::sort(sequence, [&](unsigned a, unsigned b) {
        int64_t endA = time[a] + latency[a], endB = time[b] + latency[b];
        if (endA != endB)
          return endA > endB;
        return rank[a] > rank[b];
      });
      if (!place(sequence, length, /*direction=*/-1, late))
        return;
      llvm::sort(sequence, [&](unsigned a, unsigned b) {
        if (late[a] != late[b])
          return late[a] < late[b];
        return rank[a] < rank[b];
      });
      if (!place(sequence, 0, /*direction=*/+1, early))
        return;
      int64_t earliest = *std::min_element(early.begin(), early.end());
      int64_t shorter = 0;
      for (unsigned v = 0; v < n; ++v) {
        early[v] -= earliest;
        shorter = std::max(shorter, early[v] + latency[v]);
      }
      if (shorter >= length)
        return;
      length = shorter;
      time = early;
      rebuildTable();
    }
  }

  /// Row moves judged by the stages they allow: the operations on a
  /// critical chain that wait for their row (they start later than their
  /// predecessors allow) try each earlier row, alone where it has room or
  /// in exchange for an occupant that fits in their own row; a move is
  /// taken when the best stages for the rows it gives end earlier, or as
  /// early with less time in all. The result is kept only when shorter.
  void searchRows() {
    uint64_t size = n + problem.dependences.size();
    if (n == 0 || limits.empty() || size > kRowSearchWork / kMinEvaluations)
      return;
    std::vector<int64_t> rows(n), staged;
    // The dependences alone: nothing can be shorter.
    if (!graph::computeLongestPaths(problem, ii, order, false, staged).feasible)
      return;
    int64_t floor = 0;
    for (unsigned v = 0; v < n; ++v)
      floor = std::max(floor, staged[v] + latency[v]);
    std::vector<int64_t> original = time;
    int64_t initial = getLength();
    computeRows(rows);
    int64_t length = stage(rows, staged);
    if (length >= kFar || length > initial)
      return;
    acceptStaged(staged);
    computeRows(rows);
    Score best = score(time, length);
    evaluationsLeft = kRowSearchWork / size;
    std::vector<int64_t> candidate;
    while (best.length > floor && evaluationsLeft > 0) {
      bool improved = false;
      unsigned v = kNone;
      for (unsigned i = 0; i < n; ++i)
        if (v == kNone || time[i] + latency[i] > time[v] + latency[v])
          v = i;
      for (unsigned walked = 0; v != kNone && walked < n && !improved;
           ++walked) {
        int64_t earliest = 0;
        unsigned pred = kNone;
        for (unsigned e : problem.getInEdges(v)) {
          const Dependence &dep = problem.dependences[e];
          if (dep.source != v && time[dep.source] + weight[e] > earliest) {
            earliest = time[dep.source] + weight[e];
            pred = dep.source;
          }
        }
        if (time[v] > earliest)
          improved = tryEarlierRows(v, earliest, rows, candidate, best);
        v = pred;
      }
      if (!improved)
        break;
      computeRows(rows);
    }
    if (best.length < initial)
      return;
    time = original;
    rebuildTable();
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

  /// Moves by whole IIs, which keep every row and so the table: an
  /// operation and what has to move with it (the successors it would pass,
  /// going later; the predecessors, going earlier) by one II, taken when
  /// the summed lifetimes of the values they produce and read shrink and
  /// the length holds. Rounds repeat while something moves.
  /// Whether anything moved.
  bool moveStages() {
    if (n == 0 || n + problem.dependences.size() > kLifetimeSearchSize)
      return false;
    int64_t length = getLength();
    inGroup.assign(n, 0);
    int64_t mod = static_cast<int64_t>(ii);
    uint64_t workLeft = kStageMoveWork;
    return repeatRounds([&] {
      bool moved = false;
      for (unsigned op : order)
        for (int64_t shift : {mod, -mod})
          if (workLeft > 0 && tryStageMove(op, shift, length, workLeft))
            moved = true;
      return moved;
    });
  }

  /// Exchanges of steps between two operations that take the same units
  /// (which keeps the table), taken when both keep their dependences and
  /// the length and the lifetimes they affect shrink. Rounds repeat while
  /// pairs exchange, within a bounded number of operations looked at.
  /// Whether anything moved.
  bool exchangeForLifetimes() {
    if (n == 0 || limits.empty() ||
        n + problem.dependences.size() > kLifetimeSearchSize)
      return false;
    int64_t length = getLength();
    // Operations by the units they take; those without any move freely.
    using Key = llvm::SmallVector<std::pair<unsigned, unsigned>, 2>;
    std::vector<Key> keys(n);
    std::vector<unsigned> byDemands;
    for (unsigned v = 0; v < n; ++v) {
      if (demands[v].empty())
        continue;
      for (const Demand &demand : demands[v])
        keys[v].push_back({demand.resource, demand.units});
      llvm::sort(keys[v]);
      byDemands.push_back(v);
    }
    llvm::stable_sort(
        byDemands, [&](unsigned a, unsigned b) { return keys[a] < keys[b]; });
    auto key = [&](unsigned v) -> const Key & { return keys[v]; };
    uint64_t workLeft = kExchangeWork;
    return repeatRounds([&] {
      bool moved = false;
      for (size_t i = 0; i < byDemands.size() && workLeft > 0;) {
        size_t end = i + 1;
        while (end < byDemands.size() &&
               key(byDemands[end]) == key(byDemands[i]))
          ++end;
        for (size_t a = i; a < end && workLeft > 0; ++a)
          for (size_t b = a + 1; b < end && workLeft > 0; ++b)
            moved |= tryExchange(byDemands[a], byDemands[b], length, workLeft);
        i = end;
      }
      return moved;
    });
  }

  /// Runs `round` until it moves nothing, at most kMaxRounds times, then
  /// rebuilds the table when anything moved. Whether anything did.
  bool repeatRounds(llvm::function_ref<bool()> round) {
    bool any = false;
    for (unsigned r = 0; r < kMaxRounds && round(); ++r)
      any = true;
    if (any)
      rebuildTable();
    return any;
  }

  /// Takes `original` back when it is shorter, or as long with a smaller
  /// lifetime sum: the phases for the length ignore lifetimes, and those
  /// for lifetimes move one row set at a time, so they may not get back to
  /// it.
  void keepUnlessWorse(std::vector<int64_t> &original) {
    int64_t length = getLength(), sum = getLifetimeSum();
    time.swap(original);
    int64_t before = getLength(), beforeSum = getLifetimeSum();
    if (std::tie(length, sum) < std::tie(before, beforeSum))
      time.swap(original);
  }

  void normalize() {
    if (n == 0)
      return;
    int64_t earliest = *std::min_element(time.begin(), time.end());
    for (int64_t &t : time)
      t -= earliest;
  }

private:
  /// Each operation's row: its step modulo II.
  void computeRows(std::vector<int64_t> &rows) const {
    for (unsigned v = 0; v < n; ++v)
      rows[v] = static_cast<int64_t>(static_cast<uint64_t>(time[v]) % ii);
  }

  /// The shortest schedule `rows` allow, in `out` from 0; its length, or
  /// kFar when they allow none.
  int64_t stage(const std::vector<int64_t> &rows, std::vector<int64_t> &out) {
    --evaluationsLeft;
    if (!graph::computeStagedStarts(problem, ii, order, rows, out).feasible)
      return kFar;
    int64_t earliest = *std::min_element(out.begin(), out.end());
    int64_t end = 0;
    for (unsigned v = 0; v < n; ++v) {
      out[v] -= earliest;
      end = std::max(end, out[v] + latency[v]);
    }
    return end;
  }

  void rebuildTable() {
    table.emplace(limits, ii);
    for (unsigned i = 0; i < n; ++i)
      reserve(i, time[i], +1);
  }

  void acceptStaged(const std::vector<int64_t> &staged) {
    time = staged;
    rebuildTable();
  }

  /// How good a schedule is: shorter, then fewer operations ending last,
  /// then less time in all.
  struct Score {
    int64_t length = kFar, atEnd = 0, total = 0;
    bool operator<(const Score &other) const {
      return std::tie(length, atEnd, total) <
             std::tie(other.length, other.atEnd, other.total);
    }
  };

  Score score(const std::vector<int64_t> &times, int64_t length) const {
    Score result;
    result.length = length;
    for (unsigned v = 0; v < n; ++v) {
      result.atEnd += times[v] + latency[v] == length;
      result.total += times[v];
    }
    return result;
  }

  /// Judges `rows` with `v` (and `other`, unless kNone) moved; takes them
  /// when better than `best`.
  bool judge(std::vector<int64_t> &rows, unsigned v, int64_t row,
             unsigned other, int64_t otherRow, std::vector<int64_t> &staged,
             Score &best) {
    int64_t oldRow = rows[v], oldOther = other == kNone ? 0 : rows[other];
    rows[v] = row;
    if (other != kNone)
      rows[other] = otherRow;
    int64_t length = stage(rows, staged);
    rows[v] = oldRow;
    if (other != kNone)
      rows[other] = oldOther;
    if (length >= kFar || length > best.length)
      return false;
    Score candidate = score(staged, length);
    if (!(candidate < best))
      return false;
    best = candidate;
    return true;
  }

  /// Tries `v` in each row of the steps from `earliest` to before its own,
  /// alone or swapped with an occupant.
  bool tryEarlierRows(unsigned v, int64_t earliest, std::vector<int64_t> &rows,
                      std::vector<int64_t> &staged, Score &best) {
    int64_t own = time[v];
    int64_t last = std::min<int64_t>(own - 1, earliest + int64_t(ii) - 1);
    reserve(v, own, -1);
    bool taken = false;
    for (int64_t step = earliest; step <= last && !taken; ++step) {
      if (evaluationsLeft <= 0)
        break;
      int64_t row = static_cast<int64_t>(static_cast<uint64_t>(step) % ii);
      if (row == rows[v])
        continue;
      if (hasRoom(v, step)) {
        taken = judge(rows, v, row, kNone, 0, staged, best);
        continue;
      }
      if (demands[v].size() != 1)
        continue;
      // Occupants that would fit in `v`'s row, once each.
      llvm::SmallVector<unsigned, 4> occupants;
      for (unsigned u : table->getOccupants(demands[v][0].resource,
                                            static_cast<uint64_t>(row)))
        if (!llvm::is_contained(occupants, u))
          occupants.push_back(u);
      for (unsigned u : occupants) {
        if (evaluationsLeft <= 0)
          break;
        reserve(u, time[u], -1);
        bool fits = hasRoom(v, step) && hasRoom(u, own);
        reserve(u, time[u], +1);
        if (fits && judge(rows, v, row, u, rows[v], staged, best)) {
          taken = true;
          break;
        }
      }
    }
    reserve(v, own, +1);
    if (taken)
      acceptStaged(staged);
    return taken;
  }

  /// Places the operations of `sequence` one by one on an empty table,
  /// each in the first step with room from the bound its placed neighbours
  /// (and `end`, going backwards: every one ends by it) set, `direction`
  /// -1 going earlier from the latest step, +1 later from the earliest.
  /// False when one finds no room before a placed neighbour's bound.
  bool place(llvm::ArrayRef<unsigned> sequence, int64_t end, int direction,
             std::vector<int64_t> &out) {
    // Going backwards, the table's slots run against the steps, so that
    // its search for room goes to earlier steps.
    ModuloReservationTable fresh(limits, ii);
    auto slotOf = [&](int64_t step) {
      int64_t mod = static_cast<int64_t>(ii);
      return static_cast<uint64_t>(((step * direction) % mod + mod) % mod);
    };
    placed.assign(n, 0);
    for (unsigned v : sequence) {
      int64_t lo = -kFar, hi = kFar;
      if (direction < 0)
        hi = end - latency[v];
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (dep.source != v && placed[dep.source])
          lo = std::max(lo, out[dep.source] + weight[e]);
      }
      for (unsigned e : problem.getOutEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (dep.target != v && placed[dep.target])
          hi = std::min(hi, out[dep.target] - weight[e]);
      }
      int64_t from = direction > 0 ? lo : hi;
      if (from <= -kFar || from >= kFar)
        from = 0;
      int64_t steps =
          std::min<int64_t>(ii, (direction > 0 ? hi - from : from - lo) + 1);
      std::optional<int64_t> step;
      for (int64_t k = 0; k < steps;) {
        int64_t at = from + k * direction;
        uint64_t slot = slotOf(at);
        int64_t skip = 0;
        bool room = true;
        for (const Demand &demand : demands[v]) {
          if (fresh.isDense() && demand.units == 1) {
            std::optional<uint64_t> distance =
                fresh.distanceToRoom(demand.resource, slot);
            if (!distance)
              return false;
            skip = std::max<int64_t>(skip, *distance);
          }
          room &= fresh.used(demand.resource, slot) + demand.units <=
                  limits[demand.resource];
        }
        if (skip > 0) {
          k += skip;
          continue;
        }
        if (room) {
          step = at;
          break;
        }
        ++k;
      }
      if (!step)
        return false;
      out[v] = *step;
      placed[v] = 1;
      for (const Demand &demand : demands[v])
        fresh.add(demand.resource, slotOf(*step), v, demand.units);
    }
    return true;
  }

  int64_t getLength() const {
    return getScheduleLength<int64_t, int64_t>(time, latency);
  }

  /// Takes (`units` > 0) or releases `op`'s units at `step`.
  void reserve(unsigned op, int64_t step, int units) {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[op])
      if (units > 0)
        table->add(demand.resource, slot, op, demand.units);
      else
        table->remove(demand.resource, slot, op);
  }

  /// With `op`'s own units released.
  bool hasRoom(unsigned op, int64_t step) const {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[op])
      if (table->used(demand.resource, slot) + demand.units >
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

  /// The lifetime of `op`'s value under `time`.
  int64_t getLifetime(unsigned op) const {
    return getValueLifetime<int64_t>(
        problem, op, readyTime(op), [&](unsigned e) {
          return time[problem.dependences[e].target] + readOffset(e);
        });
  }

  int64_t getLifetimeSum() const {
    int64_t sum = 0;
    for (unsigned p = 0; p < n; ++p)
      sum += getLifetime(p);
    return sum;
  }

  /// The lifetimes a move of `group` changes: its own values' and those of
  /// the values it reads, each once.
  int64_t sumAffectedLifetimes(llvm::ArrayRef<unsigned> group,
                               uint64_t &workLeft) {
    int64_t sum = 0;
    ++visit;
    auto count = [&](unsigned p) {
      if (seenStage[p] == visit)
        return;
      seenStage[p] = visit;
      workLeft -= std::min<uint64_t>(workLeft, problem.getOutEdges(p).size());
      sum += getLifetime(p);
    };
    for (unsigned v : group) {
      count(v);
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (carriesValue(dep))
          count(dep.source);
      }
    }
    return sum;
  }

  /// Whether `v`'s dependences hold at its current step.
  bool keepsDependences(unsigned v) const {
    for (unsigned e : problem.getInEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.source != v && time[v] < time[dep.source] + weight[e])
        return false;
    }
    for (unsigned e : problem.getOutEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.target != v && time[dep.target] < time[v] + weight[e])
        return false;
    }
    return true;
  }

  /// Exchanges the rows of `v` and `u`, each at the stage of the other's
  /// row that keeps its dependences and lowers the lifetimes most.
  bool tryExchange(unsigned v, unsigned u, int64_t length, uint64_t &workLeft) {
    int64_t tv = time[v], tu = time[u];
    if (tv == tu)
      return false;
    unsigned pair[] = {v, u};
    int64_t before = sumAffectedLifetimes(pair, workLeft);
    int64_t bestSum = before, bestV = tv, bestU = tu;
    int64_t mod = static_cast<int64_t>(ii);
    for (int64_t sv : {int64_t(0), -mod, mod})
      for (int64_t su : {int64_t(0), -mod, mod}) {
        int64_t nv = tu + sv, nu = tv + su;
        if (nv < 0 || nu < 0 || nv + latency[v] > length ||
            nu + latency[u] > length)
          continue;
        workLeft -= std::min<uint64_t>(
            workLeft,
            2 + problem.getInEdges(v).size() + problem.getOutEdges(v).size() +
                problem.getInEdges(u).size() + problem.getOutEdges(u).size());
        time[v] = nv;
        time[u] = nu;
        if (keepsDependences(v) && keepsDependences(u)) {
          int64_t sum = sumAffectedLifetimes(pair, workLeft);
          if (sum < bestSum) {
            bestSum = sum;
            bestV = nv;
            bestU = nu;
          }
        }
        time[v] = tv;
        time[u] = tu;
      }
    time[v] = bestV;
    time[u] = bestU;
    return bestSum < before;
  }

  /// Moves `op` by `shift` (+-II) with the operations it drags along, when
  /// that shortens the lifetimes within `length`.
  bool tryStageMove(unsigned op, int64_t shift, int64_t length,
                    uint64_t &workLeft) {
    group.assign(1, op);
    inGroup[op] = 1;
    bool fits = true;
    for (size_t next = 0; next < group.size() && fits; ++next) {
      unsigned v = group[next];
      int64_t moved = time[v] + shift;
      if (moved < 0 || moved + latency[v] > length ||
          group.size() > kStageMoveGroup) {
        fits = false;
        break;
      }
      auto edges = shift > 0 ? problem.getOutEdges(v) : problem.getInEdges(v);
      workLeft -= std::min<uint64_t>(workLeft, edges.size());
      for (unsigned e : edges) {
        const Dependence &dep = problem.dependences[e];
        unsigned other = shift > 0 ? dep.target : dep.source;
        if (inGroup[other])
          continue;
        bool broken = shift > 0 ? time[other] < moved + weight[e]
                                : moved < time[other] + weight[e];
        if (broken) {
          inGroup[other] = 1;
          group.push_back(other);
        }
      }
    }
    bool taken = false;
    if (fits) {
      int64_t before = sumAffectedLifetimes(group, workLeft);
      for (unsigned v : group)
        time[v] += shift;
      int64_t after = sumAffectedLifetimes(group, workLeft);
      taken = after < before;
      if (!taken)
        for (unsigned v : group)
          time[v] -= shift;
    }
    for (unsigned v : group)
      inGroup[v] = 0;
    return taken;
  }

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
  std::optional<ModuloReservationTable> table;
  int64_t evaluationsLeft = 0;
  std::vector<char> placed;
  std::vector<unsigned> order;
  std::vector<int64_t> latency;
  std::vector<int64_t> weight;
  /// distance * II per dependence, clamped like the weights.
  std::vector<int64_t> offset;
  std::vector<LastReads> lastReads;
  std::vector<unsigned> seen;
  llvm::SmallVector<std::pair<unsigned, int64_t>, 4> producers;
  /// The operations a stage move takes along, and a mark per operation.
  std::vector<unsigned> group;
  std::vector<char> inGroup;
  std::vector<unsigned> seenStage = std::vector<unsigned>(n, 0);
  unsigned visit = 0;
};
} // namespace

void orvane::ssp::sched::compactModuloSchedule(const Problem &problem,
                                               uint64_t ii,
                                               std::vector<int64_t> &time) {
  Compactor compactor(problem, ii, time);
  if (!compactor.init())
    return;
  std::vector<int64_t> original = time;
  compactor.shorten();
  compactor.normalize();
  compactor.justify();
  compactor.normalize();
  compactor.searchRows();
  compactor.normalize();
  compactor.shortenLifetimes();
  bool exchanged = compactor.exchangeForLifetimes();
  bool staged = compactor.moveStages();
  if (exchanged || staged)
    compactor.shortenLifetimes();
  compactor.normalize();
  compactor.keepUnlessWorse(original);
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
