//===- ModuloLifetimeSearch.cpp - Least lifetimes of small loops ----------===//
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

class LifetimeSearch {
public:
  LifetimeSearch(const Problem &problem, uint64_t ii,
                 const std::vector<int64_t> &start, uint64_t work)
      : problem(problem), ii(ii), start(start), n(problem.size()),
        workLeft(work) {}

  bool init() {
    if (llvm::Error error = collectDemands(problem, demands)) {
      llvm::consumeError(std::move(error));
      return false;
    }
    numberResourcesInUse(problem, demands, limits);
    if (graph::lowestIndexFirstOrder(problem, /*ignoreDistances=*/false,
                                     order) != kNone)
      return false;
    table.emplace(limits, ii);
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
    length = getScheduleLength<int64_t, int64_t>(start, latency);
    lo.assign((n + 1) * n, 0);
    hi.assign((n + 1) * n, 0);
    bound.assign((n + 1) * n, 0);
    sum.assign(n + 1, 0);
    lengthBound.assign(n + 1, 0);
    placed.assign(n, 0);
    stamp.assign(n, 0);

    // The starting schedule's own sum is the one to beat.
    for (unsigned v = 0; v < n; ++v)
      lo[v] = hi[v] = start[v];
    for (unsigned p = 0; p < n; ++p)
      bestSum += getBound(0, p);
    bestLength = length;

    // The windows of the whole length, narrowed along the dependences.
    for (unsigned v = 0; v < n; ++v) {
      lo[v] = 0;
      hi[v] = length - latency[v];
    }
    for (unsigned round = 0, changed = 1; changed && round <= n; ++round) {
      changed = 0;
      for (unsigned e = 0; e < m; ++e) {
        const Dependence &dep = problem.dependences[e];
        if (dep.source == dep.target)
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
    search(0);
    if (best.empty())
      return false;
    int64_t earliest = *llvm::min_element(best);
    for (int64_t &t : best)
      t -= earliest;
    out = best;
    return true;
  }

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
    if (d == n) {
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
  std::vector<DemandList> demands;
  std::vector<unsigned> limits;
  std::optional<ModuloReservationTable> table;
  std::vector<unsigned> order;
  std::vector<int64_t> latency, weight, offset;
  int64_t length = 0;
  /// Per level (operations placed), each operation's window and the bound
  /// on its value's lifetime, with their sum and a bound on the length.
  std::vector<int64_t> lo, hi, bound, sum, lengthBound;
  std::vector<char> placed;
  std::vector<unsigned> stamp, dirty;
  unsigned visit = 0;
  int64_t bestLength = 0, bestSum = 0;
  std::vector<int64_t> best;
};
} // namespace

bool orvane::ssp::sched::isSmallForLifetimeSearch(const Problem &problem) {
  return problem.size() <= kMaxOperations &&
         problem.size() + problem.dependences.size() <= kMaxSize;
}

bool orvane::ssp::sched::searchModuloLifetimes(const Problem &problem,
                                               uint64_t ii,
                                               std::vector<int64_t> &time,
                                               uint64_t work) {
  if (problem.size() == 0 || ii == 0 || !isSmallForLifetimeSearch(problem))
    return false;
  LifetimeSearch search(problem, ii, time, work);
  if (!search.init())
    return false;
  return search.run(time);
}
