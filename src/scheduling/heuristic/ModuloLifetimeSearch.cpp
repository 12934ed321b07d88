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
// On larger loops the same search runs on neighbourhoods with every other
// operation fixed (large neighbourhood search, after Shaw, CP 1998): an
// operation with its nearest neighbours along the dependences, then two
// operations that take the same units with theirs, which lets them trade
// rows in a full table; first small neighbourhoods, then larger ones.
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
    size_t m = problem.dependences.size();
    weight.resize(m);
    offset.resize(m);
    for (unsigned e = 0; e < m; ++e) {
      const Dependence &dep = problem.dependences[e];
      weight[e] = graph::edgeWeight(latency[dep.source], dep.distance, ii);
      offset[e] = latency[dep.source] - weight[e];
    }
    return true;
  }
};

class LifetimeSearch {
public:
  /// Searches the steps of the operations not marked in `fixed` (all
  /// without it); the others stay where `start` has them.
  LifetimeSearch(const Problem &problem, uint64_t ii,
                 const SearchInputs &inputs, const std::vector<int64_t> &start,
                 uint64_t work, const std::vector<char> *fixed = nullptr)
      : problem(problem), ii(ii), start(start), n(problem.size()),
        workLeft(work), demands(inputs.demands), limits(inputs.limits),
        latency(inputs.latency), weight(inputs.weight), offset(inputs.offset) {
    for (unsigned v : inputs.order)
      if (!fixed || !(*fixed)[v])
        order.push_back(v);
    placed.assign(n, 0);
    if (fixed)
      for (unsigned v = 0; v < n; ++v)
        placed[v] = (*fixed)[v];
  }

  bool init() {
    charge(n + problem.dependences.size());
    table.emplace(limits, ii);
    length = getScheduleLength<int64_t, int64_t>(start, latency);
    size_t levels = order.size() + 1;
    lo.assign(levels * n, 0);
    hi.assign(levels * n, 0);
    bound.assign(levels * n, 0);
    sum.assign(levels, 0);
    lengthBound.assign(levels, 0);
    stamp.assign(n, 0);

    // The starting schedule's own sum is the one to beat.
    for (unsigned v = 0; v < n; ++v)
      lo[v] = hi[v] = start[v];
    for (unsigned p = 0; p < n; ++p)
      bestSum += getBound(0, p);
    bestLength = length;

    // The windows of the whole length, narrowed along the dependences; the
    // fixed operations keep their steps and units.
    for (unsigned v = 0; v < n; ++v) {
      if (placed[v]) {
        reserve(v, start[v], true);
        continue;
      }
      lo[v] = 0;
      hi[v] = length - latency[v];
    }
    size_t m = problem.dependences.size();
    for (unsigned round = 0, changed = 1; changed && round <= n; ++round) {
      changed = 0;
      charge(m);
      for (unsigned e = 0; e < m; ++e) {
        const Dependence &dep = problem.dependences[e];
        if (dep.source == dep.target ||
            (placed[dep.source] && placed[dep.target]))
          continue;
        if (lo[dep.source] + weight[e] > lo[dep.target]) {
          lo[dep.target] = lo[dep.source] + weight[e];
          changed = 1;
        }
        if (hi[dep.target] - weight[e] < hi[dep.source]) {
          hi[dep.source] = hi[dep.target] - weight[e];
          changed = 1;
        }
      }
    }
    for (unsigned v = 0; v < n; ++v) {
      if (lo[v] > hi[v])
        return false;
      lengthBound[0] = std::max(lengthBound[0], lo[v] + latency[v]);
    }
    for (unsigned p = 0; p < n; ++p) {
      bound[p] = getBound(0, p);
      sum[0] += bound[p];
    }
    return true;
  }

  /// Whether a better schedule was found; it goes to `out`.
  bool run(std::vector<int64_t> &out) {
    if (workLeft > 0)
      search(0);
    if (best.empty())
      return false;
    int64_t earliest = *llvm::min_element(best);
    for (int64_t &t : best)
      t -= earliest;
    out = best;
    return true;
  }

  uint64_t getWorkLeft() const { return workLeft; }

private:
  /// A lower bound on the lifetime of `p`'s value with the windows of
  /// level `d`.
  int64_t getBound(unsigned d, unsigned p) const {
    const int64_t *low = &lo[d * n], *high = &hi[d * n];
    // The readers at their earliest steps and the producer, with its own
    // reads, at its latest.
    return getValueLifetime<int64_t>(
        problem, p, high[p] + latency[p], [&](unsigned e) {
          unsigned reader = problem.dependences[e].target;
          return (reader == p ? high[p] : low[reader]) + offset[e];
        });
  }

  bool fits(unsigned v, int64_t step) const {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[v])
      if (!table->fits(demand.resource, demand.units, slot))
        return false;
    return true;
  }

  void reserve(unsigned v, int64_t step, bool take) {
    uint64_t slot = static_cast<uint64_t>(step) % ii;
    for (const Demand &demand : demands[v])
      if (take)
        table->add(demand.resource, slot, v, demand.units);
      else
        table->remove(demand.resource, slot, v);
  }

  void charge(uint64_t units) { workLeft -= std::min(workLeft, units); }

  /// Level `d` + 1 from level `d` with `v` at `step`; false when a window
  /// empties.
  bool place(unsigned d, unsigned v, int64_t step) {
    charge(n);
    std::copy_n(&lo[d * n], n, &lo[(d + 1) * n]);
    std::copy_n(&hi[d * n], n, &hi[(d + 1) * n]);
    std::copy_n(&bound[d * n], n, &bound[(d + 1) * n]);
    int64_t *low = &lo[(d + 1) * n], *high = &hi[(d + 1) * n];
    int64_t &total = sum[d + 1], &end = lengthBound[d + 1];
    total = sum[d];
    end = std::max(lengthBound[d], step + latency[v]);
    low[v] = high[v] = step;
    ++visit;
    dirty.clear();
    auto markProducers = [&](unsigned r) {
      for (unsigned e : problem.getInEdges(r)) {
        const Dependence &dep = problem.dependences[e];
        if (!dep.isAuxiliary && dep.source != r && stamp[dep.source] != visit) {
          stamp[dep.source] = visit;
          dirty.push_back(dep.source);
        }
      }
    };
    stamp[v] = visit;
    dirty.push_back(v);
    markProducers(v);
    charge(problem.getOutEdges(v).size() + problem.getInEdges(v).size());
    for (unsigned e : problem.getOutEdges(v)) {
      unsigned r = problem.dependences[e].target;
      if (r == v || placed[r] || step + weight[e] <= low[r])
        continue;
      low[r] = step + weight[e];
      if (low[r] > high[r])
        return false;
      end = std::max(end, low[r] + latency[r]);
      markProducers(r);
    }
    for (unsigned e : problem.getInEdges(v)) {
      unsigned s = problem.dependences[e].source;
      if (s == v || placed[s] || step - weight[e] >= high[s])
        continue;
      high[s] = step - weight[e];
      if (low[s] > high[s])
        return false;
      if (stamp[s] != visit) {
        stamp[s] = visit;
        dirty.push_back(s);
      }
    }
    for (unsigned p : dirty) {
      charge(problem.getOutEdges(p).size());
      int64_t updated = getBound(d + 1, p);
      total += updated - bound[(d + 1) * n + p];
      bound[(d + 1) * n + p] = updated;
    }
    return true;
  }

  bool beatsBest(unsigned d) const {
    return std::tie(lengthBound[d], sum[d]) < std::tie(bestLength, bestSum);
  }

  void search(unsigned d) {
    if (workLeft == 0)
      return;
    if (d == order.size()) {
      bestLength = lengthBound[d];
      bestSum = sum[d];
      best.assign(&lo[d * n], &lo[d * n] + n);
      return;
    }
    unsigned v = order[d];
    // (length bound, sum bound, distance from the start, step)
    using Candidate = std::tuple<int64_t, int64_t, int64_t, int64_t>;
    llvm::SmallVector<Candidate, 16> candidates;
    for (int64_t step = lo[d * n + v], last = hi[d * n + v]; step <= last;
         ++step) {
      charge(1 + demands[v].size());
      if (workLeft == 0)
        return;
      if (!fits(v, step) || !place(d, v, step) || !beatsBest(d + 1))
        continue;
      candidates.push_back(
          {lengthBound[d + 1], sum[d + 1], std::abs(step - start[v]), step});
    }
    llvm::sort(candidates);
    placed[v] = 1;
    for (const Candidate &candidate : candidates) {
      if (std::tie(std::get<0>(candidate), std::get<1>(candidate)) >=
          std::tie(bestLength, bestSum))
        break;
      int64_t step = std::get<3>(candidate);
      place(d, v, step);
      reserve(v, step, true);
      search(d + 1);
      reserve(v, step, false);
      if (workLeft == 0)
        break;
    }
    placed[v] = 0;
  }

  const Problem &problem;
  uint64_t ii;
  const std::vector<int64_t> &start;
  unsigned n;
  uint64_t workLeft;
  const std::vector<DemandList> &demands;
  const std::vector<unsigned> &limits;
  const std::vector<int64_t> &latency, &weight, &offset;
  std::optional<ModuloReservationTable> table;
  /// The operations searched, in topological order.
  std::vector<unsigned> order;
  int64_t length = 0;
  /// Per level (operations searched placed), each operation's window and the
  /// bound
  /// on its value's lifetime, with their sum and a bound on the length.
  std::vector<int64_t> lo, hi, bound, sum, lengthBound;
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
                      const SearchInputs &inputs, std::vector<int64_t> &time,
                      uint64_t work)
      : problem(problem), ii(ii), inputs(inputs), time(time), work(work),
        fixed(problem.size(), 1) {}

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
  /// dependences, kNeighbourhoodSize in all.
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
    LifetimeSearch search(problem, ii, inputs, time, work, &fixed);
    bool found = search.init() && search.run(time);
    work = search.getWorkLeft();
    for (unsigned u : group)
      fixed[u] = 1;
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
  std::vector<int64_t> &time;
  uint64_t work;
  std::vector<char> fixed;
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

bool orvane::ssp::sched::searchLifetimeNeighbourhoods(
    const Problem &problem, uint64_t ii, std::vector<int64_t> &time,
    uint64_t work) {
  SearchInputs inputs;
  if (!isSearchable(problem, ii) || !inputs.init(problem, ii))
    return false;
  return NeighbourhoodSearch(problem, ii, inputs, time, work).run();
}

bool orvane::ssp::sched::searchModuloLifetimes(const Problem &problem,
                                               uint64_t ii,
                                               std::vector<int64_t> &time,
                                               uint64_t work) {
  SearchInputs inputs;
  if (!isSearchable(problem, ii) || !inputs.init(problem, ii))
    return false;
  bool improved = NeighbourhoodSearch(problem, ii, inputs, time, work).run();
  if (!isSmallForLifetimeSearch(problem))
    return improved;
  LifetimeSearch search(problem, ii, inputs, time, work);
  if (search.init() && search.run(time))
    improved = true;
  return improved;
}
