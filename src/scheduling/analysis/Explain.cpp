//===- Explain.cpp - Why a schedule has its II and latency ----------------===//

#include "ssp/Scheduling/Explain.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"

#include <algorithm>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::graph;

/// The resource whose ceil(units / limit) is `ii`; of several the busiest
/// (at an II of 1 every resource in use qualifies), then the first.
static void findBindingResource(const Problem &problem, uint64_t ii,
                                Explanation &result) {
  std::vector<uint64_t> units(problem.resources.size(), 0);
  for (const Operation &operation : problem.operations)
    for (unsigned r : operation.resources)
      if (r < units.size())
        ++units[r];
  for (unsigned r = 0, e = units.size(); r < e; ++r) {
    std::optional<unsigned> limit = problem.resources[r].limit;
    if (!limit || *limit == 0 || units[r] == 0 ||
        (units[r] + *limit - 1) / *limit != ii)
      continue;
    if (result.resource != kNone &&
        units[r] * result.limit <= result.users * *limit)
      continue;
    result.iiBound = Explanation::IIBound::ResMII;
    result.resource = r;
    result.users = units[r];
    result.limit = *limit;
  }
}

static void explainRecurrence(const Problem &problem,
                              llvm::ArrayRef<unsigned> witness,
                              llvm::ArrayRef<AssumedDependence> assumed,
                              Explanation &result) {
  result.iiBound = Explanation::IIBound::RecMII;
  result.cycleEdges = orderCycle(problem, witness);
  for (unsigned e : result.cycleEdges) {
    const Dependence &edge = problem.dependences[e];
    result.cycle.push_back(edge.source);
    result.cycleLatency += problem.getLatency(edge.source);
    result.cycleDistance += edge.distance;
    auto it = llvm::partition_point(
        assumed, [&](const AssumedDependence &a) { return a.dependence < e; });
    if (it != assumed.end() && it->dependence == e)
      result.assumedOnCycle.push_back(it - assumed.begin());
  }
}

namespace {
/// The operations that take each limited resource in each slot (modulo II,
/// or the step itself without an II), one entry per unit; built on first
/// use, since most chains wait for no resource.
class SlotTable {
public:
  SlotTable(const Problem &problem, uint64_t ii) : problem(problem), ii(ii) {}

  /// A resource of `operation` that is full at `step` without it, or kNone.
  unsigned findFull(unsigned operation, uint64_t step) {
    build();
    const Operation &op = problem.operations[operation];
    for (unsigned r : op.resources) {
      std::optional<unsigned> limit = problem.resources[r].limit;
      if (!limit)
        continue;
      // The units taken there, less the operation's own if it is there.
      uint64_t own = llvm::count(op.resources, r);
      uint64_t others = 0;
      if (auto it = holders.find({r, slotOf(step)}); it != holders.end())
        others = it->second.size() -
                 (slotOf(*op.startTime) == slotOf(step) ? own : 0);
      if (others + own > *limit)
        return r;
    }
    return kNone;
  }

  /// The other operations that take `resource` at `step`, once each.
  std::vector<unsigned> getHolders(unsigned operation, unsigned resource,
                                   uint64_t step) {
    // An operation's units are listed together (see `build`).
    std::vector<unsigned> result;
    if (auto it = holders.find({resource, slotOf(step)}); it != holders.end())
      for (unsigned v : it->second)
        if (v != operation && (result.empty() || result.back() != v))
          result.push_back(v);
    return result;
  }

  uint64_t slotOf(uint64_t step) const { return ii ? step % ii : step; }

private:
  void build() {
    if (built)
      return;
    built = true;
    for (unsigned v = 0, n = problem.size(); v < n; ++v)
      for (unsigned r : problem.operations[v].resources)
        if (problem.resources[r].limit)
          holders[{r, slotOf(*problem.operations[v].startTime)}].push_back(v);
  }

  const Problem &problem;
  uint64_t ii;
  bool built = false;
  llvm::DenseMap<std::pair<unsigned, uint64_t>, llvm::SmallVector<unsigned, 2>>
      holders;
};

/// The in-edges that bound an operation's start: one without slack (one
/// within the iteration first), and the one whose value is ready last.
struct StartBound {
  unsigned tight = kNone;
  unsigned latest = kNone;
  int64_t ready = 0;
};

/// Walks back from the operation that finishes last to step 0 under a
/// given start time per operation, one link of the chain per wait.
class LatencyWalk {
public:
  LatencyWalk(const Problem &problem, llvm::ArrayRef<uint64_t> start,
              uint64_t ii, bool ignoreDistances, bool resources, bool registers)
      : problem(problem), start(start), ii(ii),
        ignoreDistances(ignoreDistances), resources(resources),
        registers(registers),
        chaining(problem.kind && isChaining(*problem.kind)),
        slots(problem, ii) {}

  void run(Explanation &result);

private:
  int64_t end(unsigned v) const {
    return int64_t(start[v]) + problem.getLatency(v);
  }
  /// Of the operations that finish last, the one that starts last: the
  /// chain then accounts for the most.
  unsigned findLast() const;

  // Edges that count, with their weight latency - distance * II.
  int64_t weight(const Dependence &edge) const {
    return graph::edgeWeight(problem.getLatency(edge.source),
                             ignoreDistances ? 0 : edge.distance, ii);
  }
  bool counts(const Dependence &edge) const {
    return edge.source != edge.target &&
           (ignoreDistances || ii != 0 || edge.distance == 0);
  }
  int64_t distanceOf(const Dependence &edge) const {
    return ignoreDistances ? 0 : int64_t(edge.distance) * int64_t(ii);
  }

  /// Moves one link back; false once the walk has reached its start.
  bool step();
  StartBound findStartBound(int64_t t) const;
  /// Moves to the source of `e`, whose value `current` reads at `at`.
  void follow(unsigned e, int64_t at);
  /// The steps below `t` the resources refuse, from the latest down; the
  /// first step from which `current` could have started on them.
  int64_t addResourceWaits(int64_t t, int64_t earliest);
  /// The wait from the latest ready input to `free`: the scheduler's
  /// choice (or the register limit's), and in a chaining model the cycle
  /// it could not chain into.
  void addStartWait(int64_t free, const StartBound &bound);

  const Problem &problem;
  llvm::ArrayRef<uint64_t> start;
  uint64_t ii;
  bool ignoreDistances, resources, registers, chaining;
  SlotTable slots;
  std::vector<LatencyLink> links;
  std::vector<unsigned> path;
  unsigned current = 0;
  // The chain's axis is `current`'s iteration shifted back by `shift` steps.
  int64_t shift = 0;
};
} // namespace

unsigned LatencyWalk::findLast() const {
  unsigned last = 0;
  for (unsigned v = 1, n = problem.size(); v < n; ++v)
    if (end(v) > end(last) || (end(v) == end(last) && start[v] > start[last]))
      last = v;
  return last;
}

void LatencyWalk::run(Explanation &result) {
  unsigned last = findLast();
  result.pathLength = uint64_t(end(last));
  current = last;
  LatencyLink runs;
  runs.kind = LatencyLink::Kind::Runs;
  runs.operation = last;
  runs.begin = int64_t(start[last]);
  runs.end = end(last);
  links.push_back(std::move(runs));
  // Each step moves to a predecessor whose start on the axis is earlier by
  // its latency; at one point of the axis, zero-latency dependences keep or
  // raise the start in its own iteration (strictly across a distance), so
  // the walk ends. The guard only bounds a walk on times no solution has.
  uint64_t steps = uint64_t(problem.size() + 1) * (result.pathLength + 2);
  for (uint64_t guard = 0; guard < steps; ++guard)
    if (!step())
      break;
  std::reverse(links.begin(), links.end());
  std::reverse(path.begin(), path.end());
  result.links = std::move(links);
  result.path = std::move(path);
}

bool LatencyWalk::step() {
  path.push_back(current);
  int64_t t = int64_t(start[current]);
  if (t - shift <= 0)
    return false;
  StartBound bound = findStartBound(t);
  if (bound.tight != kNone) {
    follow(bound.tight, t);
    return true;
  }
  int64_t free = resources ? addResourceWaits(t, bound.ready) : t;
  if (free - shift <= 0)
    return false;
  bool atStart = bound.latest == kNone || bound.ready <= shift;
  if (free > std::max(bound.ready, shift) || atStart)
    addStartWait(free, bound);
  if (atStart)
    return false;
  follow(bound.latest, bound.ready);
  return true;
}

StartBound LatencyWalk::findStartBound(int64_t t) const {
  StartBound bound;
  for (unsigned e : problem.getInEdges(current)) {
    const Dependence &edge = problem.dependences[e];
    if (!counts(edge))
      continue;
    int64_t ready = int64_t(start[edge.source]) + weight(edge);
    if (ready == t && (bound.tight == kNone ||
                       (problem.dependences[bound.tight].distance != 0 &&
                        edge.distance == 0)))
      bound.tight = e;
    if (ready > bound.ready ||
        (ready == bound.ready && bound.latest != kNone &&
         problem.dependences[bound.latest].distance != 0 &&
         edge.distance == 0)) {
      bound.ready = ready;
      bound.latest = e;
    }
  }
  return bound;
}

void LatencyWalk::follow(unsigned e, int64_t at) {
  const Dependence &edge = problem.dependences[e];
  LatencyLink link;
  link.kind = LatencyLink::Kind::Dependence;
  link.operation = current;
  link.dependence = e;
  link.end = at - shift;
  link.shift = shift;
  shift += distanceOf(edge);
  link.begin = int64_t(start[edge.source]) - shift;
  links.push_back(std::move(link));
  current = edge.source;
}

int64_t LatencyWalk::addResourceWaits(int64_t t, int64_t earliest) {
  int64_t free = t;
  while (free > earliest && free - shift > 0) {
    unsigned full = slots.findFull(current, uint64_t(free - 1));
    if (full == kNone)
      break;
    LatencyLink link;
    link.kind = LatencyLink::Kind::Resource;
    link.operation = current;
    link.resource = full;
    link.begin = free - 1 - shift;
    link.end = free - shift;
    link.shift = shift;
    link.slot = slots.slotOf(uint64_t(free - 1));
    link.holders = slots.getHolders(current, full, uint64_t(free - 1));
    links.push_back(std::move(link));
    --free;
  }
  return free;
}

void LatencyWalk::addStartWait(int64_t free, const StartBound &bound) {
  int64_t floor = std::max(bound.ready, shift);
  // In a chaining model, starting in the step the value is ready in means
  // chaining after its source within that cycle.
  bool chained = chaining && bound.latest != kNone && bound.ready > shift;
  LatencyLink link;
  link.kind =
      registers ? LatencyLink::Kind::Registers : LatencyLink::Kind::Start;
  link.operation = current;
  link.begin = floor + (chained ? 1 : 0) - shift;
  link.end = free - shift;
  link.shift = shift;
  if (link.begin < link.end)
    links.push_back(std::move(link));
  if (chained) {
    LatencyLink unchained;
    unchained.kind = LatencyLink::Kind::Chaining;
    unchained.operation = current;
    unchained.dependence = bound.latest;
    unchained.begin = floor - shift;
    unchained.end = floor + 1 - shift;
    unchained.shift = shift;
    links.push_back(std::move(unchained));
  }
}

/// Fills the chain of `result` (see `Explanation::links`) under `start`.
/// `ii` is 0 when distances do not count (acyclic models, or the critical
/// path bound, which follows forward edges only); `resources` says whether
/// limited resources constrain these times.
static void explainLatency(const Problem &problem,
                           llvm::ArrayRef<uint64_t> start, uint64_t ii,
                           bool ignoreDistances, bool resources,
                           std::optional<unsigned> maxRegisters,
                           Explanation &result) {
  LatencyWalk(problem, start, ii, ignoreDistances, resources,
              maxRegisters.has_value())
      .run(result);
}

/// Under a register limit, the IIs below the solution's that no schedule
/// can meet it at: at II k, MaxLive is at least the mean number of live
/// values per slot, ceil(sum of the lifetimes / k), and each value lives at
/// least from its ready step to each read along the longest chain of
/// dependences within the iteration to its reader (plus distance * k). The
/// chains are longest paths from each producer, so this is left out above
/// a few thousand operations.
static void explainRegisterLimit(const Problem &problem, unsigned limit,
                                 Explanation &result) {
  constexpr size_t kMaxOperations = 2000;
  constexpr unsigned kMaxIIs = 4096;
  size_t n = problem.size();
  unsigned ii = *result.ii;
  if (n > kMaxOperations || ii - result.mii > kMaxIIs)
    return;
  std::vector<unsigned> order;
  if (!topologicalOrder(problem, /*ignoreDistances=*/false, order))
    return;
  std::vector<unsigned> position(n);
  for (auto [i, v] : llvm::enumerate(order))
    position[v] = i;
  // Per value and reader: the least steps from the value's ready step to
  // the read, less distance * k (the part that grows with k).
  struct Read {
    int64_t fixed;
    unsigned distance;
  };
  std::vector<std::vector<Read>> reads(n);
  std::vector<int64_t> longest(n);
  constexpr int64_t kUnreached = INT64_MIN;
  for (unsigned v = 0; v < n; ++v) {
    bool producesValue = llvm::any_of(problem.getOutEdges(v), [&](unsigned e) {
      return !problem.dependences[e].isAuxiliary;
    });
    if (!producesValue)
      continue;
    std::fill(longest.begin(), longest.end(), kUnreached);
    longest[v] = 0;
    for (size_t i = position[v]; i < n; ++i) {
      unsigned u = order[i];
      if (longest[u] == kUnreached)
        continue;
      for (unsigned e : problem.getOutEdges(u)) {
        const Dependence &edge = problem.dependences[e];
        if (edge.distance == 0)
          longest[edge.target] =
              std::max(longest[edge.target],
                       longest[u] + int64_t(problem.getLatency(u)));
      }
    }
    for (unsigned e : problem.getOutEdges(v)) {
      const Dependence &edge = problem.dependences[e];
      if (edge.isAuxiliary || longest[edge.target] == kUnreached)
        continue;
      reads[v].push_back(
          {longest[edge.target] - problem.getLatency(v), edge.distance});
    }
  }
  auto needed = [&](unsigned k) {
    uint64_t sum = 0;
    for (unsigned v = 0; v < n; ++v) {
      int64_t lifetime = 0;
      for (const Read &read : reads[v])
        lifetime = std::max(lifetime, read.fixed + int64_t(read.distance) * k);
      sum += uint64_t(lifetime);
    }
    return (sum + k - 1) / k;
  };
  for (unsigned k = ii - 1; k >= std::max(1u, result.mii); --k) {
    uint64_t atK = needed(k);
    if (atK <= limit)
      break;
    if (k == ii - 1)
      result.registersNeededBelow = atK;
    result.registersRuleOutFrom = k;
  }
}

Explanation orvane::ssp::sched::explainSchedule(
    const Problem &problem, const Bounds &bounds,
    const RecordedOutcome &outcome, llvm::ArrayRef<AssumedDependence> assumed) {
  Explanation result;
  result.maxRegisters = outcome.maxRegisters;
  bool cyclic = problem.kind && isCyclic(*problem.kind);
  if (cyclic) {
    result.iiFromSolution = problem.initiationInterval.has_value();
    result.ii = result.iiFromSolution ? problem.initiationInterval : bounds.mii;
  }
  if (result.ii && *result.ii == 1) {
    // Only a resource used by as many operations as it has units is worth
    // naming: it would be full at any II.
    findBindingResource(problem, 1, result);
    if (result.resource != kNone && result.users != result.limit)
      result.resource = kNone;
    result.iiBound = Explanation::IIBound::Smallest;
  } else if (result.ii && bounds.mii) {
    uint64_t ii = *result.ii;
    if (ii > *bounds.mii) {
      result.iiBound = Explanation::IIBound::AboveMII;
      result.mii = *bounds.mii;
      result.proven = outcome.isProvenOptimal(ii);
      if (outcome.maxRegisters)
        explainRegisterLimit(problem, *outcome.maxRegisters, result);
    } else if (ii == *bounds.mii) {
      // A recurrence first: more units do not lower it.
      if (bounds.recMII == ii && !bounds.recurrence.empty())
        explainRecurrence(problem, bounds.recurrence, assumed, result);
      else if (hasResources(*problem.kind))
        findBindingResource(problem, ii, result);
    }
  }

  // The solution's latency chain when every operation has a start time (and
  // a cyclic model its II), else the one of the critical path bound.
  bool ignore = ignoresDistances(problem);
  if (problem.size() == 0)
    return result;
  result.pathFromSolution =
      (!cyclic ||
       (problem.initiationInterval && *problem.initiationInterval > 0)) &&
      llvm::all_of(problem.operations, [](const Operation &operation) {
        return operation.startTime.has_value();
      });
  std::vector<uint64_t> start;
  if (result.pathFromSolution) {
    start.reserve(problem.size());
    for (const Operation &operation : problem.operations)
      start.push_back(*operation.startTime);
    explainLatency(problem, start, cyclic ? *problem.initiationInterval : 0,
                   ignore, hasResources(*problem.kind), outcome.maxRegisters,
                   result);
    return result;
  }
  std::vector<unsigned> order;
  if (!topologicalOrder(problem, ignore, order))
    return result;
  computeEarliestStarts(problem, order, ignore, start);
  explainLatency(problem, start, 0, ignore, /*resources=*/false, std::nullopt,
                 result);
  return result;
}

/// "1 use of 2 units".
static std::string describeUses(uint64_t users, uint64_t limit) {
  return std::to_string(users) + (users == 1 ? " use of " : " uses of ") +
         std::to_string(limit) + (limit == 1 ? " unit" : " units");
}

std::string
orvane::ssp::sched::describeII(const Problem &problem,
                               const Explanation &explanation,
                               llvm::ArrayRef<AssumedDependence> assumed) {
  if (!explanation.ii || explanation.iiBound == Explanation::IIBound::None)
    return "";
  std::string text = (explanation.iiFromSolution ? "II " : "MII ") +
                     std::to_string(*explanation.ii) + ": ";
  switch (explanation.iiBound) {
  case Explanation::IIBound::None:
    break;
  case Explanation::IIBound::ResMII: {
    const Resource &resource = problem.resources[explanation.resource];
    text += "resource @" + resource.name.str() + ", " +
            describeUses(explanation.users, explanation.limit);
    break;
  }
  case Explanation::IIBound::RecMII: {
    text += "recurrence " + describeCycle(problem, explanation.cycleEdges) +
            " (latency " + std::to_string(explanation.cycleLatency) +
            ", distance " + std::to_string(explanation.cycleDistance) + ")";
    auto where = [&](const AssumedDependence &dependence) {
      return dependence.location.empty() ? ""
                                         : " (" + dependence.location + ")";
    };
    if (explanation.assumedOnCycle.size() == 1) {
      const AssumedDependence &dependence =
          assumed[explanation.assumedOnCycle.front()];
      text += ", through a dependence assumed because " + dependence.reason +
              where(dependence);
    } else if (!explanation.assumedOnCycle.empty()) {
      text += ", through assumed dependences:";
      for (auto [i, index] : llvm::enumerate(explanation.assumedOnCycle)) {
        const AssumedDependence &dependence = assumed[index];
        const Dependence &edge = problem.dependences[dependence.dependence];
        text += (i ? "; " : " ") + problem.describeOperation(edge.source) +
                " -> " + problem.describeOperation(edge.target) + " because " +
                dependence.reason + where(dependence);
      }
    }
    break;
  }
  case Explanation::IIBound::AboveMII: {
    text += "above MII " + std::to_string(explanation.mii);
    if (!explanation.maxRegisters) {
      text += explanation.proven
                  ? ", and an exact scheduler proved no smaller II exists"
                  : "; no smaller II was proven impossible";
      break;
    }
    std::string limit =
        "max-registers=" + std::to_string(*explanation.maxRegisters);
    // The limit is the cause only where it rules out every II from MII.
    bool cause = explanation.registersRuleOutFrom &&
                 *explanation.registersRuleOutFrom <= explanation.mii;
    text += (cause ? " because of " : " under ") + limit;
    if (explanation.registersRuleOutFrom)
      text += ": every schedule at II " +
              std::to_string(*explanation.registersRuleOutFrom) +
              (*explanation.registersRuleOutFrom + 1 < *explanation.ii
                   ? " to " + std::to_string(*explanation.ii - 1)
                   : std::string()) +
              " needs more registers (" +
              std::to_string(explanation.registersNeededBelow) + " at II " +
              std::to_string(*explanation.ii - 1) + ")";
    if (explanation.proven)
      text += "; an exact scheduler proved no smaller II under " + limit;
    else if (!explanation.registersRuleOutFrom)
      text += "; no smaller II was proven impossible under " + limit;
    else if (*explanation.registersRuleOutFrom > explanation.mii)
      text +=
          "; II " + std::to_string(explanation.mii) +
          (*explanation.registersRuleOutFrom - 1 > explanation.mii
               ? " to " + std::to_string(*explanation.registersRuleOutFrom - 1)
               : std::string()) +
          " not proven impossible under " + limit;
    break;
  }
  case Explanation::IIBound::Smallest:
    text += "the smallest II; nothing binds";
    if (explanation.resource != kNone)
      text +=
          " (@" + problem.resources[explanation.resource].name.str() +
          " is full: " + describeUses(explanation.users, explanation.limit) +
          ")";
    break;
  }
  return text;
}

/// "@a, @b, @c" for at most three names, "@a, @b, @c and 4 more" beyond.
static std::string describeNames(const Problem &problem,
                                 llvm::ArrayRef<unsigned> operations) {
  constexpr size_t kShown = 3;
  std::string text;
  for (size_t i = 0; i < operations.size() && i < kShown; ++i)
    text += (i ? ", " : "") + problem.describeOperation(operations[i]);
  if (operations.size() > kShown)
    text += " and " + std::to_string(operations.size() - kShown) + " more";
  return text;
}

std::string orvane::ssp::sched::describeLink(const Problem &problem,
                                             const Explanation &explanation,
                                             const LatencyLink &link) {
  std::string op = problem.describeOperation(link.operation);
  switch (link.kind) {
  case LatencyLink::Kind::Dependence: {
    const Dependence &edge = problem.dependences[link.dependence];
    return problem.describeOperation(edge.source) + " -> " + op + " (latency " +
           std::to_string(problem.getLatency(edge.source)) + ", distance " +
           std::to_string(edge.distance) + ")";
  }
  case LatencyLink::Kind::Resource:
    return op + " waits at step " + std::to_string(link.begin) + " for @" +
           problem.resources[link.resource].name.str() + " (" +
           (explanation.ii ? "slot " + std::to_string(link.slot) + ", " : "") +
           "taken by " + describeNames(problem, link.holders) + ")";
  case LatencyLink::Kind::Registers:
    return op + " held from step " + std::to_string(link.begin) + " to " +
           std::to_string(link.end) + " by max-registers=" +
           std::to_string(explanation.maxRegisters.value_or(0));
  case LatencyLink::Kind::Start:
    return op + " free from step " + std::to_string(link.begin) + " to " +
           std::to_string(link.end) + " (the scheduler's choice)";
  case LatencyLink::Kind::Chaining:
    return op + " not chained after " +
           problem.describeOperation(
               problem.dependences[link.dependence].source) +
           " in step " + std::to_string(link.begin) +
           " (the cycle time, or the scheduler's choice)";
  case LatencyLink::Kind::Runs:
    return op + " runs to step " + std::to_string(link.end);
  }
  llvm_unreachable("every link kind is described");
}

std::string
orvane::ssp::sched::describeLatency(const Problem &problem,
                                    const Explanation &explanation) {
  if (explanation.path.empty())
    return "";
  // One phrase per operation: where it starts and, before that, what held
  // it back other than the dependence into it.
  // A long chain: its first and last few operations only.
  constexpr size_t kHead = 4, kTail = 3;
  size_t count = explanation.path.size();
  bool cut = count > kHead + kTail + 1;
  llvm::ArrayRef<LatencyLink> links = explanation.links;
  std::vector<std::string> phrases;
  size_t l = 0;
  for (auto [index, pathOperation] : llvm::enumerate(explanation.path)) {
    // A plain copy: the lambda below captures it.
    unsigned operation = pathOperation;
    auto ownLink = [&] {
      return l < links.size() && links[l].operation == operation &&
             links[l].kind != LatencyLink::Kind::Runs;
    };
    if (cut && index >= kHead && index + kTail < count) {
      while (ownLink())
        ++l;
      phrases.emplace_back();
      continue;
    }
    int64_t at = 0;
    unsigned distance = 0;
    // What held the operation back, in the order of the steps.
    std::vector<std::string> waits;
    const LatencyLink *resourceWait = nullptr;
    std::vector<unsigned> holders;
    auto endResourceWait = [&] {
      if (!resourceWait)
        return;
      waits.push_back("waits from " + std::to_string(resourceWait->begin) +
                      " for @" +
                      problem.resources[resourceWait->resource].name.str() +
                      ", taken by " + describeNames(problem, holders));
      resourceWait = nullptr;
      holders.clear();
    };
    for (; ownLink(); ++l) {
      const LatencyLink &link = links[l];
      at = link.end;
      if (link.kind != LatencyLink::Kind::Resource ||
          (resourceWait && resourceWait->resource != link.resource))
        endResourceWait();
      switch (link.kind) {
      case LatencyLink::Kind::Dependence:
        distance = problem.dependences[link.dependence].distance;
        break;
      case LatencyLink::Kind::Resource:
        if (!resourceWait)
          resourceWait = &link;
        for (unsigned v : link.holders)
          if (!llvm::is_contained(holders, v))
            holders.push_back(v);
        break;
      case LatencyLink::Kind::Registers:
        waits.push_back("held from " + std::to_string(link.begin) +
                        " by max-registers=" +
                        std::to_string(explanation.maxRegisters.value_or(0)));
        break;
      case LatencyLink::Kind::Start:
        waits.push_back("free from " + std::to_string(link.begin) +
                        ", the scheduler's choice");
        break;
      case LatencyLink::Kind::Chaining:
        waits.push_back("not chained after " +
                        problem.describeOperation(
                            problem.dependences[link.dependence].source) +
                        " in step " + std::to_string(link.begin));
        break;
      case LatencyLink::Kind::Runs:
        break;
      }
    }
    endResourceWait();
    // The first operation starts where the link out of it begins.
    if (l < links.size() && (links[l].kind == LatencyLink::Kind::Runs ||
                             links[l].kind == LatencyLink::Kind::Dependence))
      at = links[l].begin;
    std::string phrase =
        (distance ? "(distance " + std::to_string(distance) + ") "
                  : std::string()) +
        problem.describeOperation(operation) + " at " + std::to_string(at);
    if (!waits.empty())
      phrase += " (" + llvm::join(waits, "; ") + ")";
    phrases.push_back(std::move(phrase));
  }
  std::string text =
      (explanation.pathFromSolution ? "latency " : "critical path ") +
      std::to_string(explanation.pathLength) + ": ";
  for (size_t i = 0; i < phrases.size(); ++i) {
    if (cut && i == kHead) {
      text += " -> ... (" + std::to_string(phrases.size() - kHead - kTail) +
              " more)";
      i = phrases.size() - kTail - 1;
      continue;
    }
    text += (i ? " -> " : "") + phrases[i];
  }
  return text + ", done at " + std::to_string(explanation.pathLength);
}

std::optional<std::string>
orvane::ssp::sched::checkLatencyChain(const Problem &problem,
                                      const Explanation &explanation) {
  if (!explanation.pathFromSolution)
    return std::nullopt;
  llvm::ArrayRef<LatencyLink> links = explanation.links;
  if (links.empty())
    return problem.size() ? std::optional<std::string>("no links")
                          : std::nullopt;
  bool cyclic = problem.kind && isCyclic(*problem.kind);
  int64_t ii = cyclic ? int64_t(problem.initiationInterval.value_or(0)) : 0;
  auto start = [&](unsigned v) {
    return int64_t(*problem.operations[v].startTime);
  };
  auto end = [&](unsigned v) { return start(v) + problem.getLatency(v); };
  int64_t latency = 0;
  for (unsigned v = 0, n = problem.size(); v < n; ++v)
    latency = std::max(latency, end(v));
  auto fail = [&](size_t i, const std::string &what) {
    return "link " + std::to_string(i) + " (" +
           describeLink(problem, explanation, links[i]) + "): " + what;
  };
  if (links.front().begin > 0)
    return fail(0, "the chain begins after step 0");
  if (links.back().kind != LatencyLink::Kind::Runs ||
      links.back().end != latency || int64_t(explanation.pathLength) != latency)
    return fail(links.size() - 1, "the chain does not end at the latency " +
                                      std::to_string(latency));
  // Backwards from the last operation; `shift` maps the chain's axis to the
  // start times of the current operation's iteration.
  unsigned current = links.back().operation;
  int64_t shift = 0;
  std::vector<unsigned> path = {current};
  for (size_t i = links.size(); i-- > 0;) {
    const LatencyLink &link = links[i];
    if (i + 1 < links.size() && link.end != links[i + 1].begin)
      return fail(i, "a gap before the next link");
    if (link.operation != current || link.shift != shift)
      return fail(i, "not about the operation the chain has reached");
    // A dependence on a zero-latency operation, and the run of one, cover
    // no step.
    bool mayBeEmpty = link.kind == LatencyLink::Kind::Dependence ||
                      link.kind == LatencyLink::Kind::Runs;
    if (link.begin > link.end || (!mayBeEmpty && link.begin == link.end))
      return fail(i, "covers no step");
    if (link.kind == LatencyLink::Kind::Runs) {
      if (i + 1 != links.size() || link.begin + shift != start(current) ||
          link.end + shift != end(current))
        return fail(i, "not the run of the last operation");
      continue;
    }
    if (link.end + shift > start(current))
      return fail(i, "ends after the operation starts");
    switch (link.kind) {
    case LatencyLink::Kind::Dependence: {
      if (link.dependence >= problem.dependences.size())
        return fail(i, "no such dependence");
      const Dependence &edge = problem.dependences[link.dependence];
      int64_t distance = int64_t(edge.distance) * ii;
      if (edge.target != current ||
          end(edge.source) - distance != link.end + shift)
        return fail(i, "the dependence is not tight");
      shift += distance;
      if (link.begin + shift != start(edge.source))
        return fail(i, "does not begin at the source's start");
      current = edge.source;
      path.push_back(current);
      break;
    }
    case LatencyLink::Kind::Resource: {
      if (link.resource >= problem.resources.size() ||
          !problem.resources[link.resource].limit)
        return fail(i, "no limited resource");
      int64_t step = link.begin + shift;
      if (step < 0 || link.end != link.begin + 1 ||
          uint64_t(ii ? step % ii : step) != link.slot)
        return fail(i, "not one step at its slot");
      const Operation &op = problem.operations[current];
      uint64_t units = llvm::count(op.resources, link.resource);
      for (unsigned v = 0, n = problem.size(); v < n; ++v)
        if (v != current &&
            (ii ? start(v) % ii == step % ii : start(v) == step))
          units += llvm::count(problem.operations[v].resources, link.resource);
      if (units <= *problem.resources[link.resource].limit)
        return fail(i, "the resource is not full at that slot");
      break;
    }
    case LatencyLink::Kind::Chaining: {
      if (!problem.kind || !isChaining(*problem.kind) ||
          link.end != link.begin + 1 ||
          link.dependence >= problem.dependences.size())
        return fail(i, "not one step of a chaining model");
      const Dependence &edge = problem.dependences[link.dependence];
      if (edge.target != current ||
          end(edge.source) - int64_t(edge.distance) * ii != link.begin + shift)
        return fail(i, "its source's value is not ready in that step");
      [[fallthrough]];
    }
    case LatencyLink::Kind::Registers:
    case LatencyLink::Kind::Start:
      for (unsigned e : problem.getInEdges(current)) {
        const Dependence &edge = problem.dependences[e];
        if (edge.source == current)
          continue;
        if (end(edge.source) - int64_t(edge.distance) * ii > link.begin + shift)
          return fail(i, "a dependence is not met from its first step");
      }
      if (link.kind == LatencyLink::Kind::Registers &&
          !explanation.maxRegisters)
        return fail(i, "no register limit");
      break;
    case LatencyLink::Kind::Runs:
      break;
    }
  }
  std::reverse(path.begin(), path.end());
  if (path != explanation.path)
    return std::string("the path is not the chain's operations");
  return std::nullopt;
}
