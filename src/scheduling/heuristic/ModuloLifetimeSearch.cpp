//===- ModuloLifetimeSearch.cpp - Least lifetimes by branch and bound -----===//
//
// Depth-first branch and bound over the steps of the operations, in
// topological order, within the length of the schedule it starts from and
// on the modulo reservation table of the II. Every operation keeps a window
// of steps, narrowed by its placed neighbours (forward checking); a value's
// lifetime is at least the earliest step any reader may take minus the
// latest step its producer may end, which gives a lower bound on the sum
// that only grows as operations are placed. Schedules are ranked by length
// and then lifetime sum, and a branch is cut when its bounds on both cannot
// beat the best schedule found; the schedule it starts from is the first
// one to beat. Steps are tried by the bound they give, nearest to the
// starting schedule first among equals, so that the first leaves reached
// are good ones. Where local moves need several operations to change at
// once (a chain of values moving by a step together), the search finds
// them.
//
// Before it, and on larger loops alone, the same search runs on
// neighbourhoods with every other operation fixed (large neighbourhood
// search, after Shaw, CP 1998): an operation with its nearest neighbours
// along the dependences, then two operations that take the same units with
// theirs, which lets them trade rows in a full table; first small
// neighbourhoods, then larger ones. Its cost grows with the neighbourhood
// and the values it touches, not with the loop.
//
//===----------------------------------------------------------------------===//

#include "ModuloLifetimeSearch.h"
#include "ModuloReservationTable.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/Registers.h"
#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <optional>
#include <tuple>

using namespace orvane::ssp::sched;

namespace {
/// The search runs on loops of up to this many operations, and this many
/// operations and dependences.
constexpr unsigned kMaxOperations = 64;
constexpr uint64_t kMaxSize = 256;
/// The neighbourhoods are searched on loops of up to this many operations
/// and dependences, first of 5 operations each and then of 8, in at most
/// this many rounds each while one improves.
constexpr uint64_t kMaxNeighbourhoodLoop = 1000;
constexpr size_t kNeighbourhoodSizes[] = {5, 8};
constexpr unsigned kNeighbourhoodRounds = 8;

/// What every search on one loop at one II shares.
struct SearchInputs {
  std::vector<DemandList> demands;
  std::vector<unsigned> limits;
  std::vector<unsigned> order;
  std::vector<int64_t> latency, weight, offset;

  bool init(const Problem &problem, uint64_t ii) {
    if (llvm::Error error = collectDemands(problem, demands)) {
      llvm::consumeError(std::move(error));
      return false;
    }
    numberResourcesInUse(problem, demands, limits);
    if (graph::lowestIndexFirstOrder(problem, /*ignoreDistances=*/false,
                                     order) != kNone)
      return false;
    unsigned n = problem.size();
    latency.resize(n);
    for (unsigned v = 0; v < n; ++v)
      latency[v] = problem.getLatency(v);
    weight = graph::computeEdgeWeights(problem, ii);
    offset.resize(weight.size());
    for (unsigned e = 0, m = weight.size(); e < m; ++e)
      offset[e] = latency[problem.dependences[e].source] - weight[e];
    return true;
  }
};

/// The schedule the searches of one loop improve: the steps, from 0 up,
/// the table with the units of every operation not being searched, and
/// per operation its index among those searched and among the values whose
/// lifetimes they change (kNone outside a search).
struct SearchState {
  std::vector<int64_t> time;
  std::optional<ModuloReservationTable> table;
  /// (end, operation), latest first: the length without the operations
  /// searched.
  std::vector<std::pair<int64_t, unsigned>> byEnd;
  std::vector<unsigned> searchedIndex, valueIndex;

  SearchState(const SearchInputs &inputs, uint64_t ii,
              const std::vector<int64_t> &start)
      : time(start), searchedIndex(start.size(), kNone),
        valueIndex(start.size(), kNone) {
    table.emplace(inputs.limits, ii);
    for (unsigned v = 0, n = start.size(); v < n; ++v)
      for (const Demand &demand : inputs.demands[v])
        table->add(demand.resource, static_cast<uint64_t>(time[v]) % ii, v,
                   demand.units);
    sortByEnd(inputs);
  }

  void sortByEnd(const SearchInputs &inputs) {
    byEnd.clear();
    for (unsigned v = 0, n = time.size(); v < n; ++v)
      byEnd.push_back({time[v] + inputs.latency[v], v});
    llvm::sort(byEnd, [](auto a, auto b) {
      return std::tie(b.first, a.second) < std::tie(a.first, b.second);
    });
  }
};

/// One branch and bound over the steps of `ops` (in topological order),
/// every other operation where the state has it.
class LifetimeSearch {
public:
  LifetimeSearch(const Problem &problem, uint64_t ii,
                 const SearchInputs &inputs, SearchState &state,
                 llvm::ArrayRef<unsigned> ops, uint64_t work)
      : problem(problem), ii(ii), time(state.time), table(*state.table),
        state(state), ops(ops), k(ops.size()), workLeft(work),
        demands(inputs.demands), latency(inputs.latency), weight(inputs.weight),
        offset(inputs.offset) {}

  /// Whether a better schedule was found; the state then holds it.
  bool run() {
    for (unsigned i = 0; i < k; ++i) {
      state.searchedIndex[ops[i]] = i;
      addValue(ops[i]);
    }
    for (unsigned v : ops)
      for (unsigned e : problem.getInEdges(v))
        if (!problem.dependences[e].isAuxiliary)
          addValue(problem.dependences[e].source);
    for (unsigned v : ops)
      reserve(v, time[v], false);
    if (init() && workLeft > 0)
      search(0);
    bool found = !best.empty();
    for (unsigned i = 0; i < k; ++i) {
      if (found)
        time[ops[i]] = best[i];
      reserve(ops[i], time[ops[i]], true);
      state.searchedIndex[ops[i]] = kNone;
    }
    for (unsigned p : values)
      state.valueIndex[p] = kNone;
    return found;
  }

  uint64_t getWorkLeft() const { return workLeft; }

private:
  void addValue(unsigned p) {
    if (state.valueIndex[p] != kNone)
      return;
    state.valueIndex[p] = values.size();
    values.push_back(p);
  }

  bool init() {
    size_t a = values.size();
    lo.assign((k + 1) * k, 0);
    hi.assign((k + 1) * k, 0);
    bound.assign((k + 1) * a, 0);
    sum.assign(k + 1, 0);
    lengthBound.assign(k + 1, 0);
    placed.assign(k, 0);
    stamp.assign(a, 0);
    start.resize(k);
    for (unsigned i = 0; i < k; ++i)
      start[i] = lo[i] = hi[i] = time[ops[i]];

    // The starting schedule's own sum is the one to beat.
    charge(k);
    for (unsigned p : values) {
      charge(problem.getOutEdges(p).size());
      bestSum += getBound(0, p);
    }
    bestLength = state.byEnd.empty() ? 0 : state.byEnd.front().first;
    int64_t othersEnd = 0;
    for (auto [end, v] : state.byEnd)
      if (state.searchedIndex[v] == kNone) {
        othersEnd = end;
        break;
      }

    // The windows of the whole length, narrowed by the fixed operations and
    // then along the dependences among the searched ones.
    internal.clear();
    for (unsigned i = 0; i < k; ++i) {
      unsigned v = ops[i];
      lo[i] = 0;
      hi[i] = bestLength - latency[v];
      charge(problem.getInEdges(v).size() + problem.getOutEdges(v).size());
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (dep.source == v)
          continue;
        if (state.searchedIndex[dep.source] == kNone)
          lo[i] = std::max(lo[i], time[dep.source] + weight[e]);
        else
          internal.push_back(e);
      }
      for (unsigned e : problem.getOutEdges(v)) {
        const Dependence &dep = problem.dependences[e];
        if (dep.target != v && state.searchedIndex[dep.target] == kNone)
          hi[i] = std::min(hi[i], time[dep.target] - weight[e]);
      }
    }
    for (unsigned round = 0, changed = 1; changed && round <= k; ++round) {
      changed = 0;
      charge(internal.size());
      for (unsigned e : internal) {
        const Dependence &dep = problem.dependences[e];
        unsigned s = state.searchedIndex[dep.source];
        unsigned t = state.searchedIndex[dep.target];
        if (lo[s] + weight[e] > lo[t]) {
          lo[t] = lo[s] + weight[e];
          changed = 1;
        }
        if (hi[t] - weight[e] < hi[s]) {
          hi[s] = hi[t] - weight[e];
          changed = 1;
        }
      }
    }
    lengthBound[0] = othersEnd;
    for (unsigned i = 0; i < k; ++i) {
      if (lo[i] > hi[i])
        return false;
      lengthBound[0] = std::max(lengthBound[0], lo[i] + latency[ops[i]]);
    }
    for (unsigned j = 0; j < a; ++j) {
      bound[j] = getBound(0, values[j]);
      sum[0] += bound[j];
    }
    return true;
  }

  /// The earliest and latest step of `v` at level `d`.
  int64_t lowAt(unsigned d, unsigned v) const {
    unsigned i = state.searchedIndex[v];
    return i == kNone ? time[v] : lo[d * k + i];
  }
  int64_t highAt(unsigned d, unsigned v) const {
    unsigned i = state.searchedIndex[v];
    return i == kNone ? time[v] : hi[d * k + i];
  }

  /// A lower bound on the lifetime of `p`'s value with the windows of
  /// level `d`.
  int64_t getBound(unsigned d, unsigned p) const {
    // The readers at their earliest steps and the producer, with its own
    // reads, at its latest.
    int64_t latest = highAt(d, p);
    return getValueLifetime<int64_t>(
        problem, p, latest + latency[p], [&](unsigned e) {
          unsigned reader = problem.dependences[e].target;
          return (reader == p ? latest : lowAt(d, reader)) + offset[e];
        });
  }

  bool fits(unsigned v, int64_t step) const {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[v])
      if (!table.fits(demand.resource, demand.units, slot))
        return false;
    return true;
  }

  void reserve(unsigned v, int64_t step, bool take) {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[v])
      if (take)
        table.add(demand.resource, slot, v, demand.units);
      else
        table.remove(demand.resource, slot, v);
  }

  void charge(uint64_t units) { workLeft -= std::min(workLeft, units); }

  /// Level `d` + 1 from level `d` with the `d`th operation at `step`;
  /// false when a window empties.
  bool place(unsigned d, int64_t step) {
    size_t a = values.size();
    unsigned v = ops[d];
    charge(k);
    std::copy_n(&lo[d * k], k, &lo[(d + 1) * k]);
    std::copy_n(&hi[d * k], k, &hi[(d + 1) * k]);
    std::copy_n(&bound[d * a], a, &bound[(d + 1) * a]);
    int64_t *low = &lo[(d + 1) * k], *high = &hi[(d + 1) * k];
    int64_t &total = sum[d + 1], &end = lengthBound[d + 1];
    total = sum[d];
    end = std::max(lengthBound[d], step + latency[v]);
    low[d] = high[d] = step;
    ++visit;
    dirty.clear();
    auto mark = [&](unsigned p) {
      unsigned j = state.valueIndex[p];
      if (stamp[j] != visit) {
        stamp[j] = visit;
        dirty.push_back(p);
      }
    };
    auto markProducers = [&](unsigned r) {
      for (unsigned e : problem.getInEdges(r)) {
        const Dependence &dep = problem.dependences[e];
        if (!dep.isAuxiliary && dep.source != r)
          mark(dep.source);
      }
    };
    mark(v);
    markProducers(v);
    charge(problem.getOutEdges(v).size() + problem.getInEdges(v).size());
    for (unsigned e : problem.getOutEdges(v)) {
      unsigned r = state.searchedIndex[problem.dependences[e].target];
      if (r == kNone || r == d || placed[r] || step + weight[e] <= low[r])
        continue;
      low[r] = step + weight[e];
      if (low[r] > high[r])
        return false;
      end = std::max(end, low[r] + latency[ops[r]]);
      markProducers(ops[r]);
    }
    for (unsigned e : problem.getInEdges(v)) {
      unsigned s = state.searchedIndex[problem.dependences[e].source];
      if (s == kNone || s == d || placed[s] || step - weight[e] >= high[s])
        continue;
      high[s] = step - weight[e];
      if (low[s] > high[s])
        return false;
      mark(ops[s]);
    }
    for (unsigned p : dirty) {
      charge(problem.getOutEdges(p).size());
      int64_t updated = getBound(d + 1, p);
      int64_t &old = bound[(d + 1) * a + state.valueIndex[p]];
      total += updated - old;
      old = updated;
    }
    return true;
  }

  bool beatsBest(unsigned d) const {
    return std::tie(lengthBound[d], sum[d]) < std::tie(bestLength, bestSum);
  }

  void search(unsigned d) {
    if (workLeft == 0)
      return;
    if (d == k) {
      bestLength = lengthBound[d];
      bestSum = sum[d];
      best.assign(&lo[d * k], &lo[d * k] + k);
      return;
    }
    unsigned v = ops[d];
    // (length bound, sum bound, distance from the start, step)
    using Candidate = std::tuple<int64_t, int64_t, int64_t, int64_t>;
    llvm::SmallVector<Candidate, 16> candidates;
    for (int64_t step = lo[d * k + d], last = hi[d * k + d]; step <= last;
         ++step) {
      charge(1 + demands[v].size());
      if (workLeft == 0)
        return;
      if (!fits(v, step) || !place(d, step) || !beatsBest(d + 1))
        continue;
      candidates.push_back(
          {lengthBound[d + 1], sum[d + 1], std::abs(step - start[d]), step});
    }
    llvm::sort(candidates);
    placed[d] = 1;
    for (const Candidate &candidate : candidates) {
      if (std::tie(std::get<0>(candidate), std::get<1>(candidate)) >=
          std::tie(bestLength, bestSum))
        break;
      int64_t step = std::get<3>(candidate);
      place(d, step);
      reserve(v, step, true);
      search(d + 1);
      reserve(v, step, false);
      if (workLeft == 0)
        break;
    }
    placed[d] = 0;
  }

  const Problem &problem;
  uint64_t ii;
  std::vector<int64_t> &time;
  ModuloReservationTable &table;
  SearchState &state;
  llvm::ArrayRef<unsigned> ops;
  unsigned k;
  uint64_t workLeft;
  const std::vector<DemandList> &demands;
  const std::vector<int64_t> &latency, &weight, &offset;
  /// The values whose lifetimes the searched operations change: theirs and
  /// those they read.
  std::vector<unsigned> values;
  /// The dependences between two searched operations.
  std::vector<unsigned> internal;
  /// Per level (operations searched placed), each searched operation's
  /// window and each value's bound on its lifetime, with their sum and a
  /// bound on the length.
  std::vector<int64_t> lo, hi, bound, sum, lengthBound;
  std::vector<int64_t> start;
  std::vector<char> placed;
  std::vector<unsigned> stamp, dirty;
  unsigned visit = 0;
  int64_t bestLength = 0, bestSum = 0;
  std::vector<int64_t> best;
};
} // namespace

namespace {
/// The neighbourhoods of one loop, searched one at a time with the other
/// operations fixed.
class NeighbourhoodSearch {
public:
  NeighbourhoodSearch(const Problem &problem, uint64_t ii,
                      const SearchInputs &inputs, SearchState &state,
                      uint64_t work)
      : problem(problem), ii(ii), inputs(inputs), state(state), work(work),
        fixed(problem.size(), 1), rank(problem.size()) {
    for (unsigned i = 0, n = inputs.order.size(); i < n; ++i)
      rank[inputs.order[i]] = i;
  }

  /// Rounds over every operation's neighbourhood and every pair of
  /// operations that take the same units, while one improves. Whether one
  /// did.
  bool run() {
    // Operations by the units they take; those that take none are never
    // in conflict.
    std::vector<std::pair<DemandList, unsigned>> byDemands;
    for (unsigned v : inputs.order)
      if (!inputs.demands[v].empty()) {
        DemandList key = inputs.demands[v];
        llvm::sort(key, [](const Demand &a, const Demand &b) {
          return std::tie(a.resource, a.units) < std::tie(b.resource, b.units);
        });
        byDemands.push_back({key, v});
      }
    auto sameUnits = [](const DemandList &a, const DemandList &b) {
      return a.size() == b.size() &&
             llvm::all_of(llvm::zip(a, b), [](auto pair) {
               const Demand &x = std::get<0>(pair), &y = std::get<1>(pair);
               return x.resource == y.resource && x.units == y.units;
             });
    };
    bool improved = false;
    for (size_t size : kNeighbourhoodSizes) {
      neighbourhoodSize = size;
      improved |= runRounds(byDemands, sameUnits);
    }
    return improved;
  }

private:
  template <typename SameUnits>
  bool runRounds(const std::vector<std::pair<DemandList, unsigned>> &byDemands,
                 SameUnits sameUnits) {
    bool improved = false;
    for (unsigned round = 0; round < kNeighbourhoodRounds && work > 0;
         ++round) {
      bool moved = false;
      for (unsigned v : inputs.order)
        moved |= search({v});
      for (size_t a = 0; a < byDemands.size() && work > 0; ++a)
        for (size_t b = a + 1; b < byDemands.size() && work > 0; ++b)
          if (sameUnits(byDemands[a].first, byDemands[b].first))
            moved |= search({byDemands[a].second, byDemands[b].second});
      improved |= moved;
      if (!moved)
        break;
    }
    return improved;
  }

  /// Searches `seeds` and the operations nearest to them along the
  /// dependences, `neighbourhoodSize` in all.
  bool search(std::initializer_list<unsigned> seeds) {
    if (work == 0)
      return false;
    group.clear();
    for (unsigned v : seeds)
      add(v);
    for (size_t next = 0;
         next < group.size() && group.size() < neighbourhoodSize; ++next) {
      unsigned u = group[next];
      for (auto edges : {problem.getInEdges(u), problem.getOutEdges(u)})
        for (unsigned e : edges) {
          const Dependence &dep = problem.dependences[e];
          add(dep.source == u ? dep.target : dep.source);
        }
    }
    for (unsigned u : group)
      fixed[u] = 1;
    llvm::sort(group,
               [&](unsigned a, unsigned b) { return rank[a] < rank[b]; });
    LifetimeSearch search(problem, ii, inputs, state, group, work);
    bool found = search.run();
    work = search.getWorkLeft();
    if (found)
      state.sortByEnd(inputs);
    return found;
  }

  void add(unsigned v) {
    if (fixed[v] && group.size() < neighbourhoodSize) {
      fixed[v] = 0;
      group.push_back(v);
    }
  }

  const Problem &problem;
  uint64_t ii;
  const SearchInputs &inputs;
  SearchState &state;
  uint64_t work;
  std::vector<char> fixed;
  /// Each operation's place in the topological order.
  std::vector<unsigned> rank;
  std::vector<unsigned> group;
  size_t neighbourhoodSize = 0;
};
} // namespace

bool orvane::ssp::sched::isSmallForLifetimeSearch(const Problem &problem) {
  return problem.size() <= kMaxOperations &&
         problem.size() + problem.dependences.size() <= kMaxSize;
}

/// The loops either search takes.
static bool isSearchable(const Problem &problem, uint64_t ii) {
  return problem.size() > 0 && ii > 0 &&
         problem.size() + problem.dependences.size() <= kMaxNeighbourhoodLoop;
}

/// Moves `state`'s schedule to start at 0 into `time`.
static void takeSchedule(SearchState &state, std::vector<int64_t> &time) {
  int64_t earliest = *llvm::min_element(state.time);
  time = std::move(state.time);
  for (int64_t &t : time)
    t -= earliest;
}

bool orvane::ssp::sched::searchLifetimeNeighbourhoods(
    const Problem &problem, uint64_t ii, std::vector<int64_t> &time,
    uint64_t work) {
  SearchInputs inputs;
  if (!isSearchable(problem, ii) || !inputs.init(problem, ii))
    return false;
  SearchState state(inputs, ii, time);
  if (!NeighbourhoodSearch(problem, ii, inputs, state, work).run())
    return false;
  takeSchedule(state, time);
  return true;
}

bool orvane::ssp::sched::searchModuloLifetimes(const Problem &problem,
                                               uint64_t ii,
                                               std::vector<int64_t> &time,
                                               uint64_t work) {
  SearchInputs inputs;
  if (!isSearchable(problem, ii) || !inputs.init(problem, ii))
    return false;
  SearchState state(inputs, ii, time);
  bool improved = NeighbourhoodSearch(problem, ii, inputs, state, work).run();
  if (isSmallForLifetimeSearch(problem)) {
    state.sortByEnd(inputs);
    improved |=
        LifetimeSearch(problem, ii, inputs, state, inputs.order, work).run();
  }
  if (improved)
    takeSchedule(state, time);
  return improved;
}
