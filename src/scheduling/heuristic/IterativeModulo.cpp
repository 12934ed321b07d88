//===- IterativeModulo.cpp - Iterative modulo scheduling ------------------===//
//
// B. R. Rau's iterative modulo scheduling ("Iterative Modulo Scheduling",
// MICRO 1994): for II = MII, MII + 1, ... operations are taken by height
// (HeightR, the longest path to the end of the iteration under
// latency - distance * II) and put in the first step of
// [Estart, Estart + II - 1] that is free in the modulo reservation table;
// when none is, the operation goes in anyway and the operations it conflicts
// with (on a resource or a dependence) are unscheduled, to be scheduled
// again. A budget of scheduling steps bounds the work per II.
//
// Beyond the published algorithm:
// - a step that keeps the scheduled successors' constraints is preferred to
//   one that only has room in the table, which saves evictions;
// - before II is raised, the same II is retried with other tie-breaks among
//   operations of equal height (fixed seeds, so the result depends on the
//   input alone) and with the operations of the tightest recurrences first
//   (a recurrence without slack fixes its operations' relative steps, so
//   they are best placed while the table is empty); at MII and MII + 1
//   with more tie-breaks and larger budgets too, and up to MII + 3 with
//   those after the rest;
// - last, tries that take operations by slack (latest minus earliest start
//   from the dependences alone) and keep each at or after its earliest
//   start, with a larger budget: where a large recurrence binds, its
//   operations have no slack and go in first, at their only steps;
// - where all of these fail at MII up to MII + 3, or at MII or MII + 1 find
//   a schedule more than a stage longer than the longest path, the
//   recurrences' resource users are packed into the table first, each
//   recurrence as one nearly rigid pattern of rows (RecurrencePacking.h),
//   and a try schedules every operation with those users held to their
//   rows: where a resource is saturated by accesses on recurrences, placing
//   operations one at a time breaks the patterns apart; the shortest
//   schedule is kept;
// - where those fail too at MII or MII + 1, a slack scheduler
//   (SlackModuloScheduling.h) keeps each operation within the window all
//   placed operations leave it: near RecMII a long recurrence has a few
//   steps of slack in all, which the tries above spend on the operations
//   placed first;
// - above MII + 16 II grows geometrically (and never by less than 1/512 of
//   itself), the largest II allowed is tried last, and once II reaches the
//   length of a serial schedule (one operation per step, which is always valid
//   at that II) that schedule is taken. The default largest II is that length.
//
// Each schedule found is compacted (ModuloCompaction.h); with a register
// limit, one that needs more registers counts as not found. At the II found,
// runs with deadlines (a length less each operation's height) look for
// shorter schedules, the length bisected between the longest path and the
// best so far, in a bounded number of steps; then, on small loops, a repair
// search (ModuloRepair.h) and a branch and bound (ModuloLengthSearch.h) look
// for one step less at a time, each within a fixed amount of work.
//
// The instance's own `II` is ignored: it is part of the solution.
//
//===----------------------------------------------------------------------===//

#include "ModuloCompaction.h"
#include "ModuloLengthSearch.h"
#include "ModuloLifetimeSearch.h"
#include "ModuloRepair.h"
#include "ModuloReservationTable.h"
#include "ModuloRestaging.h"
#include "RecurrencePacking.h"
#include "SlackModuloScheduling.h"
#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registers.h"
#include "ssp/Scheduling/ResourceDemands.h"
#include "ssp/Scheduling/SplitMix64.h"
#include "ssp/Scheduling/StartTimes.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/bit.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

using namespace orvane::ssp::sched;

namespace {
constexpr int64_t kMaxStep = std::numeric_limits<uint32_t>::max();
/// Far beyond any start time, and the bound edge weights are clamped at:
/// keeps the arithmetic on times in range.
constexpr int64_t kFar = graph::kFarWeight;

/// What the instance needs from every attempt, computed once.
struct Loop {
  const Problem &problem;
  unsigned size = 0;
  /// The dependences, in the arrays the placement loop reads.
  graph::Adjacency edges{problem};
  /// Resources numbered among the limited ones that some operation uses.
  std::vector<DemandList> demands;
  /// Limits of the compacted resources.
  std::vector<unsigned> limits;
  /// Names of the compacted resources, for messages.
  std::vector<unsigned> resourceIndex;
  /// Per operation, the smallest II its recurrences (its strongly connected
  /// component) allow on their own; 0 outside any recurrence.
  std::vector<uint64_t> recurrenceBound;
  /// The operations of a cycle that bounds RecMII, if any.
  std::vector<unsigned> critical;
};

/// The waiting operations, as a set of ranks: an attempt's priority order is
/// fixed, so each operation is ranked once and the next one is the smallest
/// rank waiting. Pushing and popping touch a few words, where a binary heap
/// compared operations through three arrays at every level.
class RankQueue {
public:
  void reset(unsigned size) {
    waiting.assign(size, /*full=*/false);
    count = 0;
  }
  bool empty() const { return count == 0; }
  void push(unsigned rank) {
    waiting.insert(rank);
    ++count;
  }
  /// Removes and returns the smallest rank.
  unsigned pop() {
    unsigned rank = static_cast<unsigned>(*waiting.findFrom(0));
    waiting.erase(rank);
    --count;
    return rank;
  }

private:
  IndexSet waiting;
  unsigned count = 0;
};

/// HeightR at `ii`, the graph library's tails over every dependence:
/// height[v] = max(latency(v), max over v -> w of height[w] + latency(v) -
/// distance * ii). False when a cycle has positive weight, i.e. `ii` is
/// below the recurrence bound.
static bool computeModuloHeights(const Problem &problem, uint64_t ii,
                                 const std::vector<unsigned> &order,
                                 std::vector<int64_t> &height) {
  return graph::computeTails(problem, ii, order, /*ignoreDistances=*/false,
                             height)
      .feasible;
}

/// How one attempt breaks ties and how much work it may do.
struct Attempt {
  uint64_t seed;
  uint64_t budget;
  /// Operations of the tightest recurrences first, before height: a
  /// recurrence without slack at II leaves its operations one step each, so
  /// they go in while the table is still empty.
  bool recurrencesFirst = false;
  /// Operations of least slack first (between the earliest and latest start
  /// the dependences alone allow), each kept at or after its earliest start
  /// and preferably before its latest: near RecMII the critical recurrences
  /// have no slack, and placing them by height alone breaks them apart.
  bool bySlack = false;
  /// Latest start per operation (a length to stay within), or none.
  const std::vector<int64_t> *deadline = nullptr;
  /// Rows fixed in advance (RecurrencePacking.h), -1 for a free operation,
  /// or none: those operations hold their units from the start, so that no
  /// other takes them, and go in only at steps of their row.
  const std::vector<int64_t> *rows = nullptr;
  /// Earliest starts for `bySlack` in place of those from the dependences
  /// alone (with `rows`, those the rows allow), or none.
  const std::vector<int64_t> *earliest = nullptr;
};

/// One run of the iterative scheduler at a fixed II.
class IterativeScheduler {
public:
  IterativeScheduler(const Loop &loop, uint64_t ii,
                     const std::vector<int64_t> &height,
                     const std::vector<unsigned> &order)
      : loop(loop), problem(loop.problem), ii(ii), height(height),
        order(order) {}

  /// The start times, or nothing when the budget ran out.
  std::optional<std::vector<int64_t>> run(const Attempt &attempt) {
    unsigned n = loop.size;
    time.assign(n, 0);
    previous.assign(n, -1);
    scheduled.assign(n, 0);
    tieBreak.resize(n);
    for (unsigned i = 0; i < n; ++i)
      tieBreak[i] = attempt.seed == 0 ? i : mixBits(i ^ (attempt.seed << 32));
    recurrencesFirst = attempt.recurrencesFirst;
    bySlack = attempt.bySlack;
    deadline = attempt.deadline;
    if (bySlack && attempt.earliest) {
      asap = *attempt.earliest;
      earliestGiven = true;
    } else if (bySlack && (asap.empty() || earliestGiven)) {
      earliestGiven = false;
      // Earliest starts at `ii` from the dependences alone (no positive
      // cycle at or above the recurrence bound).
      graph::computeLongestPaths(problem, ii, order,
                                 /*ignoreDistances=*/false, asap);
    }
    if (bySlack) {
      // The latest start keeping the iteration as short as its critical
      // path: horizon - height.
      int64_t horizon = 0;
      for (unsigned i = 0; i < n; ++i)
        horizon = std::max(horizon, asap[i] + height[i]);
      slack.resize(n);
      for (unsigned i = 0; i < n; ++i)
        slack[i] = std::max<int64_t>(0, horizon - height[i] - asap[i]);
    }
    table.emplace(loop.limits, ii);
    rows = attempt.rows;
    if (rows)
      for (unsigned i = 0; i < n; ++i)
        if (isPinned(i))
          for (const Demand &demand : loop.demands[i])
            table->add(demand.resource, (*rows)[i], i, demand.units);
    opOfRank.resize(n);
    for (unsigned i = 0; i < n; ++i)
      opOfRank[i] = i;
    llvm::sort(opOfRank, ByPriority{this});
    rank.resize(n);
    for (unsigned r = 0; r < n; ++r)
      rank[opOfRank[r]] = r;
    queue.reset(n);
    for (unsigned r = 0; r < n; ++r)
      queue.push(r);

    stepsUsed = 0;
    while (!queue.empty()) {
      if (stepsUsed == attempt.budget)
        return std::nullopt;
      ++stepsUsed;
      if (!scheduleOne(opOfRank[queue.pop()]))
        return std::nullopt;
    }
    return time;
  }

  /// Scheduling steps the last run took.
  uint64_t getStepsUsed() const { return stepsUsed; }

private:
  /// Whether `a` is scheduled before `b`.
  struct ByPriority {
    const IterativeScheduler *self;
    bool operator()(unsigned a, unsigned b) const {
      if (self->bySlack) {
        const std::vector<int64_t> &s = self->slack;
        if (s[a] != s[b])
          return s[a] < s[b];
      }
      if (self->recurrencesFirst) {
        const std::vector<uint64_t> &r = self->loop.recurrenceBound;
        if (r[a] != r[b])
          return r[a] > r[b];
      }
      const std::vector<int64_t> &h = self->height;
      if (h[a] != h[b])
        return h[a] > h[b];
      const std::vector<uint64_t> &t = self->tieBreak;
      if (t[a] != t[b])
        return t[a] < t[b];
      return a < b;
    }
  };

  bool hasRoom(unsigned op, int64_t step) const {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : loop.demands[op])
      if (demand.units == 1
              ? !table->hasRoomForOne(demand.resource, slot)
              : table->used(demand.resource, slot) + demand.units >
                    loop.limits[demand.resource])
        return false;
    return true;
  }

  /// The first step in [from, to] with room for `op`, if any.
  std::optional<int64_t> findRoom(unsigned op, int64_t from, int64_t to) const {
    if (to < from)
      return std::nullopt;
    if (!table->isDense()) {
      // Only the slots in use can lack room, so few steps need looking at.
      uint64_t bound = 1;
      for (const Demand &demand : loop.demands[op])
        bound += table->getOccupied(demand.resource);
      int64_t last = to;
      if (static_cast<uint64_t>(to - from) >= bound)
        last = from + static_cast<int64_t>(bound) - 1;
      for (int64_t step = from; step <= last; ++step)
        if (hasRoom(op, step))
          return step;
      return std::nullopt;
    }
    // Jump to the next slot with room on each resource until all agree.
    int64_t step = from;
    while (step <= to) {
      bool moved = false;
      for (const Demand &demand : loop.demands[op]) {
        std::optional<uint64_t> distance = table->distanceToRoom(
            demand.resource, static_cast<uint64_t>(step) % ii);
        if (!distance)
          return std::nullopt;
        if (*distance) {
          step += static_cast<int64_t>(*distance);
          moved = true;
        }
      }
      if (moved)
        continue;
      if (hasRoom(op, step))
        return step;
      ++step;
    }
    return std::nullopt;
  }

  bool isPinned(unsigned op) const { return rows && (*rows)[op] >= 0; }

  /// The first occupant of `slot` that may be moved, kNone when every unit
  /// in use there is held for a pinned operation.
  unsigned findMovable(unsigned resource, uint64_t slot) const {
    if (!rows)
      return table->firstOccupant(resource, slot);
    for (unsigned other : table->getOccupants(resource, slot))
      if (!isPinned(other))
        return other;
    return kNone;
  }

  /// False when `op` cannot go in: its row is held for pinned operations.
  bool scheduleOne(unsigned op) {
    int64_t earliest = 0;
    for (const graph::Adjacency::Edge &edge : loop.edges.getIn(op)) {
      if (edge.other == op || !scheduled[edge.other])
        continue;
      earliest = std::max(
          earliest, time[edge.other] +
                        graph::edgeWeight(edge.latency, edge.distance, ii));
    }
    if (bySlack)
      earliest = std::max(earliest, asap[op]);
    int64_t latest = earliest + static_cast<int64_t>(ii) - 1;
    if (deadline)
      latest = std::min(latest, (*deadline)[op]);
    // The latest step that keeps every scheduled successor in place.
    int64_t keep = kFar;
    for (const graph::Adjacency::Edge &edge : loop.edges.getOut(op)) {
      if (edge.other == op || !scheduled[edge.other])
        continue;
      keep = std::min(keep,
                      time[edge.other] -
                          graph::edgeWeight(edge.latency, edge.distance, ii));
    }

    std::optional<int64_t> step;
    bool pinned = isPinned(op);
    if (pinned) {
      int64_t modulus = static_cast<int64_t>(ii);
      step =
          earliest + (((*rows)[op] - earliest) % modulus + modulus) % modulus;
    }
    if (!step && bySlack)
      step = findRoom(op, earliest,
                      std::min({latest, keep, asap[op] + slack[op]}));
    if (!step)
      step = findRoom(op, earliest, std::min(latest, keep));
    if (!step)
      step = findRoom(op, std::max(earliest, keep + 1), latest);
    if (!step)
      step = (previous[op] < 0 || earliest > previous[op]) ? earliest
                                                           : previous[op] + 1;
    // Past its deadline an operation goes in at it, and the predecessors
    // that now start too late make way.
    if (deadline && !pinned && *step > (*deadline)[op])
      step = (*deadline)[op];

    // Make room: resource conflicts first, then broken dependences. A
    // pinned operation's units are held already.
    uint64_t slot = static_cast<uint64_t>(*step) % ii;
    llvm::ArrayRef<Demand> toPlace;
    if (!pinned)
      toPlace = loop.demands[op];
    for (const Demand &demand : toPlace) {
      unsigned limit = loop.limits[demand.resource];
      while (table->used(demand.resource, slot) + demand.units > limit) {
        unsigned victim = findMovable(demand.resource, slot);
        if (victim == kNone)
          return false;
        unschedule(victim);
      }
    }
    for (const graph::Adjacency::Edge &edge : loop.edges.getOut(op)) {
      if (edge.other == op || !scheduled[edge.other])
        continue;
      if (time[edge.other] <
          *step + graph::edgeWeight(edge.latency, edge.distance, ii))
        unschedule(edge.other);
    }
    for (const graph::Adjacency::Edge &edge : loop.edges.getIn(op)) {
      if (edge.other == op || !scheduled[edge.other])
        continue;
      if (*step <
          time[edge.other] + graph::edgeWeight(edge.latency, edge.distance, ii))
        unschedule(edge.other);
    }

    time[op] = *step;
    previous[op] = *step;
    scheduled[op] = 1;
    if (!pinned)
      for (const Demand &demand : loop.demands[op])
        table->add(demand.resource, slot, op, demand.units);
    return true;
  }

  void unschedule(unsigned op) {
    uint64_t slot = static_cast<uint64_t>(time[op]) % ii;
    if (!isPinned(op))
      for (const Demand &demand : loop.demands[op])
        table->remove(demand.resource, slot, op);
    scheduled[op] = 0;
    queue.push(rank[op]);
  }

  const Loop &loop;
  const Problem &problem;
  uint64_t ii;
  const std::vector<int64_t> &height;
  const std::vector<unsigned> &order;
  std::vector<int64_t> time, previous;
  const std::vector<int64_t> *deadline = nullptr;
  const std::vector<int64_t> *rows = nullptr;
  uint64_t stepsUsed = 0;
  /// Earliest start and slack from the dependences alone, for bySlack.
  std::vector<int64_t> asap, slack;
  /// `asap` holds an attempt's earliest starts.
  bool earliestGiven = false;
  bool bySlack = false;
  std::vector<char> scheduled;
  std::vector<uint64_t> tieBreak;
  bool recurrencesFirst = false;
  std::optional<ModuloReservationTable> table;
  /// The attempt's priority order and each operation's place in it.
  std::vector<unsigned> opOfRank, rank;
  RankQueue queue;
};
} // namespace

/// Groups each operation's resource entries by limited resource and numbers
/// the limited resources in use, in the order of first use.
static llvm::Error collectLoopDemands(Loop &loop) {
  const Problem &problem = loop.problem;
  if (llvm::Error error = collectDemands(problem, loop.demands))
    return error;
  numberResourcesInUse(problem, loop.demands, loop.limits, &loop.resourceIndex);
  return llvm::Error::success();
}

/// The operations in an order of the distance-0 dependences, lowest index
/// first.
static llvm::Error sortIteration(const Problem &problem,
                                 std::vector<unsigned> &order) {
  unsigned left =
      graph::lowestIndexFirstOrder(problem, /*ignoreDistances=*/false, order);
  if (left == kNone)
    return llvm::Error::success();
  return llvm::createStringError("a cycle of dependences through " +
                                 problem.describeOperation(left) +
                                 " has distance 0; no II can satisfy it");
}

/// One operation per step in the order of the iteration, each after its
/// distance-0 predecessors; with II the length of that schedule, every
/// operation has a slot of its own and every carried dependence holds.
static std::vector<int64_t> serialSchedule(const Problem &problem,
                                           const std::vector<unsigned> &order,
                                           int64_t &length) {
  std::vector<int64_t> time(problem.size(), 0);
  int64_t next = 0;
  length = 1;
  for (unsigned op : order) {
    int64_t step = next;
    for (unsigned e : problem.getInEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      if (dep.distance == 0)
        step = std::max(
            step, time[dep.source] +
                      static_cast<int64_t>(problem.getLatency(dep.source)));
    }
    time[op] = step;
    next = step + 1;
    length =
        std::max(length, step + std::max<int64_t>(1, problem.getLatency(op)));
  }
  return time;
}

/// The search for shorter schedules takes as many scheduling steps as the
/// search for the II took, up to kDeadlineRuns runs and no fewer than
/// kDeadlineSteps; kSmallLoopDeadlineSteps on loops of up to kSmallLoopSize
/// operations and dependences (where a table nearly full makes the length
/// hard to reach and a run is quick). One run takes up to 3/2 steps per
/// operation and kRunSteps more.
constexpr uint64_t kDeadlineSteps = 2000;
constexpr uint64_t kDeadlineRuns = 3;
/// Runs under deadlines after a packing, its rows held: the packing leaves
/// the schedule far above the longest path, where more lengths are worth a
/// try.
constexpr uint64_t kPackedDeadlineRuns = 40;
constexpr uint64_t kSmallLoopDeadlineSteps = 8000;
constexpr uint64_t kSmallLoopSize = 1000;
constexpr uint64_t kDeadlineRunStepsPerTwoOperations = 3;
constexpr uint64_t kRunSteps = 100;
constexpr size_t kFarTries = 3;

/// Shorter schedules at the same II: runs under deadlines (each operation
/// done by a length, by its height), the length bisected between the
/// longest path at II and the best length so far: a try that succeeds
/// lowers the best, one that fails raises the bound, so a schedule many
/// steps too long costs a few runs rather than one per step. Each length is
/// tried by slack first (the critical operations placed first, each at or
/// after its earliest start), then by height with other tie-breaks, and
/// with the tightest recurrences first, within a bounded number of
/// scheduling steps. With `rows`, the packed users are held to them in
/// every run, as in the try that found `best`. A schedule found is taken
/// only when `accept` (which compacts it) keeps it and it is shorter.
template <typename Accept>
static void shortenWithDeadlines(IterativeScheduler &scheduler, uint64_t ii,
                                 const std::vector<int64_t> &height,
                                 const std::vector<int64_t> *rows,
                                 const std::vector<int64_t> *rowStarts,
                                 uint64_t steps, std::vector<int64_t> &best,
                                 Accept &accept) {
  auto lengthOf = [&](const std::vector<int64_t> &time) {
    int64_t length = 0;
    for (unsigned i = 0, n = time.size(); i < n; ++i)
      length = std::max(length, time[i] + height[i]);
    return length;
  };
  uint64_t n = best.size();
  uint64_t perRun = kDeadlineRunStepsPerTwoOperations * n / 2 + kRunSteps;
  int64_t floor = height.empty() ? 0 : *llvm::max_element(height);
  // No schedule that keeps the rows is shorter than the one they allow
  // alone.
  if (rowStarts)
    floor = std::max(floor, lengthOf(*rowStarts));
  int64_t length = lengthOf(best);
  std::vector<int64_t> deadline(n);
  Attempt kinds[] = {{0, 0, false, /*bySlack=*/true},
                     {0, 0},
                     {1, 0},
                     {2, 0, false, /*bySlack=*/true},
                     {3, 0, /*recurrencesFirst=*/true},
                     {4, 0},
                     {5, 0, /*recurrencesFirst=*/true, /*bySlack=*/true}};
  // No length below `low` is tried again: a try there failed, or no
  // schedule is shorter than the longest path.
  int64_t low = floor;
  while (low < length) {
    int64_t target = low + (length - 1 - low) / 2;
    for (unsigned i = 0; i < n; ++i)
      deadline[i] = target - height[i];
    bool shorter = false;
    // A far length gets the first kinds only: they find most schedules
    // there, and a failure costs every run of the list.
    size_t tries = target == length - 1 ? std::size(kinds) : kFarTries;
    for (Attempt attempt : llvm::ArrayRef(kinds).take_front(tries)) {
      if (steps < n)
        return;
      attempt.budget = std::min(steps, perRun);
      attempt.deadline = &deadline;
      attempt.rows = rows;
      attempt.earliest = rowStarts;
      std::optional<std::vector<int64_t>> found = scheduler.run(attempt);
      // Only the runs that fail count: the bisection bounds the ones that
      // succeed by the logarithm of the lengths between.
      if (found && accept(*found, ii) && lengthOf(*found) < length) {
        best = std::move(*found);
        length = lengthOf(best);
        shorter = true;
        break;
      }
      steps -= std::min(steps, scheduler.getStepsUsed());
    }
    if (!shorter)
      low = target + 1;
  }
}

/// Work units of the repair search (ModuloRepair.h; a unit is an operation
/// or dependence looked at) on small loops, a few milliseconds: there a
/// table nearly full at the length sought defeats the runs under deadlines,
/// and the iterative scheduler takes well under that.
constexpr uint64_t kSmallLoopRepairWork = 500000;

/// Work units of the branch and bound for shorter schedules
/// (ModuloLengthSearch.h) on small loops, about ten milliseconds: it finds
/// the rows of a full table that the repair's moves do not reach.
constexpr uint64_t kSmallLoopSearchWork = 4000000;

/// On larger loops its work is this many units per step the II search took,
/// up to kLargeLoopSearchWork (some 250 milliseconds): about as long as IMS
/// itself, so a loop scheduled in one pass is not held up, and one IMS
/// fought for, whose schedule is often long, gets a search to match. The cap
/// stays below one descent of a loop of 10^4 operations, which the search
/// then leaves alone.
constexpr uint64_t kSearchWorkPerStep = 64;
constexpr uint64_t kLargeLoopSearchWork = 96000000;

/// Work units of the search for the least lifetimes (ModuloLifetimeSearch.h)
/// on the loops it takes, a few milliseconds.
constexpr uint64_t kLifetimeSearchWork = 2000000;

static bool isSmallLoop(const Problem &problem) {
  return problem.size() + problem.dependences.size() <= kSmallLoopSize;
}

/// Packings of the recurrences tried at MII and MII + 1 (each seed of
/// `RecurrencePacker::pack` orders the recurrences or their rotations
/// differently, tried in this order), and the packing's search steps per
/// scheduling step of the budget.
constexpr uint64_t kPackingSeeds[] = {0,
                                      1,
                                      RecurrencePacker::kLeastSlackSeed,
                                      RecurrencePacker::kSqueakyWheelSeed,
                                      2,
                                      3,
                                      4};
constexpr uint64_t kPackingStepsPerStep = 16;
/// How far above MII the tries at MII and MII + 1 (more tie-breaks, the
/// packings for a schedule at all) also run where the others fail.
constexpr uint64_t kNearMissRange = 3;
/// The slack try picks each operation in a pass over all of them: on loops
/// up to this size it takes milliseconds.
constexpr unsigned kSlackMaxOperations = 4000;

/// The II after `ii` to try: one by one near the bound, then faster. Steps
/// are never finer than 1/512 of II: on a loop of thousands of steps per
/// iteration, each try costs a pass over every operation, and a throughput
/// 0.2 % apart is not worth one.
static uint64_t nextII(uint64_t ii, uint64_t mii) {
  uint64_t step = std::max<uint64_t>(1, ii / 512);
  if (ii >= mii + 16)
    step = std::max(step, (ii - mii) / 8);
  return ii + step;
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleIterativeModulo(Problem &problem,
                                            const SchedulerOptions &options) {
  InstanceAnalysis analysis(problem);
  return scheduleIterativeModulo(problem, options, analysis);
}

/// The first II from `mii` up to `maxII` the recurrences allow (above
/// `mii` when the bound was low), with the heights at it.
static llvm::Expected<uint64_t>
findFirstRecurrenceII(const Problem &problem,
                      const std::vector<unsigned> &order, uint64_t mii,
                      uint64_t maxII, std::vector<int64_t> &height) {
  uint64_t ii = mii;
  if (computeModuloHeights(problem, ii, order, height))
    return ii;
  uint64_t low = ii + 1, high = maxII;
  std::vector<int64_t> scratch;
  if (!computeModuloHeights(problem, high, order, scratch))
    return llvm::createStringError("the recurrences allow no II up to " +
                                   std::to_string(maxII));
  while (low < high) {
    uint64_t mid = low + (high - low) / 2;
    if (computeModuloHeights(problem, mid, order, scratch))
      high = mid;
    else
      low = mid + 1;
  }
  computeModuloHeights(problem, low, order, height);
  return low;
}

/// The attempts at one II, cheapest first: most loops that miss MII miss
/// it by one, so MII and MII + 1 get more of them.
static llvm::SmallVector<Attempt, 24> getAttempts(uint64_t ii, uint64_t mii,
                                                  uint64_t base) {
  llvm::SmallVector<Attempt, 24> attempts = {
      {0, base}, {1, base}, {0, base, /*recurrencesFirst=*/true}};
  // Most loops that miss MII miss it by one: both IIs get more tries.
  if (ii <= mii + 1)
    for (uint64_t seed = 2; seed < 10; ++seed)
      attempts.push_back({seed, (seed < 4 ? 2 : 4) * base, seed % 2 == 1});
  // The slack-guided tries go last: they pay off where a recurrence binds.
  if (ii <= mii + 1)
    for (uint64_t seed = 0; seed < 4; ++seed)
      attempts.push_back({seed, 8 * base, seed % 2 == 1, /*bySlack=*/true});
  else
    attempts.push_back({0, 8 * base, false, /*bySlack=*/true});
  // A loop bound by long recurrences may miss MII by a few: up to
  // kNearMissRange above it the further tie-breaks follow, after the tries
  // that schedule most loops there.
  if (ii > mii + 1 && ii <= mii + kNearMissRange) {
    for (uint64_t seed = 2; seed < 10; ++seed)
      attempts.push_back({seed, (seed < 4 ? 2 : 4) * base, seed % 2 == 1});
    for (uint64_t seed = 1; seed < 4; ++seed)
      attempts.push_back({seed, 8 * base, seed % 2 == 1, /*bySlack=*/true});
  }
  return attempts;
}

/// Writes the schedule found at `ii` into the view and checks it.
static llvm::Expected<ScheduleOutcome>
writeModuloSchedule(Problem &problem, const std::vector<int64_t> &found,
                    uint64_t foundII, uint64_t mii) {
  if (llvm::Error error = writeStartTimes(problem, found))
    return error;
  if (foundII > static_cast<uint64_t>(kMaxStep))
    return llvm::createStringError("the II found, " + std::to_string(foundII) +
                                   ", exceeds the largest II " +
                                   std::to_string(kMaxStep));

  for (unsigned i = 0, n = problem.size(); i < n; ++i)
    problem.operations[i].startTimeInCycle.reset();
  problem.initiationInterval = static_cast<unsigned>(foundII);
  if (std::optional<Violation> violation = verifySolution(problem))
    return llvm::createStringError(
        "internal error: the modulo schedule at II = " +
        std::to_string(foundII) +
        " breaks a constraint: " + violation->message);
  ScheduleOutcome outcome;
  outcome.status =
      "II " + std::to_string(foundII) + ", MII " + std::to_string(mii);
  return outcome;
}

namespace {
/// A schedule found and its II.
struct FoundSchedule {
  std::vector<int64_t> start;
  uint64_t ii = 0;
};

/// The search over the IIs from the first the recurrences allow: the tries
/// at each II, the acceptance of a schedule they find (compaction, the
/// register limit), the caller's deadline and the steps spent so far.
class ModuloIISearch {
public:
  ModuloIISearch(Problem &problem, const SchedulerOptions &options,
                 const Loop &loop, const std::vector<unsigned> &order,
                 uint64_t mii, uint64_t maxII, std::vector<int64_t> serial,
                 int64_t serialII, std::vector<int64_t> height)
      : problem(problem), options(options), loop(loop), order(order), mii(mii),
        maxII(maxII), serial(std::move(serial)), serialII(serialII),
        height(std::move(height)),
        base(std::max<uint64_t>(1, loop.size) *
             static_cast<uint64_t>(options.budgetFactor)),
        lastTried(mii) {}

  /// The first schedule found from `mii` up, shortened at its II.
  llvm::Expected<FoundSchedule> run();

private:
  /// Compacts `time`, found at `ii`; false when its values need more
  /// registers than the limit (the fewest seen are kept for the error).
  bool accept(std::vector<int64_t> &time, uint64_t ii);
  /// Whether `time`'s values fit in the register limit, if any.
  bool fitsRegisters(const std::vector<int64_t> &time, uint64_t ii);
  /// Past a caller's deadline (an exact scheduler's seed, its fallback) the
  /// search hurries to some schedule: one try per II, and II climbs in
  /// doubling steps towards the serial schedule's, which always succeeds.
  bool pastDeadline() const {
    return options.deadline &&
           std::chrono::steady_clock::now() >= *options.deadline;
  }
  /// The II after `ii`; the steps may pass the largest II allowed, which is
  /// tried last.
  uint64_t advance(uint64_t ii);
  /// A schedule at `ii` from the attempts, or near MII from the
  /// recurrences packed into the table first.
  std::optional<std::vector<int64_t>> tryII(uint64_t ii,
                                            IterativeScheduler &scheduler);
  /// Shorter schedules than `found` at its II: runs under deadlines, then
  /// the repair search.
  void shorten(uint64_t ii, IterativeScheduler &scheduler,
               std::vector<int64_t> &found);
  /// Why no schedule was found.
  llvm::Error describeFailure() const;

  Problem &problem;
  const SchedulerOptions &options;
  const Loop &loop;
  const std::vector<unsigned> &order;
  uint64_t mii, maxII;
  std::vector<int64_t> serial;
  int64_t serialII;
  std::vector<int64_t> height;
  uint64_t base;
  std::optional<uint64_t> fewestRegisters;
  uint64_t fewestRegistersII = 0;
  std::optional<RecurrencePacker> packer;
  /// The packed rows of the schedule found, if it came from a packing.
  std::optional<std::vector<int64_t>> packedRows;
  // Scheduling steps of every run so far.
  uint64_t stepsSpent = 0;
  uint64_t lastTried;
  uint64_t hurriedStep = 1;
};
} // namespace

bool ModuloIISearch::accept(std::vector<int64_t> &time, uint64_t ii) {
  int64_t earliest = time.empty() ? 0 : *llvm::min_element(time);
  // Moving every operation by the same amount keeps all conflicts apart.
  for (int64_t &t : time)
    t -= earliest;
  compactModuloSchedule(problem, ii, time);
  // The compaction moves operations one at a time; with the rows it leaves,
  // the stages of whole chains may still come down together.
  if (restageModuloSchedule(problem, ii, time))
    compactModuloSchedule(problem, ii, time);
  return fitsRegisters(time, ii);
}

bool ModuloIISearch::fitsRegisters(const std::vector<int64_t> &time,
                                   uint64_t ii) {
  if (!options.maxRegisters)
    return true;
  std::vector<uint64_t> start(time.begin(), time.end());
  std::optional<std::vector<uint64_t>> lifetimes =
      computeLifetimes(problem, start, ii);
  if (!lifetimes)
    return false;
  uint64_t registers =
      computeRegisterPressure(problem, start, *lifetimes, ii).maxLive;
  if (!fewestRegisters || registers < *fewestRegisters) {
    fewestRegisters = registers;
    fewestRegistersII = ii;
  }
  return registers <= *options.maxRegisters;
}

uint64_t ModuloIISearch::advance(uint64_t ii) {
  if (ii == maxII)
    return maxII + 1;
  uint64_t next = nextII(ii, mii);
  if (pastDeadline()) {
    next = std::max(next, ii + hurriedStep);
    hurriedStep *= 2;
  }
  return std::min(next, maxII);
}

std::optional<std::vector<int64_t>>
ModuloIISearch::tryII(uint64_t ii, IterativeScheduler &scheduler) {
  std::optional<std::vector<int64_t>> found;
  llvm::SmallVector<Attempt, 24> attempts = getAttempts(ii, mii, base);
  for (const Attempt &attempt : attempts) {
    if (&attempt != &attempts.front() && pastDeadline())
      break;
    found = scheduler.run(attempt);
    stepsSpent += scheduler.getStepsUsed();
    if (found && accept(*found, ii))
      break;
    found.reset();
  }
  // Near MII the recurrences are packed into the table first and the rest
  // scheduled around them: where the tries above fail, for a schedule at
  // all, up to MII + 3 (a loop bound by long recurrences misses MII by a
  // few IIs, its patterns nearly as rigid there as at MII); at MII and
  // MII + 1 where they succeed more than a stage (II) past the longest path,
  // for a shorter one (their rows may break every recurrence's pattern a
  // little, and a broken pattern costs stages). Another packing is tried
  // while the rest did not fit around the one before.
  if (ii > mii + (found ? 1 : kNearMissRange) || pastDeadline())
    return found;
  int64_t shortest = std::numeric_limits<int64_t>::max();
  if (found) {
    shortest = getScheduleLength<int64_t>(problem, *found);
    if (height.empty() ||
        shortest <= *llvm::max_element(height) + static_cast<int64_t>(ii))
      return found;
  }
  if (!packer)
    packer.emplace(problem, loop.demands, loop.limits, order,
                   loop.recurrenceBound, loop.critical);
  // Each packing fixes its recurrences' rows differently and so the delays
  // their inputs wait for them: every one is tried and the shortest schedule
  // kept, its rows held again in the runs under deadlines.
  for (uint64_t seed : kPackingSeeds) {
    if (!packer->hasRecurrences() || pastDeadline())
      break;
    std::optional<std::vector<int64_t>> rows = packer->pack(
        ii, seed, kPackingStepsPerStep * base, [&] { return pastDeadline(); });
    // Other rotations rarely help the packing by weight from the earliest
    // starts at `ii` where it found no room.
    if (!rows && seed == 2)
      break;
    if (!rows)
      continue;
    // The rows alone allow the staged starts; where the try by height ends
    // later, a try by slack from those starts keeps the free operations
    // near them (by height, the held rows may push whole chains a stage
    // later each).
    std::vector<int64_t> staged;
    bool stagedOk =
        graph::computeStagedStarts(problem, ii, order, *rows, staged).feasible;
    Attempt byHeight{seed, 8 * base};
    Attempt bySlack{seed, 8 * base, false, /*bySlack=*/true};
    bySlack.earliest = &staged;
    for (Attempt *attempt : {&byHeight, &bySlack}) {
      if (attempt == &bySlack &&
          (!stagedOk ||
           shortest <= getScheduleLength<int64_t>(problem, staged)))
        break;
      attempt->rows = &*rows;
      std::optional<std::vector<int64_t>> time = scheduler.run(*attempt);
      stepsSpent += scheduler.getStepsUsed();
      if (!time || !accept(*time, ii))
        continue;
      int64_t length = getScheduleLength<int64_t>(problem, *time);
      if (length < shortest) {
        shortest = length;
        found = std::move(time);
        packedRows = *rows;
      }
    }
  }
  if (found || pastDeadline() || ii > mii + 1 ||
      loop.size > kSlackMaxOperations)
    return found;
  // Last, the slack windows: where a long recurrence binds, the tries above
  // spend its slack on the operations placed first, and the cycle fails to
  // close far along it.
  std::vector<int64_t> earliest;
  graph::computeLongestPaths(problem, ii, order, /*ignoreDistances=*/false,
                             earliest);
  found = scheduleModuloBySlack(problem, loop.demands, loop.limits, ii,
                                earliest, height, base);
  if (found && !accept(*found, ii))
    found.reset();
  return found;
}

void ModuloIISearch::shorten(uint64_t ii, IterativeScheduler &scheduler,
                             std::vector<int64_t> &found) {
  bool small = isSmallLoop(problem);
  uint64_t perRun =
      kDeadlineRunStepsPerTwoOperations * loop.size / 2 + kRunSteps;
  uint64_t deadlineSteps =
      small ? kSmallLoopDeadlineSteps
            : std::max(kDeadlineSteps,
                       std::min(stepsSpent, kDeadlineRuns * perRun));
  auto acceptAt = [&](std::vector<int64_t> &time, uint64_t at) {
    return accept(time, at);
  };
  // Past a caller's deadline the schedule found is the answer.
  if (pastDeadline())
    return;
  shortenWithDeadlines(scheduler, ii, height, /*rows=*/nullptr,
                       /*rowStarts=*/nullptr, deadlineSteps, found, acceptAt);
  // After a packing the free runs rarely find room at a shorter length;
  // with the packed rows held they do.
  std::vector<int64_t> rowStarts;
  if (packedRows && !pastDeadline() &&
      graph::computeStagedStarts(problem, ii, order, *packedRows, rowStarts)
          .feasible)
    shortenWithDeadlines(scheduler, ii, height, &*packedRows, &rowStarts,
                         kPackedDeadlineRuns * perRun, found, acceptAt);
  shortenModuloByRepair(
      problem, ii, found, small ? kSmallLoopRepairWork : 0,
      [&](std::vector<int64_t> &time) { return accept(time, ii); });
  uint64_t searchWork =
      small ? kSmallLoopSearchWork
            : std::min(kLargeLoopSearchWork, kSearchWorkPerStep * stepsSpent);
  shortenModuloBySearch(
      problem, ii, found, pastDeadline() ? 0 : searchWork,
      [&](std::vector<int64_t> &time) { return accept(time, ii); },
      [&] { return pastDeadline(); });
  std::vector<int64_t> candidate = found;
  if (searchModuloLifetimes(problem, ii, candidate, kLifetimeSearchWork) &&
      fitsRegisters(candidate, ii))
    found = std::move(candidate);
}

llvm::Error ModuloIISearch::describeFailure() const {
  if (fewestRegisters)
    return llvm::createStringError(
        "no modulo schedule found within max-registers=" +
        std::to_string(*options.maxRegisters) + " with II from " +
        std::to_string(mii) + " to " + std::to_string(lastTried) +
        "; the fewest registers found: " + std::to_string(*fewestRegisters) +
        " at II " + std::to_string(fewestRegistersII) +
        " (raise max-registers or max-ii)");
  return llvm::createStringError(
      "no modulo schedule found with II from " + std::to_string(mii) + " to " +
      std::to_string(lastTried) + " (budget " +
      std::to_string(options.budgetFactor) +
      " steps per operation; raise budget or max-ii)");
}

llvm::Expected<FoundSchedule> ModuloIISearch::run() {
  uint64_t ii = mii;
  for (bool first = true; ii <= maxII; ii = advance(ii), first = false) {
    if (ii >= static_cast<uint64_t>(serialII)) {
      std::vector<int64_t> found = serial;
      if (!accept(found, serialII))
        break;
      return FoundSchedule{std::move(found), uint64_t(serialII)};
    }
    if (!first && !computeModuloHeights(problem, ii, order, height))
      continue;
    lastTried = ii;
    IterativeScheduler scheduler(loop, ii, height, order);
    if (std::optional<std::vector<int64_t>> found = tryII(ii, scheduler)) {
      shorten(ii, scheduler, *found);
      return FoundSchedule{std::move(*found), ii};
    }
  }
  return describeFailure();
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleIterativeModulo(Problem &problem,
                                            const SchedulerOptions &options,
                                            const InstanceAnalysis &analysis) {
  Loop loop{problem};
  loop.size = problem.size();
  if (llvm::Error error = collectLoopDemands(loop))
    return error;
  std::vector<unsigned> order;
  if (llvm::Error error = sortIteration(problem, order))
    return error;

  int64_t serialII;
  std::vector<int64_t> serial = serialSchedule(problem, order, serialII);
  graph::computeRecurrenceBounds(problem, order, loop.recurrenceBound);

  // The demands passed, so no resource in use has limit 0. RecMII is
  // checked below.
  uint64_t mii = getResMII(problem).value_or(1);
  const graph::RecMIIResult &recurrence = analysis.getRecurrence();
  if (recurrence.status == graph::RecMIIResult::Status::Ok)
    mii = std::max(mii, recurrence.recMII);
  for (unsigned e : recurrence.witness)
    loop.critical.push_back(problem.dependences[e].source);

  uint64_t maxII = options.maxII ? *options.maxII : serialII;
  if (maxII < mii)
    return llvm::createStringError(
        "the largest II allowed, " + std::to_string(maxII) +
        ", is below the lower bound MII = " + std::to_string(mii));

  // The first II the recurrences allow, in case the bound was low.
  std::vector<int64_t> height;
  llvm::Expected<uint64_t> firstII =
      findFirstRecurrenceII(problem, order, mii, maxII, height);
  if (!firstII)
    return firstII.takeError();
  ModuloIISearch search(problem, options, loop, order, *firstII, maxII,
                        std::move(serial), serialII, std::move(height));
  llvm::Expected<FoundSchedule> found = search.run();
  if (!found)
    return found.takeError();
  return writeModuloSchedule(problem, found->start, found->ii, *firstII);
}
