//===- SATModulo.cpp - Exact modulo scheduling on a SAT solver ------------===//
//
// Optimal II, then the shortest schedule at it, as propositional formulas
// (after Fiege and Zipf, ACM TRETS 16(3), 2023).
//
// Each operation v in a formula has a window [lo, hi] of start steps and the
// order encoding y[v][t] <=> t_v <= t for t in [lo, hi - 1], chained by
// y[v][t] -> y[v][t + 1]. A dependence u -> v of weight w = lat(u) -
// dist * II becomes y[v][t] -> y[u][t - w]: one binary clause per step of
// v's window. An operation on a limited resource gets one literal per slot
// it can occupy (t mod II, or t itself without II), implied by
// y[v][t] & !y[v][t - 1]; a sequential counter bounds every slot's units by
// the limit. Resources whose users never exceed the limit are left out.
//
// Only the operations with a binding demand need variables. The others are
// projected out exactly: a search from each limited operation u along the
// dependences, through operations without a demand and stopping at the
// limited ones, gives constraints t_v - t_u >= the longest such path, less
// those a chain of two others implies. Any path between limited operations
// splits at the limited ones on it into such segments, and the windows of
// the others follow from the limited ones' (both are longest paths over
// the whole graph), so a model's limited start times extend to the rest:
// each takes the longest path to it from the fixed ones and its own
// earliest step, the least solution of difference constraints that have
// one. Where the paths outnumber what they replace (operations without a
// demand that join many limited ones), the formula keeps every operation.
//
// The II goes up from MII. Each candidate is decided by a reduced formula:
// the operations of the dependence graph's components that hold limited
// operations, each component alone (edges between components dropped), its
// windows relative to an anchor fixed within [0, II): the longest paths to
// and from the anchor bound every member. Since a schedule turned by any
// number of steps keeps its slots apart, the component with the most
// limited operations keeps its anchor at 0. Operations that take one unit of
// one resource and lie on no cycle stay out, too. Unsatisfiable proves that
// no schedule exists at this II. A model extends to the whole loop: the
// components, in topological order, are shifted (by multiples of II when
// they hold limited operations, so their slots stay) until every edge into
// them holds, and each single-unit operation left out takes a free slot;
// one exists since II >= ResMII leaves at least as many free units as these
// operations need. The schedule then takes the least stages for its rows.
//
// At that II, the whole loop gets windows [ASAP, H - tail] for a horizon H
// below the length of the schedule at hand (the heuristic's or the
// constructed one) and a few steps above the lower bound. One solver per
// horizon probes lengths under assumptions that every operation ends in
// time: the lower bound first, then the middle between the largest length
// refuted and the shortest found; the horizon grows when all the lengths it
// holds are refuted. The resource-constrained model is the same formula
// without II.
//
// Both formulas start with the users of the resources whose slots are at
// least 90 % full at the II; the others' users are projected out like
// operations without a demand, which relaxes the loop: what it refutes
// stays refuted. A model of an II is completed as above, a component left
// out of the formula taking the first shift at which its units fit; one of
// a length by the least start times of the rest when they overload no
// slot, else by placing them one by one, earliest deadline first, in free
// slots, and a schedule within the probed length answers the probe.
// Otherwise the users in overloaded slots (for a length: those placed too
// late, if any) join the formula, which is rebuilt; each round adds users,
// so the rounds end. A length formula rebuilt so starts its search from
// the last model, which mostly needs only the joined users moved.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/CanonicalOrder.h"
#include "ssp/Scheduling/SolverAdapters.h"

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/ExactSchedulers.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Models.h"

#include "HeuristicSeed.h"
#include "ILPFormulation.h"
#include "SATEncoding.h"
#include "ssp/Scheduling/ResourceDemands.h"
#include "ssp/Scheduling/StartTimes.h"

#include "llvm/Support/FormatVariadic.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <queue>

using namespace orvane::ssp::sched;
using solver::Deadline;
using solver::Literal;
using solver::SatSolver;

namespace {

/// Above this many clauses and variables (estimated before encoding) a
/// formula is not built: CaDiCaL holds 160 to 240 bytes per unit of the
/// estimate (the clauses, their watches, the counters' variables), so this
/// keeps a solve below about 2 GiB. Where the heuristic has a schedule the
/// run keeps it, else it fails with the size.
constexpr uint64_t kMaxFormulaSize = 8'000'000;

/// Steps the search for constraints that chains of others imply may take.
constexpr uint64_t kMaxPruneWork = 50'000'000;

/// Seconds a solve stops early per clause and variable of its formula.
constexpr double kTerminatorLagPerUnit = 1e-7;

/// The loop as the formulas see it.
struct Loop {
  const Problem &problem;
  bool modulo = false;
  std::vector<int64_t> latency;
  /// Demands on the resources that bind (whose users need more units than
  /// the limit), per operation.
  std::vector<DemandList> demands;
  std::vector<unsigned> limit;
  std::vector<uint64_t> totalUnits;
  bool anyBinding = false;

  size_t size() const { return latency.size(); }
  int64_t weight(const Dependence &edge, unsigned ii) const {
    return graph::edgeWeight(latency[edge.source], modulo ? edge.distance : 0,
                             ii);
  }
  int64_t length(const std::vector<int64_t> &start) const {
    return getScheduleLength<int64_t, int64_t>(start, latency);
  }
};

enum class Answer { Satisfiable, Unsatisfiable, Unknown };

/// t_target - t_source >= weight.
struct Constraint {
  unsigned source, target;
  int64_t weight;
};

/// One formula over the start steps of a set of operations, at one II (0
/// for none).
class Formula {
public:
  Formula(const Loop &loop, unsigned ii, std::optional<Deadline> deadline)
      : loop(loop), ii(ii), deadline(deadline), lo(loop.size(), 0),
        hi(loop.size(), -1), base(loop.size(), 0) {}

  /// Takes part with window [first, last] (first <= last).
  void addOperation(unsigned v, int64_t first, int64_t last) {
    members.push_back(v);
    lo[v] = first;
    hi[v] = last;
  }
  bool contains(unsigned v) const { return hi[v] >= lo[v]; }

  /// An upper estimate of the clauses and variables the encoding needs,
  /// with `edges` the constraints it will hold.
  uint64_t estimateSize(llvm::ArrayRef<Constraint> edges) const {
    uint64_t size = 0;
    for (unsigned v : members) {
      uint64_t width = hi[v] - lo[v] + 1;
      size += 2 * width;
      uint64_t units = 0;
      for (const Demand &demand : loop.demands[v])
        units += demand.units * uint64_t(loop.limit[demand.resource]);
      if (units)
        size += width +
                (ii ? std::min<uint64_t>(width, ii) : width) * (1 + 2 * units);
    }
    for (const Constraint &edge : edges)
      size += hi[edge.target] - lo[edge.target] + 1;
    return size;
  }

  /// Encodes the windows, `edges` and the resource limits. False when the
  /// deadline passed first.
  bool encode(llvm::ArrayRef<Constraint> edges) {
    trueLiteral = sat.getTrue();
    for (unsigned v : members) {
      base[v] = sat.getNumVariables() + 1;
      for (int64_t t = lo[v]; t < hi[v]; ++t)
        sat.newVariable();
      for (int64_t t = lo[v]; t + 1 < hi[v]; ++t)
        emit({-atMost(v, t), atMost(v, t + 1)});
      if (timedOut())
        return false;
    }
    for (const Constraint &edge : edges) {
      for (int64_t t = lo[edge.target]; t <= hi[edge.target]; ++t)
        emit({-atMost(edge.target, t), atMost(edge.source, t - edge.weight)});
      if (timedOut())
        return false;
    }
    return encodeResources();
  }

  /// t_v <= bound from now on.
  /// The assumptions that every operation ends by `length`, given the least
  /// time from its start to the end.
  std::vector<Literal> assumeLength(int64_t length,
                                    const std::vector<int64_t> &tail) const {
    std::vector<Literal> assumptions;
    for (unsigned v : members)
      if (length - tail[v] < hi[v])
        assumptions.push_back(atMost(v, length - tail[v]));
    return assumptions;
  }

  Answer solve(llvm::ArrayRef<Literal> assumptions = {}) {
    // CaDiCaL looks at its terminator less often the larger the formula
    // (seldom while it eliminates variables): a solve stops earlier by
    // about 0.1 s per million clauses and variables.
    std::optional<Deadline> solveDeadline = deadline;
    if (deadline)
      *solveDeadline -= std::chrono::duration_cast<Deadline::duration>(
          std::chrono::duration<double>(
              kTerminatorLagPerUnit *
              double(sat.getNumClauses() + uint64_t(sat.getNumVariables()))));
    switch (sat.solve(assumptions, solveDeadline)) {
    case SatSolver::Result::Satisfiable:
      return Answer::Satisfiable;
    case SatSolver::Result::Unsatisfiable:
      return Answer::Unsatisfiable;
    case SatSolver::Result::Unknown:
      return Answer::Unknown;
    }
    return Answer::Unknown;
  }

  /// The start step of `v` in the last model.
  int64_t readStart(unsigned v) const {
    for (int64_t t = lo[v]; t < hi[v]; ++t)
      if (sat.isTrue(atMost(v, t)))
        return t;
    return hi[v];
  }

  llvm::ArrayRef<unsigned> getMembers() const { return members; }

  /// The search tries the start times `start` first.
  void preferStarts(const std::vector<int64_t> &start) {
    for (unsigned v : members)
      for (int64_t t = lo[v]; t < hi[v]; ++t)
        sat.setPhase(t >= start[v] ? atMost(v, t) : -atMost(v, t));
  }

  /// At the deadline: the formula is freed in the background, so that the
  /// run returns now.
  void abandon() { sat.releaseInBackground(); }

private:
  /// y[v][t], or a constant outside the window.
  Literal atMost(unsigned v, int64_t t) const {
    if (t < lo[v])
      return -trueLiteral;
    if (t >= hi[v])
      return trueLiteral;
    return Literal(base[v] + (t - lo[v]));
  }

  /// Adds a clause without its false constants; a true one satisfies it.
  void emit(std::initializer_list<Literal> literals) {
    llvm::SmallVector<Literal, 4> kept;
    for (Literal literal : literals) {
      if (literal == trueLiteral)
        return;
      if (literal != -trueLiteral)
        kept.push_back(literal);
    }
    if (kept.empty())
      kept.push_back(-trueLiteral);
    sat.addClause(kept);
  }

  bool timedOut() const {
    return deadline && std::chrono::steady_clock::now() >= *deadline;
  }

  bool encodeResources() {
    // The slot literals of each resource's users, per slot (t mod II, or t).
    // Keyed by slot: without an II the slots are steps, which may lie far
    // from 0 (and below it, relative to an anchor).
    std::vector<std::map<int64_t, std::vector<Literal>>> users(
        loop.limit.size());
    auto slotOf = [&](int64_t t) -> int64_t {
      return ii ? ((t % int64_t(ii)) + ii) % ii : t;
    };
    for (unsigned v : members) {
      if (loop.demands[v].empty())
        continue;
      int64_t width = hi[v] - lo[v] + 1;
      int64_t slots = ii ? std::min<int64_t>(width, ii) : width;
      Literal first = sat.getNumVariables() + 1;
      for (int64_t s = 0; s < slots; ++s)
        sat.newVariable();
      for (int64_t t = lo[v]; t <= hi[v]; ++t) {
        Literal slot = first + Literal((t - lo[v]) % slots);
        emit({-atMost(v, t), atMost(v, t - 1), slot});
      }
      for (int64_t s = 0; s < slots; ++s) {
        int64_t at = slotOf(lo[v] + s);
        for (const Demand &demand : loop.demands[v]) {
          std::vector<Literal> &slot = users[demand.resource][at];
          slot.insert(slot.end(), demand.units, first + Literal(s));
        }
      }
      if (timedOut())
        return false;
    }
    for (unsigned r = 0; r < users.size(); ++r)
      for (const auto &[at, slot] : users[r]) {
        sat.addAtMost(slot, loop.limit[r]);
        if (timedOut())
          return false;
      }
    return true;
  }

  const Loop &loop;
  unsigned ii;
  std::optional<Deadline> deadline;
  SatSolver sat;
  Literal trueLiteral = 0;
  std::vector<unsigned> members;
  std::vector<int64_t> lo, hi;
  std::vector<int> base;
};

/// What a decision at one II found.
struct Decision {
  Answer answer = Answer::Unknown;
  std::vector<int64_t> start;
};

/// The components of the dependence graph and what the reduced formulas
/// need of them.
struct Components {
  unsigned count = 0;
  std::vector<unsigned> of, members, offset;

  llvm::ArrayRef<unsigned> get(unsigned c) const {
    return llvm::ArrayRef(members).slice(offset[c], offset[c + 1] - offset[c]);
  }
};

class SatScheduler {
public:
  SatScheduler(const Loop &loop, std::optional<Deadline> deadline)
      : loop(loop), problem(loop.problem), deadline(deadline) {}

  llvm::Error prepare() {
    components.count = graph::computeComponents(problem, components.of);
    if (!graph::topologicalOrder(problem, !loop.modulo, order))
      return llvm::createStringError(
          "the dependences of distance 0 form a cycle");
    graph::groupByComponent(order, components.of, components.count,
                            components.members, components.offset);
    return llvm::Error::success();
  }

  /// Decides whether a modulo schedule exists at `ii` (>= MII) and, if so,
  /// builds one.
  llvm::Expected<Decision> decideII(unsigned ii);

  /// Shortens `start` at `ii` (0: no II). Returns whether its length is
  /// proven optimal, and the best lower bound on it.
  llvm::Expected<std::pair<bool, int64_t>>
  minimizeLength(unsigned ii, std::vector<int64_t> &start);

  /// The critical path at `ii`, the steps the busiest resource needs, and
  /// the length at which every resource's users fit their slots, up to
  /// `upper`, the length of a schedule at `ii`.
  int64_t lengthLowerBound(unsigned ii, int64_t upper) const;

  llvm::ArrayRef<unsigned> getOrder() const { return order; }

  bool timeLimitReached = false;
  /// The formulas hold only the operations with binding demands, the others
  /// projected out (see `project`), wherever that makes them smaller.
  bool useProjection = true;
  /// Why the length was not searched (too large a formula), if it was not.
  std::string lengthNotSearched;

private:
  bool isSimple(unsigned v) const {
    return loop.demands[v].size() == 1 && loop.demands[v][0].units == 1;
  }
  llvm::Error checkSize(const Formula &formula,
                        llvm::ArrayRef<Constraint> edges) const;
  /// Appends to `out` what the dependences `inScope` accepts require of the
  /// operations `kept` marks once the others are projected out: for each of
  /// `users` (the kept ones in scope), the longest path at `ii` to each kept
  /// operation over paths whose inner operations are not kept. False on a
  /// cycle of positive weight.
  bool project(unsigned ii, llvm::ArrayRef<unsigned> users,
               const std::vector<char> &kept,
               llvm::function_ref<bool(const Dependence &)> inScope,
               std::vector<Constraint> &out) const;
  /// Moves the operations `free` (from their lower bounds in `start`) to
  /// the least start times the dependences `inScope` accepts allow around
  /// the `fixed` ones.
  void place(unsigned ii, const std::vector<char> &fixed,
             llvm::ArrayRef<unsigned> free,
             llvm::function_ref<bool(const Dependence &)> inScope,
             std::vector<int64_t> &start) const;
  /// Completes the start times `kept` marks, a model of the length formula
  /// at `probe`, with the operations `free`: true with a schedule of at
  /// most `probe` steps in `start`, else false with the users left out
  /// that overload a slot marked in `kept`, for the next formula.
  bool completeAround(unsigned ii, std::vector<char> &kept,
                      llvm::ArrayRef<unsigned> free,
                      const std::vector<int64_t> &earliest, int64_t probe,
                      std::vector<int64_t> &start) const;
  /// The units each slot of a resource holds with the operations `kept`
  /// marks at `start` (into `used`), and the operations `free` whose units
  /// would overload a slot at their start in `start`.
  std::vector<unsigned>
  findOverloading(unsigned ii, const std::vector<char> &kept,
                  llvm::ArrayRef<unsigned> free,
                  const std::vector<int64_t> &start,
                  std::vector<std::vector<uint64_t>> &used) const;
  /// Marks in `kept` the users the length formula needs next: those placed
  /// too late (`late`), or else the `overloaded` ones with less than II
  /// steps of slack before their `latest` start, or else all of them.
  void joinNeededUsers(unsigned ii, std::vector<char> &kept,
                       llvm::ArrayRef<unsigned> late,
                       llvm::ArrayRef<unsigned> overloaded,
                       const graph::PathSearch &latest,
                       const std::vector<int64_t> &start) const;
  /// Of the components `limitedComponents` of more than one operation, the
  /// one with the most operations `kept` marks; kNone when there is none.
  unsigned pickFixedComponent(llvm::ArrayRef<unsigned> limitedComponents,
                              const std::vector<char> &kept) const;
  /// Ends a round of `decideII` on the schedule `start` its formula gave:
  /// done, with the least stages for its rows, where no slot is
  /// overloaded; else the users left out there join `kept`.
  llvm::Expected<Decision> settleRound(unsigned ii, std::vector<int64_t> start,
                                       std::vector<char> &kept,
                                       Decision decision) const;
  /// One round of `decideII` with the users `kept` marks in the formula;
  /// satisfiable without start times when users have joined it.
  llvm::Expected<Decision>
  decideRelaxed(unsigned ii, llvm::ArrayRef<unsigned> limitedComponents,
                std::vector<char> &kept, const std::vector<int64_t> &fromAnchor,
                const std::vector<int64_t> &toAnchor,
                llvm::function_ref<bool()> stopped);
  /// The whole loop from the formula's start times `relative` of the
  /// `included` components; the others keep their `shapes` (the paths from
  /// their anchors).
  std::vector<int64_t> extend(unsigned ii, const std::vector<char> &included,
                              const std::vector<int64_t> &relative,
                              const std::vector<int64_t> &shapes) const;

  const Loop &loop;
  const Problem &problem;
  std::optional<Deadline> deadline;
  Components components;
  std::vector<unsigned> order;
};

} // namespace

llvm::Error SatScheduler::checkSize(const Formula &formula,
                                    llvm::ArrayRef<Constraint> edges) const {
  uint64_t size = formula.estimateSize(edges);
  if (size <= kMaxFormulaSize)
    return llvm::Error::success();
  return llvm::createStringError(llvm::formatv(
      "the start-time windows need about {0} clauses and variables, more "
      "than the SAT scheduler's limit of {1}",
      size, kMaxFormulaSize));
}

bool SatScheduler::project(unsigned ii, llvm::ArrayRef<unsigned> users,
                           const std::vector<char> &kept,
                           llvm::function_ref<bool(const Dependence &)> inScope,
                           std::vector<Constraint> &out) const {
  graph::PathSearch search(problem, ii, !loop.modulo);
  size_t first = out.size();
  for (unsigned u : users) {
    search.clear();
    search.start(u, 0);
    if (!search.run([&](const Dependence &edge) {
          return (edge.source == u || !kept[edge.source]) && inScope(edge);
        }))
      return false;
    for (unsigned v : search.getReached())
      if (kept[v] && v != u)
        out.push_back({u, v, search.getLabel(v)});
  }
  // A constraint that a chain of two others implies goes: the search
  // stopped at the users, so these chains are all there is to drop. Only
  // constraints still there serve as a chain, so whatever goes stays
  // implied by what is left.
  llvm::MutableArrayRef<Constraint> found =
      llvm::MutableArrayRef(out).drop_front(first);
  llvm::sort(found, [](const Constraint &a, const Constraint &b) {
    return std::tie(a.source, a.target) < std::tie(b.source, b.target);
  });
  std::vector<unsigned> from(problem.size() + 1, 0);
  for (const Constraint &c : found)
    ++from[c.source + 1];
  for (size_t v = 0; v < problem.size(); ++v)
    from[v + 1] += from[v];
  std::vector<char> dropped(found.size(), 0);
  std::vector<int64_t> direct(problem.size(), graph::PathSearch::kUnreached);
  uint64_t work = 0;
  for (unsigned u : users) {
    for (unsigned i = from[u]; i < from[u + 1]; ++i)
      direct[found[i].target] = found[i].weight;
    for (unsigned i = from[u]; i < from[u + 1] && work < kMaxPruneWork; ++i) {
      if (dropped[i])
        continue;
      unsigned x = found[i].target;
      for (unsigned j = from[x]; j < from[x + 1]; ++j, ++work) {
        unsigned v = found[j].target;
        if (dropped[j] || v == u ||
            direct[v] == graph::PathSearch::kUnreached ||
            direct[v] > found[i].weight + found[j].weight)
          continue;
        // The direct constraint u -> v, if still there, is implied.
        auto it = std::lower_bound(
            found.begin() + from[u], found.begin() + from[u + 1], v,
            [](const Constraint &c, unsigned t) { return c.target < t; });
        if (it != found.begin() + from[u + 1] && it->target == v &&
            &*it != &found[i])
          dropped[it - found.begin()] = 1;
      }
    }
    for (unsigned i = from[u]; i < from[u + 1]; ++i)
      direct[found[i].target] = graph::PathSearch::kUnreached;
  }
  size_t keptCount = first;
  for (size_t i = 0; i < found.size(); ++i)
    if (!dropped[i])
      out[keptCount++] = found[i];
  out.resize(keptCount);
  return true;
}

void SatScheduler::place(unsigned ii, const std::vector<char> &fixed,
                         llvm::ArrayRef<unsigned> free,
                         llvm::function_ref<bool(const Dependence &)> inScope,
                         std::vector<int64_t> &start) const {
  graph::PathSearch search(problem, ii, !loop.modulo);
  for (unsigned v : free) {
    search.start(v, start[v]);
    for (unsigned e : problem.getInEdges(v)) {
      unsigned u = problem.dependences[e].source;
      if (fixed[u] && search.getLabel(u) == graph::PathSearch::kUnreached)
        search.start(u, start[u]);
    }
  }
  // The projection is exact, so this never has to raise a fixed one.
  search.run([&](const Dependence &edge) {
    return !fixed[edge.target] && inScope(edge);
  });
  for (unsigned v : free)
    start[v] = search.getLabel(v);
}

llvm::Expected<Decision> SatScheduler::decideII(unsigned ii) {
  std::vector<int64_t> toAnchor(problem.size(), 0),
      fromAnchor(problem.size(), 0);
  // The paths of a component of thousands of operations take a while: the
  // deadline is looked at between them.
  auto stopped = [&] {
    if (!deadline || std::chrono::steady_clock::now() < *deadline)
      return false;
    timeLimitReached = true;
    return true;
  };
  // Each component's paths from its anchor (the shape it keeps when the
  // formula leaves it out), and for those with limited operations the
  // paths to it: their windows relative to the anchor.
  std::vector<unsigned> limitedComponents;
  for (unsigned c = 0; c < components.count; ++c) {
    llvm::ArrayRef<unsigned> nodes = components.get(c);
    bool limited = llvm::any_of(
        nodes, [&](unsigned v) { return !loop.demands[v].empty(); });
    if (limited)
      limitedComponents.push_back(c);
    if (nodes.size() == 1)
      continue;
    if (stopped())
      return Decision{};
    unsigned anchor = nodes.front();
    if (!graph::computeComponentPaths(problem, ii, components.of, anchor,
                                      /*backward=*/false, fromAnchor) &&
        limited)
      return Decision{Answer::Unsatisfiable, {}};
    if (!limited)
      continue;
    if (stopped())
      return Decision{};
    if (!graph::computeComponentPaths(problem, ii, components.of, anchor,
                                      /*backward=*/true, toAnchor))
      return Decision{Answer::Unsatisfiable, {}};
  }
  // The formula holds the users of the resources whose slots are at least
  // 90 % full at this II (and every operation that takes more than one
  // unit and lies on no cycle); the others' users join it where the
  // schedules it gives overload their slots.
  std::vector<char> kept(problem.size(), 0);
  for (unsigned c : limitedComponents) {
    llvm::ArrayRef<unsigned> nodes = components.get(c);
    for (unsigned v : nodes)
      for (const Demand &demand : loop.demands[v])
        kept[v] |= !useProjection || (nodes.size() == 1 && !isSimple(v)) ||
                   10 * loop.totalUnits[demand.resource] >=
                       9 * uint64_t(loop.limit[demand.resource]) * ii;
  }
  // Each round adds users, so the rounds end.
  for (;;) {
    if (stopped())
      return Decision{};
    llvm::Expected<Decision> decision = decideRelaxed(
        ii, limitedComponents, kept, fromAnchor, toAnchor, stopped);
    if (!decision || decision->answer != Answer::Satisfiable ||
        !decision->start.empty())
      return decision;
  }
}

llvm::Expected<Decision> SatScheduler::decideRelaxed(
    unsigned ii, llvm::ArrayRef<unsigned> limitedComponents,
    std::vector<char> &kept, const std::vector<int64_t> &fromAnchor,
    const std::vector<int64_t> &toAnchor, llvm::function_ref<bool()> stopped) {
  // Turning a whole schedule by some steps keeps its reservation table
  // valid (the slots rotate), so one component may keep its anchor at 0:
  // the one with the most operations in the formula, whose choices are
  // most.
  unsigned fixedComponent = pickFixedComponent(limitedComponents, kept);
  // Each component's operations and windows; in the formula either all of
  // them with the dependences inside the component, or only its kept ones
  // with the paths between them (see `project`).
  Formula whole(loop, ii, deadline), users(loop, ii, deadline);
  std::vector<Constraint> wholeEdges, userEdges;
  std::vector<char> included(components.count, 0);
  std::vector<unsigned> free;
  bool anyLeftOut = false;
  for (unsigned c : limitedComponents) {
    llvm::ArrayRef<unsigned> nodes = components.get(c);
    std::vector<unsigned> keptNodes;
    for (unsigned v : nodes) {
      if (kept[v])
        keptNodes.push_back(v);
      else if (!loop.demands[v].empty())
        anyLeftOut = true;
    }
    if (keptNodes.empty())
      continue;
    included[c] = 1;
    if (nodes.size() == 1) {
      whole.addOperation(nodes[0], 0, ii - 1);
      users.addOperation(nodes[0], 0, ii - 1);
      continue;
    }
    if (stopped())
      return Decision{};
    int64_t lastAnchor = c == fixedComponent ? 0 : int64_t(ii) - 1;
    for (unsigned v : nodes) {
      whole.addOperation(v, fromAnchor[v], lastAnchor - toAnchor[v]);
      if (kept[v])
        users.addOperation(v, fromAnchor[v], lastAnchor - toAnchor[v]);
      else
        free.push_back(v);
    }
    for (unsigned v : nodes)
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &edge = problem.dependences[e];
        if (components.of[edge.source] == c && edge.source != v)
          wholeEdges.push_back({edge.source, v, loop.weight(edge, ii)});
      }
    if (useProjection && !project(
                             ii, keptNodes, kept,
                             [&](const Dependence &edge) {
                               return components.of[edge.source] == c &&
                                      components.of[edge.target] == c;
                             },
                             userEdges))
      return Decision{Answer::Unsatisfiable, {}};
  }
  // Without the users left out, the formula over all operations (the
  // fallback) would not relax the loop the same way: it holds them all.
  bool projected =
      useProjection && (anyLeftOut || users.estimateSize(userEdges) <=
                                          whole.estimateSize(wholeEdges));
  Formula &reduced = projected ? users : whole;
  llvm::ArrayRef<Constraint> edges = projected ? userEdges : wholeEdges;
  if (llvm::Error error = checkSize(reduced, edges))
    return error;
  Decision decision;
  if (!reduced.encode(edges)) {
    timeLimitReached = true;
    reduced.abandon();
    return decision;
  }
  decision.answer = reduced.solve();
  if (decision.answer == Answer::Unknown) {
    timeLimitReached = true;
    reduced.abandon();
  }
  if (decision.answer != Answer::Satisfiable)
    return decision;
  std::vector<int64_t> relative(problem.size(), 0);
  for (unsigned v : reduced.getMembers())
    relative[v] = reduced.readStart(v);
  if (projected) {
    // The operations projected out start as early as their component's
    // anchor and the kept operations allow.
    for (unsigned v : free)
      relative[v] = fromAnchor[v];
    place(
        ii, kept, free,
        [&](const Dependence &edge) {
          return components.of[edge.source] == components.of[edge.target];
        },
        relative);
  }
  return settleRound(ii, extend(ii, included, relative, fromAnchor), kept,
                     std::move(decision));
}

unsigned
SatScheduler::pickFixedComponent(llvm::ArrayRef<unsigned> limitedComponents,
                                 const std::vector<char> &kept) const {
  unsigned fixedComponent = kNone;
  size_t mostKept = 0;
  for (unsigned c : limitedComponents) {
    llvm::ArrayRef<unsigned> nodes = components.get(c);
    if (nodes.size() == 1)
      continue;
    size_t count = llvm::count_if(nodes, [&](unsigned v) { return kept[v]; });
    if (count > mostKept) {
      mostKept = count;
      fixedComponent = c;
    }
  }
  return fixedComponent;
}

llvm::Expected<Decision> SatScheduler::settleRound(unsigned ii,
                                                   std::vector<int64_t> start,
                                                   std::vector<char> &kept,
                                                   Decision decision) const {
  // The units each slot holds; an overloaded one lets the users left out
  // there join the formula.
  std::vector<std::vector<uint64_t>> used(loop.limit.size(),
                                          std::vector<uint64_t>(ii, 0));
  for (unsigned v = 0; v < problem.size(); ++v)
    for (const Demand &demand : loop.demands[v])
      used[demand.resource][start[v] % ii] += demand.units;
  bool joined = false, overloaded = false;
  for (unsigned v = 0; v < problem.size(); ++v)
    for (const Demand &demand : loop.demands[v])
      if (used[demand.resource][start[v] % ii] > loop.limit[demand.resource]) {
        overloaded = true;
        if (!kept[v] &&
            !(components.get(components.of[v]).size() == 1 && isSimple(v))) {
          kept[v] = 1;
          joined = true;
        }
      }
  if (!overloaded) {
    // The components went one after another, each shifted by whole IIs:
    // with every row kept, the least stages make the schedule shortest.
    std::vector<int64_t> rows(problem.size()), staged;
    for (unsigned v = 0; v < problem.size(); ++v)
      rows[v] = start[v] % ii;
    if (graph::computeStagedStarts(problem, ii, order, rows, staged).feasible)
      start = std::move(staged);
    decision.start = std::move(start);
    return decision;
  }
  if (joined)
    return decision;
  // Only the single-unit operations off the cycles overload a slot: the
  // users left out of the formula elsewhere take the units they need.
  for (unsigned v = 0; v < problem.size(); ++v)
    if (!kept[v] && !loop.demands[v].empty() &&
        !(components.get(components.of[v]).size() == 1 && isSimple(v))) {
      kept[v] = 1;
      joined = true;
    }
  if (joined)
    return decision;
  return llvm::createStringError("a single-unit operation found no free slot");
}

static int64_t ceilToMultiple(int64_t value, int64_t step) {
  int64_t q = value >= 0 ? (value + step - 1) / step : -((-value) / step);
  return q * step;
}

std::vector<int64_t>
SatScheduler::extend(unsigned ii, const std::vector<char> &included,
                     const std::vector<int64_t> &relative,
                     const std::vector<int64_t> &shapes) const {
  size_t n = problem.size();
  std::vector<int64_t> start(n, 0), shape(n, 0);
  // Units in use per resource and slot, starting with the reduced model's.
  std::vector<std::vector<uint64_t>> used(loop.limit.size(),
                                          std::vector<uint64_t>(ii, 0));
  auto slotOf = [&](int64_t t) { return size_t(((t % ii) + ii) % ii); };
  for (unsigned v = 0; v < n; ++v)
    if (included[components.of[v]])
      for (const Demand &demand : loop.demands[v])
        used[demand.resource][slotOf(relative[v])] += demand.units;

  for (unsigned c = components.count; c-- > 0;) {
    llvm::ArrayRef<unsigned> nodes = components.get(c);
    // What the edges from the components placed so far require.
    auto required = [&](unsigned v) {
      int64_t earliest = 0;
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &edge = problem.dependences[e];
        if (components.of[edge.source] != c)
          earliest =
              std::max(earliest, start[edge.source] + loop.weight(edge, ii));
      }
      return earliest;
    };
    bool fixedSlots = included[c];
    if (fixedSlots) {
      for (unsigned v : nodes)
        shape[v] = relative[v];
    } else if (nodes.size() > 1) {
      for (unsigned v : nodes)
        shape[v] = shapes[v];
    } else {
      shape[nodes[0]] = 0;
    }
    int64_t shift = INT64_MIN;
    for (unsigned v : nodes)
      shift = std::max(shift, required(v) - shape[v]);
    if (fixedSlots) {
      shift = ceilToMultiple(shift, ii);
    } else if (llvm::any_of(nodes, [&](unsigned v) {
                 return !loop.demands[v].empty();
               })) {
      // A component the formula left out takes the first of the next II
      // shifts at which its units fit beside those placed (a single-unit
      // operation off the cycles always finds one; the users the formula
      // leaves out may not, and join it then).
      std::vector<std::pair<uint64_t *, unsigned>> taken;
      auto fitsAt = [&](int64_t by) {
        // Takes the units, then gives them back.
        bool fits = true;
        taken.clear();
        for (unsigned v : nodes)
          for (const Demand &demand : loop.demands[v]) {
            if (!fits)
              break;
            uint64_t &slot = used[demand.resource][slotOf(shape[v] + by)];
            slot += demand.units;
            taken.push_back({&slot, demand.units});
            fits = slot <= loop.limit[demand.resource];
          }
        for (auto [slot, units] : taken)
          *slot -= units;
        return fits;
      };
      for (int64_t by = shift; by < shift + int64_t(ii); ++by)
        if (fitsAt(by)) {
          shift = by;
          break;
        }
      for (unsigned v : nodes)
        for (const Demand &demand : loop.demands[v])
          used[demand.resource][slotOf(shape[v] + shift)] += demand.units;
    }
    for (unsigned v : nodes)
      start[v] = shape[v] + shift;
  }
  return start;
}

int64_t SatScheduler::lengthLowerBound(unsigned ii, int64_t upper) const {
  std::vector<int64_t> earliest, tail;
  graph::computeLongestPaths(problem, ii, order, !loop.modulo, earliest);
  graph::computeTails(problem, ii, order, !loop.modulo, tail);
  ilp::ProgramInputs inputs(problem);
  int64_t lower = inputs.lengthLowerBound(earliest, tail);
  // The slots' bound takes a maximum flow through II slots per length it
  // tries: past the deadline the critical path has to do.
  bool late = deadline && std::chrono::steady_clock::now() >= *deadline;
  return lower < upper && !late
             ? inputs.slotLengthBound(ii, earliest, tail, lower, upper)
             : lower;
}

llvm::Expected<std::pair<bool, int64_t>>
SatScheduler::minimizeLength(unsigned ii, std::vector<int64_t> &start) {
  std::vector<int64_t> earliest, tail;
  graph::computeLongestPaths(problem, ii, order, !loop.modulo, earliest);
  graph::computeTails(problem, ii, order, !loop.modulo, tail);
  // The critical path at this II, the steps the busiest resource needs,
  // and the length at which the resources' users fit their slots.
  ilp::ProgramInputs inputs(problem);
  int64_t lower = inputs.lengthLowerBound(earliest, tail);
  int64_t length = loop.length(start);
  if (length <= lower)
    return std::make_pair(true, length);
  lower = inputs.slotLengthBound(ii, earliest, tail, lower, length);
  if (length <= lower)
    return std::make_pair(true, length);

  std::vector<Constraint> wholeEdges;
  for (const Dependence &edge : problem.dependences)
    if (edge.source != edge.target)
      wholeEdges.push_back({edge.source, edge.target, loop.weight(edge, ii)});
  // The formula holds the users of the resources whose slots are nearly
  // full; the users of the others join it where the schedules it gives
  // overload their slots (see `completeAround`).
  std::vector<char> kept(problem.size(), 0);
  for (unsigned v = 0; v < problem.size(); ++v)
    for (const Demand &demand : loop.demands[v])
      kept[v] |= !useProjection || ii == 0 ||
                 10 * loop.totalUnits[demand.resource] >=
                     9 * uint64_t(loop.limit[demand.resource]) * ii;
  // The optimum is mostly close to the lower bound: the windows first end
  // a few steps above it, and grow fourfold once every length they hold is
  // refuted; a formula is only rebuilt then, or when more users join it.
  // Wider first windows give every operation choices that a probe at the
  // bound never takes, and on a loop of thousands of steps a search that
  // ends in neither a model nor a refutation.
  int64_t span = 8;
  int64_t horizon = lower - 1;
  // The last model of the formula whose completion failed.
  std::vector<int64_t> lastModel;
  while (lower < length) {
    if (lower > horizon) {
      horizon = std::min(length - 1, lower + span);
      span *= 4;
    }
    std::vector<unsigned> members, free;
    for (unsigned v = 0; v < problem.size(); ++v)
      (kept[v] ? members : free).push_back(v);
    // The windows [earliest, horizon - tail] of the operations left out
    // follow from the others' and the paths between: earliest and tail are
    // longest paths over the whole loop.
    std::vector<Constraint> keptEdges;
    bool canProject = useProjection && !free.empty() &&
                      project(
                          ii, members, kept,
                          [](const Dependence &) { return true; }, keptEdges);
    Formula whole(loop, ii, deadline), limited(loop, ii, deadline);
    for (unsigned v = 0; v < problem.size(); ++v) {
      whole.addOperation(v, earliest[v], horizon - tail[v]);
      if (kept[v])
        limited.addOperation(v, earliest[v], horizon - tail[v]);
    }
    bool projected = canProject && limited.estimateSize(keptEdges) <=
                                       whole.estimateSize(wholeEdges);
    Formula &formula = projected ? limited : whole;
    llvm::ArrayRef<Constraint> edges = projected ? keptEdges : wholeEdges;
    if (llvm::Error error = checkSize(formula, edges)) {
      lengthNotSearched = llvm::toString(std::move(error));
      return std::make_pair(false, lower);
    }
    if (!formula.encode(edges)) {
      timeLimitReached = true;
      formula.abandon();
      return std::make_pair(false, lower);
    }
    // A model whose completion failed is mostly still a model with the
    // users that joined since: the search starts from it.
    if (!lastModel.empty())
      formula.preferStarts(lastModel);
    // Probe the lower bound first (often met), then bisect; what a probe
    // refutes stays learnt for the later ones.
    bool first = true;
    while (lower < length && lower <= horizon) {
      int64_t top = std::min(length - 1, horizon);
      int64_t probe = first ? lower : lower + (top - lower) / 2;
      first = false;
      switch (formula.solve(formula.assumeLength(probe, tail))) {
      case Answer::Unsatisfiable:
        lower = probe + 1;
        continue;
      case Answer::Unknown:
        timeLimitReached = true;
        formula.abandon();
        return std::make_pair(false, lower);
      case Answer::Satisfiable:
        break;
      }
      std::vector<int64_t> found = start;
      for (unsigned v : formula.getMembers())
        found[v] = formula.readStart(v);
      if (!projected)
        free.clear();
      if (!completeAround(ii, kept, free, earliest, probe, found)) {
        lastModel = std::move(found);
        break;
      }
      lastModel.clear();
      start = std::move(found);
      length = loop.length(start);
    }
  }
  return std::make_pair(true, length);
}

/// The slot of step `t` at `ii` (0: no II, every step its own slot).
static size_t slotOf(int64_t t, unsigned ii) {
  return size_t(((t % ii) + ii) % ii);
}

bool SatScheduler::completeAround(unsigned ii, std::vector<char> &kept,
                                  llvm::ArrayRef<unsigned> free,
                                  const std::vector<int64_t> &earliest,
                                  int64_t probe,
                                  std::vector<int64_t> &start) const {
  for (unsigned v : free)
    start[v] = earliest[v];
  place(ii, kept, free, [](const Dependence &) { return true; }, start);
  // The least start times are a schedule unless the users left out
  // overload some slot.
  bool lazy =
      llvm::any_of(free, [&](unsigned v) { return !loop.demands[v].empty(); });
  if (!lazy)
    return true;
  std::vector<std::vector<uint64_t>> used;
  std::vector<unsigned> overloaded =
      findOverloading(ii, kept, free, start, used);
  if (overloaded.empty())
    return true;
  // Else the operations left out go one by one, the one whose latest start
  // (from `probe` and the fixed ones) comes first among those whose
  // predecessors within an iteration are placed, each at the first step
  // its placed neighbours allow where its units fit. A schedule of at most
  // `probe` steps found so answers the probe too.
  std::vector<char> isFree(problem.size(), 0);
  for (unsigned v : free)
    isFree[v] = 1;
  graph::PathSearch latest(problem, ii, /*ignoreDistances=*/false,
                           /*backward=*/true);
  for (unsigned v = 0; v < problem.size(); ++v)
    latest.start(v, kept[v] ? -start[v] : loop.latency[v] - probe);
  latest.run([&](const Dependence &edge) { return isFree[edge.source]; });
  std::vector<int64_t> greedy = start;
  std::vector<unsigned> waiting(problem.size(), 0);
  for (const Dependence &edge : problem.dependences)
    if (edge.distance == 0 && isFree[edge.source] && isFree[edge.target])
      ++waiting[edge.target];
  using Entry = std::pair<int64_t, unsigned>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> ready;
  for (unsigned v : free)
    if (!waiting[v])
      ready.push({-latest.getLabel(v), v});
  std::vector<char> placed(kept.begin(), kept.end());
  std::vector<unsigned> late;
  while (!ready.empty()) {
    unsigned v = ready.top().second;
    int64_t due = ready.top().first;
    ready.pop();
    int64_t t = earliest[v];
    for (unsigned e : problem.getInEdges(v)) {
      const Dependence &edge = problem.dependences[e];
      if (placed[edge.source])
        t = std::max(t, greedy[edge.source] + loop.weight(edge, ii));
    }
    auto fitsAt = [&](int64_t at) {
      return llvm::all_of(loop.demands[v], [&](const Demand &demand) {
        return used[demand.resource][slotOf(at, ii)] + demand.units <=
               loop.limit[demand.resource];
      });
    };
    int64_t first = t;
    while (!fitsAt(t) && t < first + int64_t(ii))
      ++t;
    if (!fitsAt(t) || t > due) {
      if (!loop.demands[v].empty())
        late.push_back(v);
      if (!fitsAt(t))
        t = first;
    }
    for (const Demand &demand : loop.demands[v])
      used[demand.resource][slotOf(t, ii)] += demand.units;
    greedy[v] = t;
    placed[v] = 1;
    for (unsigned e : problem.getOutEdges(v)) {
      const Dependence &edge = problem.dependences[e];
      if (edge.distance == 0 && isFree[edge.target] &&
          --waiting[edge.target] == 0)
        ready.push({-latest.getLabel(edge.target), edge.target});
    }
  }
  if (late.empty() && loop.length(greedy) <= probe &&
      llvm::all_of(problem.dependences, [&](const Dependence &edge) {
        return greedy[edge.target] >=
               greedy[edge.source] + loop.weight(edge, ii);
      })) {
    start = std::move(greedy);
    return true;
  }
  joinNeededUsers(ii, kept, late, overloaded, latest, start);
  return false;
}

std::vector<unsigned>
SatScheduler::findOverloading(unsigned ii, const std::vector<char> &kept,
                              llvm::ArrayRef<unsigned> free,
                              const std::vector<int64_t> &start,
                              std::vector<std::vector<uint64_t>> &used) const {
  used.assign(loop.limit.size(), std::vector<uint64_t>(ii ? ii : 1, 0));
  for (unsigned v = 0; v < problem.size(); ++v)
    if (kept[v])
      for (const Demand &demand : loop.demands[v])
        used[demand.resource][slotOf(start[v], ii)] += demand.units;
  std::vector<unsigned> overloaded;
  std::vector<std::vector<uint64_t>> least = used;
  for (unsigned v : free)
    for (const Demand &demand : loop.demands[v])
      least[demand.resource][slotOf(start[v], ii)] += demand.units;
  for (unsigned v : free)
    if (llvm::any_of(loop.demands[v], [&](const Demand &demand) {
          return least[demand.resource][slotOf(start[v], ii)] >
                 loop.limit[demand.resource];
        }))
      overloaded.push_back(v);
  return overloaded;
}

void SatScheduler::joinNeededUsers(unsigned ii, std::vector<char> &kept,
                                   llvm::ArrayRef<unsigned> late,
                                   llvm::ArrayRef<unsigned> overloaded,
                                   const graph::PathSearch &latest,
                                   const std::vector<int64_t> &start) const {
  if (!late.empty()) {
    for (unsigned v : late)
      kept[v] = 1;
    return;
  }
  bool added = false;
  for (unsigned v : overloaded)
    if (-latest.getLabel(v) - start[v] < int64_t(ii)) {
      kept[v] = 1;
      added = true;
    }
  if (added)
    return;
  for (unsigned v : overloaded)
    kept[v] = 1;
}

/// Writes `start` (and `ii`, when cyclic) and checks it against the model.
static llvm::Error writeSchedule(Problem &problem,
                                 const std::vector<int64_t> &start,
                                 std::optional<unsigned> ii) {
  problem.clearSolution();
  if (llvm::Error error = writeStartTimes(problem, start))
    return error;
  problem.initiationInterval = ii;
  if (std::optional<Violation> violation = verifySolution(problem))
    return llvm::createStringError("the SAT scheduler's schedule is invalid: " +
                                   violation->message);
  return llvm::Error::success();
}

/// What `minimizeLength`'s result (proven, best bound) proves of the length.
static FigureProof getLengthProof(const SatScheduler &scheduler,
                                  std::pair<bool, int64_t> length) {
  FigureProof proof;
  proof.optimal = length.first;
  proof.bound = unsigned(length.second);
  if (!length.first)
    proof.unproven = scheduler.lengthNotSearched.empty()
                         ? "time limit reached"
                         : "not searched: " + scheduler.lengthNotSearched;
  return proof;
}

namespace {
/// The II a run settles on, its schedule and what is proven of the II.
struct IIChoice {
  std::vector<int64_t> start;
  unsigned ii = 0;
  /// The largest II proven infeasible, plus one.
  uint64_t bound = 0;
  bool proven = false;
  /// Why an II was not decided (too large a formula), if one was not.
  std::string notSearched;
};
} // namespace

/// Decides the IIs from `mii` up to `maxII` until one has a schedule, or
/// the heuristic's II is reached; the heuristic's schedule is the fallback
/// at the limit, and past the deadline it hurries to one.
static llvm::Expected<IIChoice>
chooseII(Problem &problem, const Loop &loop, const SchedulerOptions &options,
         std::optional<Deadline> deadline, const InstanceAnalysis &analysis,
         SeedScheduler heuristic, SatScheduler &scheduler, uint64_t mii,
         uint64_t maxII) {
  IIChoice choice;
  choice.bound = mii;
  if (!loop.anyBinding) {
    // Without limits the earliest starts at RecMII are optimal throughout.
    graph::computeLongestPaths(problem, mii, scheduler.getOrder(),
                               /*ignoreDistances=*/false, choice.start);
    choice.ii = mii;
    choice.proven = true;
    return choice;
  }
  SchedulerOptions seedOptions = options;
  seedOptions.deadline = deadline;
  auto seed = heuristicSeed(problem, seedOptions, analysis, heuristic);
  for (uint64_t candidate = mii;; ++candidate) {
    if (seed && candidate >= seed->ii) {
      choice.start = seed->start;
      choice.ii = seed->ii;
      choice.proven = candidate == seed->ii;
      return choice;
    }
    if (candidate > maxII)
      return llvm::createStringError(llvm::formatv(
          "no modulo schedule exists with II from {0} to {1}", mii, maxII));
    llvm::Expected<Decision> decision = scheduler.decideII(candidate);
    if (!decision && !seed)
      return decision.takeError();
    if (!decision) {
      // Too large to decide: the heuristic's schedule, unproven.
      choice.notSearched = llvm::toString(decision.takeError());
      choice.start = seed->start;
      choice.ii = seed->ii;
      return choice;
    }
    if (decision->answer == Answer::Unsatisfiable) {
      choice.bound = candidate + 1;
      continue;
    }
    if (decision->answer == Answer::Satisfiable) {
      choice.start = std::move(decision->start);
      choice.ii = candidate;
      choice.proven = true;
      return choice;
    }
    if (!seed)
      return llvm::createStringError(llvm::formatv(
          "no modulo schedule found within the time limit; II >= {0}",
          choice.bound));
    choice.start = seed->start;
    choice.ii = seed->ii;
    return choice;
  }
}

/// What is proven of the length of `choice`'s schedule: shortened at a
/// proven II, else the lower bound; `status` gets the phrase for the
/// outcome's status.
static llvm::Expected<FigureProof> proveLength(SatScheduler &scheduler,
                                               const Loop &loop,
                                               IIChoice &choice,
                                               std::string &status) {
  status = "not searched";
  FigureProof latency;
  if (choice.proven) {
    llvm::Expected<std::pair<bool, int64_t>> length =
        scheduler.minimizeLength(choice.ii, choice.start);
    if (!length)
      return length.takeError();
    status = length->first
                 ? std::string("optimal")
                 : llvm::formatv("feasible, bound {0}{1}", length->second,
                                 scheduler.lengthNotSearched.empty()
                                     ? ""
                                     : ", too large to search")
                       .str();
    return getLengthProof(scheduler, *length);
  }
  // A lower bound that reaches the heuristic's length proves it.
  int64_t length = loop.length(choice.start);
  latency.bound = unsigned(
      std::min<int64_t>(scheduler.lengthLowerBound(choice.ii, length), length));
  latency.optimal = latency.bound == length;
  if (latency.optimal)
    status = "optimal";
  else
    latency.unproven = "not searched, the heuristic's schedule at an II "
                       "not proven minimal";
  return latency;
}

static llvm::Expected<ScheduleOutcome>
scheduleModulo(Problem &problem, const Loop &loop,
               const SchedulerOptions &options,
               std::optional<Deadline> deadline, SeedScheduler heuristic,
               SatEncoding encoding) {
  // One RecMII for the run: the seed reads it from the same analysis.
  InstanceAnalysis analysis(problem);
  const graph::RecMIIResult &recurrence = analysis.getRecurrence();
  if (recurrence.status != graph::RecMIIResult::Status::Ok)
    return graph::recMIIError(problem, recurrence);
  uint64_t mii = recurrence.recMII;
  for (unsigned r = 0; r < loop.limit.size(); ++r)
    if (loop.limit[r])
      mii = std::max(mii,
                     (loop.totalUnits[r] + loop.limit[r] - 1) / loop.limit[r]);
  uint64_t maxII = options.maxII.value_or(graph::kMaxValue);
  if (mii > maxII)
    return llvm::createStringError(llvm::formatv(
        "the largest II allowed, {0}, is below the lower bound MII = {1}",
        maxII, mii));

  SatScheduler scheduler(loop, deadline);
  scheduler.useProjection = encoding == SatEncoding::Projected;
  if (llvm::Error error = scheduler.prepare())
    return error;
  llvm::Expected<IIChoice> choice =
      chooseII(problem, loop, options, deadline, analysis, heuristic, scheduler,
               mii, maxII);
  if (!choice)
    return choice.takeError();
  std::string lengthStatus;
  llvm::Expected<FigureProof> latency =
      proveLength(scheduler, loop, *choice, lengthStatus);
  if (!latency)
    return latency.takeError();

  unsigned ii = choice->ii;
  ScheduleOutcome outcome;
  outcome.latency = *latency;
  outcome.provenOptimal = choice->proven;
  outcome.bound = choice->proven ? ii : unsigned(choice->bound);
  outcome.timeLimitReached = scheduler.timeLimitReached;
  outcome.status =
      llvm::formatv("II {0} ({1}), schedule length {2} ({3})", ii,
                    choice->proven
                        ? std::string("optimal")
                        : llvm::formatv("feasible, bound {0}{1}", choice->bound,
                                        choice->notSearched.empty()
                                            ? ""
                                            : ", too large to search")
                              .str(),
                    loop.length(choice->start), lengthStatus)
          .str();
  if (llvm::Error error = writeSchedule(problem, choice->start, ii))
    return error;
  return outcome;
}

static llvm::Expected<ScheduleOutcome>
scheduleResourceConstrained(Problem &problem, const Loop &loop,
                            const SchedulerOptions &options,
                            std::optional<Deadline> deadline,
                            SeedScheduler heuristic, SatEncoding encoding) {
  SatScheduler scheduler(loop, deadline);
  scheduler.useProjection = encoding == SatEncoding::Projected;
  if (llvm::Error error = scheduler.prepare())
    return error;
  auto seed =
      heuristicSeed(problem, options, InstanceAnalysis(problem), heuristic);
  if (!seed)
    return llvm::createStringError(heuristic
                                       ? "the seed heuristic found no schedule"
                                       : "no seed heuristic is given");
  std::vector<int64_t> start = std::move(seed->start);
  llvm::Expected<std::pair<bool, int64_t>> length =
      scheduler.minimizeLength(0, start);
  if (!length)
    return length.takeError();
  ScheduleOutcome outcome;
  outcome.provenOptimal = length->first;
  outcome.bound = unsigned(length->second);
  // The objective is the latency: its proof is the outcome's.
  outcome.latency = getLengthProof(scheduler, *length);
  outcome.timeLimitReached = scheduler.timeLimitReached;
  outcome.status =
      llvm::formatv("latency {0} ({1})", loop.length(start),
                    length->first
                        ? std::string("optimal")
                        : llvm::formatv("feasible, bound {0}{1}",
                                        length->second,
                                        scheduler.lengthNotSearched.empty()
                                            ? ""
                                            : ", too large to search")
                              .str())
          .str();
  if (llvm::Error error = writeSchedule(problem, start, std::nullopt))
    return error;
  return outcome;
}

llvm::Expected<ScheduleOutcome> orvane::ssp::sched::scheduleSAT(
    Problem &problem, const SchedulerOptions &options, SeedScheduler seed) {
  return scheduleSATWith(problem, options, seed, SatEncoding::Projected);
}

static llvm::Expected<ScheduleOutcome>
scheduleInGivenOrder(Problem &problem, const SchedulerOptions &options,
                     SeedScheduler seed, SatEncoding encoding) {
  // CaDiCaL checks its terminator only now and then (seldom while it
  // eliminates variables), and freeing a large formula takes a while: the
  // solves stop at 90 % of the time to the run's deadline so that the run
  // as a whole keeps it.
  std::optional<Deadline> deadline = getRunDeadline(options);
  if (deadline) {
    Deadline now = std::chrono::steady_clock::now();
    if (*deadline > now)
      deadline = now + std::chrono::duration_cast<Deadline::duration>(
                           0.9 * (*deadline - now));
  }

  Loop loop{problem};
  loop.modulo = isCyclic(*problem.kind);
  for (unsigned v = 0; v < problem.size(); ++v)
    loop.latency.push_back(problem.getLatency(v));
  loop.limit.assign(problem.resources.size(), 0);
  loop.totalUnits.assign(problem.resources.size(), 0);
  if (hasResources(*problem.kind)) {
    if (llvm::Error error = collectDemands(problem, loop.demands))
      return llvm::createStringError("no schedule exists: " +
                                     llvm::toString(std::move(error)));
    for (const DemandList &own : loop.demands)
      for (const Demand &demand : own)
        loop.totalUnits[demand.resource] += demand.units;
    for (unsigned r = 0; r < problem.resources.size(); ++r)
      if (problem.resources[r].limit &&
          loop.totalUnits[r] > *problem.resources[r].limit) {
        loop.limit[r] = *problem.resources[r].limit;
        loop.anyBinding = true;
      }
    for (DemandList &own : loop.demands)
      llvm::erase_if(
          own, [&](const Demand &d) { return loop.limit[d.resource] == 0; });
  } else {
    loop.demands.assign(problem.size(), {});
  }
  if (loop.modulo)
    return scheduleModulo(problem, loop, options, deadline, seed, encoding);
  return scheduleResourceConstrained(problem, loop, options, deadline, seed,
                                     encoding);
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleSATWith(Problem &problem,
                                    const SchedulerOptions &options,
                                    SeedScheduler seed, SatEncoding encoding) {
  if (!problem.kind || isChaining(*problem.kind))
    return llvm::createStringError(
        "the SAT scheduler does not model chaining; it schedules Problem, "
        "CyclicProblem, SharedOperatorsProblem and ModuloProblem");
  // The formulas follow the operations' order, and the solver's search the
  // formula's: they are built in an order of the loop's own, so that any
  // order of the same loop and the same seed give the same schedule. The
  // seed schedules the view it was handed.
  std::vector<unsigned> order = graph::canonicalOrder(problem);
  bool inOrder = true;
  for (unsigned i = 0; i < order.size() && inOrder; ++i)
    inOrder = order[i] == i;
  if (inOrder)
    return scheduleInGivenOrder(problem, options, seed, encoding);
  Problem canonical;
  problem.copyRenumbered(order, canonical);
  InstanceAnalysis givenAnalysis(problem);
  auto seedGiven = [&](Problem &renumbered, const SchedulerOptions &options,
                       const InstanceAnalysis &) {
    llvm::Expected<ScheduleOutcome> outcome =
        seed(problem, options, givenAnalysis);
    for (unsigned i = 0; i < order.size(); ++i)
      renumbered.operations[i].startTime =
          problem.operations[order[i]].startTime;
    renumbered.initiationInterval = problem.initiationInterval;
    problem.clearSolution();
    return outcome;
  };
  llvm::Expected<ScheduleOutcome> outcome = scheduleInGivenOrder(
      canonical, options, seed ? SeedScheduler(seedGiven) : SeedScheduler(),
      encoding);
  if (!outcome)
    return outcome;
  problem.clearSolution();
  for (unsigned i = 0; i < order.size(); ++i) {
    problem.operations[order[i]].startTime = canonical.operations[i].startTime;
    problem.operations[order[i]].startTimeInCycle =
        canonical.operations[i].startTimeInCycle;
  }
  problem.initiationInterval = canonical.initiationInterval;
  return outcome;
}
