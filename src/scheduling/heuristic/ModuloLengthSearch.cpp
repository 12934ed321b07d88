//===- ModuloLengthSearch.cpp - Shorter modulo schedules by search --------===//
//
// A schedule at the II that ends by a given length is sought by a
// depth-first branch and bound over the operations' steps, in the manner of
// constraint programming for scheduling (Baptiste, Le Pape and Nuijten,
// "Constraint-Based Scheduling", 2001). Each operation keeps a window of
// steps, from its earliest start at II to the length less its tail. A
// choice fixes an operation to the first step of its window; on
// backtracking that step is excluded. The operation chosen has the least
// window per failure (dom/wdeg, Boussemart, Hemery, Lecoutre and Sais,
// ECAI 2004: each operation counts the times its window emptied, over the
// whole search), then the earliest window. After each choice the windows
// are narrowed to a fixpoint: along the dependences (difference
// constraints, t_j - t_i >= latency - distance * II: a lower bound moves
// forward, an upper bound backward), and at their ends to the nearest steps
// whose row of the modulo reservation table has room; an operation whose
// window shrinks to one step takes its units there, and the operations
// whose window ends on a row it fills narrow again. A window that empties
// fails the choice. The search restarts after amounts of work that follow
// the Luby sequence (Luby, Sinclair and Zuckerman, IPL 1993), with the
// failure counts kept and ties taken in another fixed random order, so that
// an early wrong choice does not hold the search for long.
//
//===----------------------------------------------------------------------===//

#include "ModuloLengthSearch.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/ResourceDemands.h"
#include "ssp/Scheduling/SplitMix64.h"

#include <algorithm>

using namespace orvane::ssp::sched;

namespace {
/// The work of the shortest run between restarts, in units of
/// `findModuloScheduleWithin`'s work, at least; the others are multiples of
/// it.
constexpr uint64_t kRestartWork = 300000;

/// Choices between two asks whether the caller stops the search: often
/// enough to end soon after, rarely enough to cost nothing on small loops.
constexpr unsigned kChoicesPerStopCheck = 64;

/// The work of one descent, about: each choice scans every operation.
uint64_t getDescentWork(const Problem &problem) {
  return uint64_t(problem.size()) * problem.size();
}

class LengthSearch {
public:
  LengthSearch(const Problem &problem, uint64_t ii)
      : problem(problem), ii(ii), n(problem.size()) {}

  /// Ends a search early when it answers true; none by default.
  llvm::function_ref<bool()> stop;

  /// Is the table small enough to keep a count per resource and row?
  bool hasTable() const {
    return ii > 0 && ii <= (uint64_t(1) << 20) /
                               std::max<size_t>(1, problem.resources.size());
  }

  /// False when no schedule exists at II: a demand above its limit, or a
  /// recurrence that needs a larger II.
  bool init() {
    if (llvm::Error error = collectDemands(problem, demands)) {
      llvm::consumeError(std::move(error));
      return false;
    }
    numberResourcesInUse(problem, demands, limits);
    if (!graph::computeModuloTimeFrames(problem, ii, asap, tail))
      return false;
    weight = graph::computeEdgeWeights(problem, ii);
    users.resize(limits.size());
    widest.assign(limits.size(), 0);
    for (unsigned v = 0; v < n; ++v)
      for (const Demand &demand : demands[v]) {
        users[demand.resource].push_back(v);
        widest[demand.resource] =
            std::max(widest[demand.resource], demand.units);
      }
    return true;
  }

  /// No schedule ends before the longest path at II, nor before the users
  /// of a resource have had room: those that start at or after a step h and
  /// end at least a tail q before the length need ceil(units / limit) steps
  /// in between (at most II, so each in a row of its own).
  int64_t getFloor() const {
    int64_t floor = 0;
    for (unsigned v = 0; v < n; ++v)
      floor = std::max(floor, asap[v] + tail[v]);
    std::vector<unsigned> byHead;
    // The users taken so far, by tail from the largest: (tail, units).
    std::vector<std::pair<int64_t, int64_t>> byTail;
    for (unsigned r = 0, e = limits.size(); r < e; ++r) {
      byHead = users[r];
      llvm::sort(byHead,
                 [&](unsigned a, unsigned b) { return asap[a] > asap[b]; });
      byTail.clear();
      int64_t limit = limits[r];
      for (unsigned v : byHead) {
        std::pair<int64_t, int64_t> entry{tail[v], unitsOf(v, r)};
        byTail.insert(llvm::upper_bound(byTail, entry,
                                        [](const auto &a, const auto &b) {
                                          return a.first > b.first;
                                        }),
                      entry);
        int64_t units = 0;
        for (const std::pair<int64_t, int64_t> &taken : byTail) {
          units += taken.second;
          floor = std::max(floor, asap[v] + (units + limit - 1) / limit - 1 +
                                      taken.first);
        }
      }
    }
    return floor;
  }

  LengthSearchResult run(int64_t length, uint64_t &work,
                         std::vector<int64_t> &time) {
    this->work = &work;
    spend(n + limits.size() * ii);
    lo = asap;
    hi.resize(n);
    for (unsigned v = 0; v < n; ++v) {
      hi[v] = length - tail[v];
      if (lo[v] > hi[v])
        return LengthSearchResult::Exhausted;
    }
    used.assign(limits.size() * ii, 0);
    placed.assign(n, 0);
    queued.assign(n, 0);
    queue.clear();
    trail.clear();
    placements.clear();
    if (failures.empty())
      failures.assign(n, 1);
    rank.resize(n);
    for (unsigned v = 0; v < n; ++v)
      rank[v] = v;
    // The table is empty, so only the dependences narrow the windows first.
    for (unsigned v = 0; v < n; ++v)
      enqueue(v);
    if (!propagate())
      return LengthSearchResult::Exhausted;
    Frame root{trail.size(), placements.size(), kNone, 0};
    for (uint64_t restart = 1;; ++restart) {
      // A run too short to reach a leaf would learn only failure counts.
      LengthSearchResult result = descend(
          std::max(kRestartWork, getDescentWork(problem)) * luby(restart));
      if (result == LengthSearchResult::Found) {
        time.assign(lo.begin(), lo.end());
        int64_t earliest = *std::min_element(time.begin(), time.end());
        for (int64_t &t : time)
          t -= earliest;
        return result;
      }
      undo(root);
      if (result == LengthSearchResult::Exhausted || work == 0)
        return result;
      // Another order of the ties.
      for (unsigned v = 0; v < n; ++v)
        rank[v] = static_cast<unsigned>(random.next());
    }
  }

private:
  /// The `i`th term, from 1, of 1, 1, 2, 1, 1, 2, 4, 1, ...
  static uint64_t luby(uint64_t i) {
    while (true) {
      unsigned k = 1;
      while ((uint64_t(1) << k) - 1 < i)
        ++k;
      if (i == (uint64_t(1) << k) - 1)
        return uint64_t(1) << (k - 1);
      i -= (uint64_t(1) << (k - 1)) - 1;
    }
  }

  /// The depth-first search from the state reached, within `limit` units
  /// of work; Stopped when they run out or the caller stops it.
  LengthSearchResult descend(uint64_t limit) {
    uint64_t start = *work;
    std::vector<Frame> stack;
    for (unsigned choices = 0;; ++choices) {
      if (*work == 0 || start - *work >= limit ||
          (choices % kChoicesPerStopCheck == 0 && stop && stop()))
        return LengthSearchResult::Stopped;
      unsigned v = select();
      if (v == kNone)
        return LengthSearchResult::Found;
      stack.push_back({trail.size(), placements.size(), v, lo[v]});
      bool consistent = lowerHi(v, lo[v]) && propagate();
      while (!consistent) {
        if (stack.empty())
          return LengthSearchResult::Exhausted;
        Frame frame = stack.back();
        stack.pop_back();
        undo(frame);
        // The other branch: any later step. Its changes lie above the
        // parent's marks, so the parent's undo takes them back.
        consistent = raiseLo(frame.op, frame.step + 1) && propagate();
      }
    }
  }

  /// A choice: `op` at `step`, made with the trail and the placements at
  /// these sizes.
  struct Frame {
    size_t trailSize, placementsSize;
    unsigned op;
    int64_t step;
  };

  /// A window as it was before a change.
  struct Saved {
    unsigned op;
    int64_t lo, hi;
  };

  void spend(uint64_t units) { *work -= std::min(*work, units); }

  unsigned unitsOf(unsigned v, unsigned resource) const {
    for (const Demand &demand : demands[v])
      if (demand.resource == resource)
        return demand.units;
    return 0;
  }

  uint64_t rowOf(int64_t step) const {
    return static_cast<uint64_t>(step) % ii;
  }

  bool fitsRow(unsigned v, uint64_t row) const {
    for (const Demand &demand : demands[v])
      if (used[demand.resource * ii + row] + demand.units >
          limits[demand.resource])
        return false;
    return true;
  }

  /// The first step of [from, to] whose row has room for `v`; to + 1 when
  /// none has (after an II of steps every row has been seen).
  int64_t firstFit(unsigned v, int64_t from, int64_t to) {
    int64_t end = std::min<int64_t>(to, from + static_cast<int64_t>(ii) - 1);
    for (int64_t step = from; step <= end; ++step) {
      spend(1);
      if (fitsRow(v, rowOf(step)))
        return step;
    }
    return to + 1;
  }

  /// The last step of [from, to] whose row has room for `v`; from - 1 when
  /// none has.
  int64_t lastFit(unsigned v, int64_t from, int64_t to) {
    int64_t end = std::max<int64_t>(from, to - static_cast<int64_t>(ii) + 1);
    for (int64_t step = to; step >= end; --step) {
      spend(1);
      if (fitsRow(v, rowOf(step)))
        return step;
    }
    return from - 1;
  }

  void save(unsigned v) { trail.push_back({v, lo[v], hi[v]}); }

  void enqueue(unsigned v) {
    if (!queued[v]) {
      queued[v] = 1;
      queue.push_back(v);
    }
  }

  /// Narrows `v`'s window to start at `from` or later, at a step with room.
  bool raiseLo(unsigned v, int64_t from) {
    if (placed[v])
      return from <= lo[v];
    int64_t step = firstFit(v, std::max(from, lo[v]), hi[v]);
    if (step > hi[v]) {
      ++failures[v];
      return false;
    }
    if (step != lo[v]) {
      save(v);
      lo[v] = step;
      enqueue(v);
    }
    return true;
  }

  /// Narrows `v`'s window to end at `to` or earlier, at a step with room.
  bool lowerHi(unsigned v, int64_t to) {
    if (placed[v])
      return to >= hi[v];
    int64_t step = lastFit(v, lo[v], std::min(to, hi[v]));
    if (step < lo[v]) {
      ++failures[v];
      return false;
    }
    if (step != hi[v]) {
      save(v);
      hi[v] = step;
      enqueue(v);
    }
    return true;
  }

  /// Takes `v`'s units in the row of its one step; the windows of the other
  /// users that end on a row it fills narrow.
  bool place(unsigned v) {
    placed[v] = 1;
    placements.push_back(v);
    uint64_t row = rowOf(lo[v]);
    for (const Demand &demand : demands[v])
      used[demand.resource * ii + row] += demand.units;
    for (const Demand &demand : demands[v]) {
      unsigned r = demand.resource;
      if (used[r * ii + row] + widest[r] <= limits[r])
        continue;
      spend(users[r].size());
      for (unsigned u : users[r]) {
        if (placed[u])
          continue;
        if (rowOf(lo[u]) == row && !fitsRow(u, row) && !raiseLo(u, lo[u] + 1))
          return false;
        if (rowOf(hi[u]) == row && !fitsRow(u, row) && !lowerHi(u, hi[u] - 1))
          return false;
      }
    }
    return true;
  }

  /// Narrows the windows along the dependences of the operations queued,
  /// and places those left with one step, until nothing changes.
  bool propagate() {
    bool consistent = true;
    while (consistent && !queue.empty()) {
      unsigned v = queue.back();
      queue.pop_back();
      queued[v] = 0;
      spend(1 + problem.getOutEdges(v).size() + problem.getInEdges(v).size());
      for (unsigned e : problem.getOutEdges(v)) {
        unsigned target = problem.dependences[e].target;
        if (target != v && !raiseLo(target, lo[v] + weight[e])) {
          consistent = false;
          break;
        }
      }
      if (!consistent)
        break;
      for (unsigned e : problem.getInEdges(v)) {
        unsigned source = problem.dependences[e].source;
        if (source != v && !lowerHi(source, hi[v] - weight[e])) {
          consistent = false;
          break;
        }
      }
      if (consistent && !placed[v] && lo[v] == hi[v])
        consistent = place(v);
    }
    for (unsigned v : queue)
      queued[v] = 0;
    queue.clear();
    return consistent;
  }

  void undo(const Frame &frame) {
    while (placements.size() > frame.placementsSize) {
      unsigned v = placements.back();
      placements.pop_back();
      placed[v] = 0;
      uint64_t row = rowOf(lo[v]);
      for (const Demand &demand : demands[v])
        used[demand.resource * ii + row] -= demand.units;
    }
    while (trail.size() > frame.trailSize) {
      const Saved &saved = trail.back();
      lo[saved.op] = saved.lo;
      hi[saved.op] = saved.hi;
      trail.pop_back();
    }
  }

  /// The operation to decide next: the narrowest window, then the earliest;
  /// kNone when every operation has its step.
  unsigned select() {
    spend(n);
    unsigned best = kNone;
    for (unsigned v = 0; v < n; ++v)
      if (!placed[v] && (best == kNone || isBetterChoice(v, best)))
        best = v;
    return best;
  }

  /// Steps of `a`'s window per failure below `b`'s, or as many and an
  /// earlier window, or the same and first in the order of ties.
  bool isBetterChoice(unsigned a, unsigned b) const {
    uint64_t widthA = hi[a] - lo[a] + 1, widthB = hi[b] - lo[b] + 1;
    uint64_t perFailureA = widthA * failures[b];
    uint64_t perFailureB = widthB * failures[a];
    if (perFailureA != perFailureB)
      return perFailureA < perFailureB;
    if (lo[a] != lo[b])
      return lo[a] < lo[b];
    return rank[a] < rank[b];
  }

  const Problem &problem;
  uint64_t ii;
  unsigned n;
  std::vector<DemandList> demands;
  std::vector<unsigned> limits;
  /// Per resource, its users and the most units one of them takes.
  std::vector<std::vector<unsigned>> users;
  std::vector<unsigned> widest;
  std::vector<int64_t> asap, tail, weight;
  /// Each operation's window, and whether it holds its units in the table.
  std::vector<int64_t> lo, hi;
  std::vector<char> placed, queued;
  /// Units in use per resource and row.
  std::vector<unsigned> used;
  std::vector<unsigned> queue, placements;
  std::vector<Saved> trail;
  uint64_t *work = nullptr;
  /// How often each operation's window emptied, and the order of ties.
  std::vector<uint64_t> failures;
  std::vector<unsigned> rank;
  SplitMix64 random{0x1e5};
};
} // namespace

LengthSearchResult orvane::ssp::sched::findModuloScheduleWithin(
    const Problem &problem, uint64_t ii, int64_t length, uint64_t &work,
    std::vector<int64_t> &time) {
  LengthSearch search(problem, ii);
  if (!search.hasTable())
    return LengthSearchResult::Stopped;
  if (!search.init())
    return LengthSearchResult::Exhausted;
  if (problem.size() == 0) {
    time.clear();
    return length >= 0 ? LengthSearchResult::Found
                       : LengthSearchResult::Exhausted;
  }
  return search.run(length, work, time);
}

std::optional<int64_t>
orvane::ssp::sched::getModuloLengthBound(const Problem &problem, uint64_t ii) {
  LengthSearch search(problem, ii);
  if (!search.hasTable() || !search.init())
    return std::nullopt;
  return search.getFloor();
}

void orvane::ssp::sched::shortenModuloBySearch(
    const Problem &problem, uint64_t ii, std::vector<int64_t> &time,
    uint64_t work, llvm::function_ref<bool(std::vector<int64_t> &)> accept,
    llvm::function_ref<bool()> stop) {
  LengthSearch search(problem, ii);
  search.stop = stop;
  // Work that pays for no descent is not worth the bound's own cost.
  if (problem.size() == 0 || work < getDescentWork(problem) ||
      !search.hasTable() || !search.init())
    return;
  int64_t floor = search.getFloor();
  int64_t length = getScheduleLength(problem, llvm::ArrayRef<int64_t>(time));
  std::vector<int64_t> candidate;
  while (length > floor && work > 0 && !(stop && stop())) {
    if (search.run(length - 1, work, candidate) != LengthSearchResult::Found ||
        !accept(candidate))
      return;
    int64_t shorter =
        getScheduleLength(problem, llvm::ArrayRef<int64_t>(candidate));
    if (shorter >= length)
      return;
    time = std::move(candidate);
    length = shorter;
  }
}
