//===- DependenceGraph.cpp - Orders, components, longest paths, RecMII ----===//
//
// The graph routines declared in DependenceGraph.h.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/LabelCorrectingPasses.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/Sequence.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <queue>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::graph;

//===----------------------------------------------------------------------===//
// Topological order and components
//===----------------------------------------------------------------------===//

bool graph::topologicalOrder(const Problem &problem, bool ignoreDistances,
                             std::vector<unsigned> &order,
                             std::vector<unsigned> *cycle) {
  size_t n = problem.size();
  const std::vector<Dependence> &edges = problem.dependences;
  std::vector<unsigned> pending(n, 0);
  for (const Dependence &edge : edges)
    if (isForward(edge, ignoreDistances))
      ++pending[edge.target];
  order.clear();
  order.reserve(n);
  for (unsigned v = 0; v < n; ++v)
    if (pending[v] == 0)
      order.push_back(v);
  // `order` doubles as the FIFO queue.
  for (size_t head = 0; head < order.size(); ++head)
    for (unsigned e : problem.getOutEdges(order[head]))
      if (isForward(edges[e], ignoreDistances) &&
          --pending[edges[e].target] == 0)
        order.push_back(edges[e].target);
  if (order.size() == n)
    return true;
  if (cycle) {
    // Every operation left has a forward predecessor that is left too: walk
    // backwards until an operation repeats.
    cycle->clear();
    unsigned start = kNone;
    for (unsigned v = 0; v < n && start == kNone; ++v)
      if (pending[v] != 0)
        start = v;
    std::vector<unsigned> stepOf(n, kNone);
    std::vector<unsigned> walk; // edges, backwards
    unsigned v = start;
    while (stepOf[v] == kNone) {
      stepOf[v] = walk.size();
      unsigned into = kNone;
      for (unsigned e : problem.getInEdges(v))
        if (isForward(edges[e], ignoreDistances) &&
            pending[edges[e].source] != 0) {
          into = e;
          break;
        }
      walk.push_back(into);
      v = edges[into].source;
    }
    // The cycle is the walk from where `v` was first seen, reversed.
    cycle->assign(walk.rbegin(), walk.rend() - stepOf[v]);
  }
  return false;
}

bool graph::isIndexOrderTopological(const Problem &problem,
                                    bool ignoreDistances) {
  return llvm::none_of(problem.dependences, [&](const Dependence &edge) {
    return edge.source >= edge.target && isForward(edge, ignoreDistances);
  });
}

bool graph::findForwardCycle(const Problem &problem, bool ignoreDistances,
                             std::vector<unsigned> &cycle) {
  cycle.clear();
  // One sequential scan settles the common case.
  if (isIndexOrderTopological(problem, ignoreDistances))
    return false;
  std::vector<unsigned> order;
  return !topologicalOrder(problem, ignoreDistances, order, &cycle);
}

unsigned graph::lowestIndexFirstOrder(const Problem &problem,
                                      bool ignoreDistances,
                                      std::vector<unsigned> &order) {
  unsigned n = problem.size();
  std::vector<unsigned> pending(n, 0);
  for (const Dependence &dep : problem.dependences)
    if (isForward(dep, ignoreDistances))
      ++pending[dep.target];
  std::priority_queue<unsigned, std::vector<unsigned>, std::greater<unsigned>>
      ready;
  for (unsigned i = 0; i < n; ++i)
    if (pending[i] == 0)
      ready.push(i);
  order.clear();
  order.reserve(n);
  while (!ready.empty()) {
    unsigned op = ready.top();
    ready.pop();
    order.push_back(op);
    for (unsigned e : problem.getOutEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      if (isForward(dep, ignoreDistances) && --pending[dep.target] == 0)
        ready.push(dep.target);
    }
  }
  if (order.size() == n)
    return kNone;
  for (unsigned i = 0; i < n; ++i)
    if (pending[i] != 0)
      return i;
  llvm_unreachable("an operation is left over");
}

llvm::Error graph::scheduleOrder(const Problem &problem,
                                 std::vector<unsigned> &order) {
  bool cyclic = !ignoresDistances(problem);
  std::vector<unsigned> cycle;
  if (topologicalOrder(problem, /*ignoreDistances=*/!cyclic, order, &cycle))
    return llvm::Error::success();
  return llvm::createStringError(
      std::string(cyclic ? "the dependences form a cycle of total distance 0: "
                         : "the dependences form a cycle: ") +
      describeCycle(problem, cycle));
}

unsigned graph::computeComponents(const Problem &problem,
                                  std::vector<unsigned> &component) {
  // Iterative Tarjan.
  size_t n = problem.size();
  const std::vector<Dependence> &edges = problem.dependences;
  component.assign(n, kNone);
  std::vector<unsigned> index(n, kNone), low(n, 0), stack, nextEdge(n, 0);
  std::vector<char> onStack(n, 0);
  std::vector<unsigned> callStack;
  unsigned counter = 0, numComponents = 0;
  for (unsigned root = 0; root < n; ++root) {
    if (index[root] != kNone)
      continue;
    callStack.push_back(root);
    index[root] = low[root] = counter++;
    stack.push_back(root);
    onStack[root] = 1;
    while (!callStack.empty()) {
      unsigned v = callStack.back();
      llvm::ArrayRef<unsigned> out = problem.getOutEdges(v);
      if (nextEdge[v] < out.size()) {
        unsigned w = edges[out[nextEdge[v]++]].target;
        if (index[w] == kNone) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = 1;
          callStack.push_back(w);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      callStack.pop_back();
      if (!callStack.empty())
        low[callStack.back()] = std::min(low[callStack.back()], low[v]);
      if (low[v] == index[v]) {
        unsigned w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = 0;
          component[w] = numComponents;
        } while (w != v);
        ++numComponents;
      }
    }
  }
  return numComponents;
}

std::string graph::describeCycle(const Problem &problem,
                                 llvm::ArrayRef<unsigned> edges) {
  if (edges.empty())
    return "";
  // A recurrence of a large loop may be long: name the first few.
  constexpr size_t kShown = 8;
  std::string text =
      problem.describeOperation(problem.dependences[edges.front()].source);
  for (size_t i = 0; i < edges.size(); ++i) {
    if (i == kShown && edges.size() > kShown + 1) {
      text += " -> ... (" + std::to_string(edges.size()) + " operations)";
      break;
    }
    text += " -> " +
            problem.describeOperation(problem.dependences[edges[i]].target);
  }
  return text;
}

//===----------------------------------------------------------------------===//
// Longest paths with positive-cycle detection
//===----------------------------------------------------------------------===//

/// The least value >= `value` that is `row` modulo `ii`; `value` itself
/// for a free operation (`row` < 0).
static __int128 roundUpToRow(__int128 value, int64_t row, uint64_t ii) {
  if (row < 0)
    return value;
  __int128 mod = (__int128)ii;
  return value + ((row - value) % mod + mod) % mod;
}

namespace {
/// Label-correcting longest paths over one set of operations (a component,
/// or the whole graph) from an implicit source, by passes in topological
/// order of the forward edges. The set is copied into a compact local graph
/// once (`prepare`) so that the probes of RecMII sweep flat arrays.
class LongestPathSolver {
public:
  LongestPathSolver(const Problem &problem, bool ignoreDistances,
                    LatencyModel latency, bool reverse = false)
      : problem(problem), ignoreDistances(ignoreDistances), latency(latency),
        reverse(reverse), localOf(problem.size(), kNone) {}

  /// Takes `nodes`, in topological order (of the reversed edges when
  /// `reverse`), as the set; edges leaving it are dropped. Local indices are
  /// positions in `nodes`.
  void prepare(llvm::ArrayRef<unsigned> nodes) {
    this->nodes = nodes;
    size_t k = nodes.size();
    for (unsigned i = 0; i < k; ++i)
      localOf[nodes[i]] = i;
    offsets.assign(1, 0);
    targets.clear();
    distances.clear();
    edgeIds.clear();
    latencies.resize(k);
    latencySum = 0;
    for (unsigned i = 0; i < k; ++i) {
      unsigned u = nodes[i];
      latencies[i] = latency(problem, u);
      latencySum += latencies[i];
      for (unsigned e :
           reverse ? problem.getInEdges(u) : problem.getOutEdges(u)) {
        const Dependence &edge = problem.dependences[e];
        unsigned head = reverse ? edge.source : edge.target;
        unsigned w = localOf[head];
        if (w == kNone || w >= k || nodes[w] != head)
          continue;
        targets.push_back(w);
        distances.push_back(ignoreDistances ? 0 : edge.distance);
        edgeIds.push_back(e);
      }
      offsets.push_back(targets.size());
    }
    label.assign(k, 0);
    parent.assign(k, kNone);
    passes.reset(k);
    cycles.reset(k);
  }

  /// Labels are then rounded up to `rows[v]` modulo II (by global index;
  /// empty: no rounding).
  void setRows(llvm::ArrayRef<int64_t> rows) {
    this->rows = rows;
    anyFree = llvm::any_of(rows, [](int64_t row) { return row < 0; });
  }

  /// Sets every label to 0 (`initial` empty) or to `initial[i]`.
  void seed(llvm::ArrayRef<int64_t> initial = {}) {
    for (size_t i = 0, k = nodes.size(); i < k; ++i) {
      label[i] = initial.empty() ? 0 : initial[i];
      parent[i] = kNone;
    }
    passes.reset(nodes.size());
  }

  /// Longest paths from the seeded labels at `ii`. Returns false with a
  /// positive cycle (global edge indices) in `cycle` when there is one.
  bool solve(uint64_t ii, std::vector<unsigned> &cycle) {
    this->ii = ii;
    cycle.clear();
    // Labels of a tree of strict improvements are at most a seed plus a
    // path weight, itself at most the sum of the latencies: beyond that the
    // parent graph has a cycle.
    int64_t highestSeed = 0;
    for (int64_t value : label)
      highestSeed = std::max(highestSeed, value);
    __int128 bound = latencySum + highestSeed;
    // Each rounding adds less than II.
    if (!rows.empty())
      bound += (__int128)nodes.size() * ii;
    labelBound = bound > INT64_MAX / 2 ? INT64_MAX / 2 : (int64_t)bound;
    checkEvery = nodes.size() + 16;
    sinceCheck = 0;
    return passes.run(llvm::seq<unsigned>(0, nodes.size()), /*maxPasses=*/0,
                      [&](unsigned u) { return relaxOut(u, cycle); }) ==
           LabelCorrectingPasses::Result::Settled;
  }

  int64_t getLabel(unsigned i) const { return label[i]; }

private:
  bool relaxOut(unsigned u, std::vector<unsigned> &cycle) {
    for (unsigned j = offsets[u], end = offsets[u + 1]; j < end; ++j) {
      unsigned v = targets[j];
      __int128 candidate =
          (__int128)label[u] + edgeWeight(latencies[u], distances[j], ii);
      if (!rows.empty())
        candidate = roundUpToRow(candidate, rows[nodes[v]], ii);
      if (candidate <= label[v])
        continue;
      label[v] = (int64_t)candidate;
      parent[v] = j;
      passes.push(u, v);
      if (++sinceCheck >= checkEvery || label[v] > labelBound) {
        sinceCheck = 0;
        // Past the bound no solution exists. Through a free operation the
        // rounded rise may take more than one simple cycle, so there the
        // cycle of the parent graph the labels rose along names it.
        if (findParentCycle(cycle,
                            /*anyCycle=*/anyFree && label[v] > labelBound))
          return false;
      }
    }
    return true;
  }

  /// The tail of local edge `j` in the direction of the search.
  unsigned sourceOf(unsigned j) const {
    const Dependence &edge = problem.dependences[edgeIds[j]];
    return localOf[reverse ? edge.target : edge.source];
  }

  /// How much once around `cycle` (global edges, against the search's
  /// direction) raises a start time under the rows: every time of an
  /// operation differs from its row by a multiple of II, so from any row.
  /// The walk starts at an operation in a row where there is one: from a
  /// free one the rise would depend on where it starts.
  __int128 getRoundedWeight(llvm::ArrayRef<unsigned> cycle) const {
    const std::vector<Dependence> &edges = problem.dependences;
    size_t size = cycle.size(), first = 0;
    while (first + 1 < size && rows[edges[cycle[first]].source] < 0)
      ++first;
    __int128 start = std::max<int64_t>(0, rows[edges[cycle[first]].source]);
    __int128 t = start;
    // `cycle` runs against the edges' direction here; walk it backwards.
    for (size_t k = 0; k < size; ++k) {
      const Dependence &edge = edges[cycle[(first + size - k) % size]];
      t = roundUpToRow(
          t + edgeWeight(latency(problem, edge.source), edge.distance, ii),
          rows[edge.target], ii);
    }
    return t - start;
  }

  /// A positive cycle in the parent graph (any cycle with `anyCycle`), if
  /// there is one.
  bool findParentCycle(std::vector<unsigned> &cycle, bool anyCycle) {
    auto parentOf = [&](unsigned v) {
      return parent[v] == kNone ? kNone : sourceOf(parent[v]);
    };
    // `v` is on a cycle: collect it in the dependences' direction.
    auto isPositive = [&](unsigned v) {
      cycle.clear();
      __int128 weight = 0;
      unsigned w = v;
      do {
        unsigned j = parent[w];
        cycle.push_back(edgeIds[j]);
        w = sourceOf(j);
        weight += edgeWeight(latencies[w], distances[j], ii);
      } while (w != v);
      if (!rows.empty())
        weight = getRoundedWeight(cycle);
      if (!reverse)
        std::reverse(cycle.begin(), cycle.end());
      if (weight > 0 || anyCycle)
        return true;
      cycle.clear();
      return false;
    };
    return cycles.find(llvm::seq<unsigned>(0, nodes.size()), parentOf,
                       isPositive);
  }

  const Problem &problem;
  bool ignoreDistances;
  LatencyModel latency;
  /// Search along the reversed edges (from the sinks).
  bool reverse;
  /// Global operation -> local index; stale entries are told apart by
  /// checking `nodes`.
  std::vector<unsigned> localOf;

  llvm::ArrayRef<unsigned> nodes;
  llvm::ArrayRef<int64_t> rows;
  /// Some operation of `rows` is free (row < 0).
  bool anyFree = false;
  std::vector<unsigned> offsets, targets, edgeIds;
  std::vector<uint64_t> distances, latencies;
  __int128 latencySum = 0;

  std::vector<int64_t> label;
  /// Local edge (index into `targets`) that set the label.
  std::vector<unsigned> parent;
  LabelCorrectingPasses passes;
  ParentCycleFinder cycles;

  uint64_t ii = 0;
  int64_t labelBound = 0;
  size_t checkEvery = 0, sinceCheck = 0;
};
} // namespace

void graph::groupByComponent(llvm::ArrayRef<unsigned> order,
                             const std::vector<unsigned> &component,
                             unsigned numComponents,
                             std::vector<unsigned> &members,
                             std::vector<unsigned> &offset) {
  offset.assign(numComponents + 1, 0);
  for (unsigned v : order)
    ++offset[component[v] + 1];
  for (unsigned c = 0; c < numComponents; ++c)
    offset[c + 1] += offset[c];
  members.resize(order.size());
  std::vector<unsigned> fill(offset.begin(), offset.end() - 1);
  for (unsigned v : order)
    members[fill[component[v]]++] = v;
}

/// Least labels t >= 0 with t_head >= t_tail + latency(tail) - distance * II
/// along every dependence, or along every reversed one when `Reverse` (a
/// template argument: the forward sweep is the ASAP schedulers' hot loop).
/// `order` is a topological order of the forward edges either way.
template <bool Reverse>
static LongestPathResult
longestPaths(const Problem &problem, uint64_t ii,
             llvm::ArrayRef<unsigned> order, bool ignoreDistances,
             std::vector<int64_t> &label, LatencyModel latency,
             llvm::ArrayRef<int64_t> rows = {}) {
  LongestPathResult result;
  const std::vector<Dependence> &edges = problem.dependences;
  size_t n = problem.size();
  label.assign(n, 0);
  std::vector<unsigned> reversedOrder;
  if (Reverse) {
    reversedOrder.assign(order.rbegin(), order.rend());
    order = reversedOrder;
  }
  /// What the neighbours of v along the search outside component `c`
  /// require (all of them when c is kNone).
  auto pull = [&](unsigned v, const std::vector<unsigned> *component,
                  unsigned c) {
    __int128 earliest = 0;
    for (unsigned e :
         Reverse ? problem.getOutEdges(v) : problem.getInEdges(v)) {
      const Dependence &edge = edges[e];
      unsigned from = Reverse ? edge.target : edge.source;
      if (component && (*component)[from] == c)
        continue;
      __int128 candidate = (__int128)label[from] +
                           edgeWeight(latency(problem, from),
                                      ignoreDistances ? 0 : edge.distance, ii);
      earliest = std::max(earliest, candidate);
    }
    if (!rows.empty())
      earliest = roundUpToRow(earliest, rows[v], ii);
    return (int64_t)earliest;
  };

  bool anyBackward =
      !ignoreDistances && llvm::any_of(edges, [](const Dependence &edge) {
        return edge.distance != 0;
      });
  if (!anyBackward) {
    // One sweep in topological order settles a DAG.
    for (unsigned v : order)
      label[v] = pull(v, nullptr, kNone);
    return result;
  }

  // Component by component, sources first: each is settled once, from the
  // final labels of the components before it, so improvements never travel
  // through the rest of the graph again.
  std::vector<unsigned> component, members, offset;
  unsigned numComponents = computeComponents(problem, component);
  groupByComponent(order, component, numComponents, members, offset);
  LongestPathSolver solver(problem, ignoreDistances, latency, Reverse);
  solver.setRows(rows);
  std::vector<int64_t> seeds;
  // Tarjan numbers sinks first.
  for (unsigned step = 0; step < numComponents; ++step) {
    unsigned c = Reverse ? step : numComponents - 1 - step;
    llvm::ArrayRef<unsigned> nodes =
        llvm::ArrayRef(members).slice(offset[c], offset[c + 1] - offset[c]);
    if (nodes.size() == 1 &&
        llvm::none_of(problem.getOutEdges(nodes[0]), [&](unsigned e) {
          return edges[e].target == nodes[0];
        })) {
      label[nodes[0]] = pull(nodes[0], nullptr, kNone);
      continue;
    }
    seeds.clear();
    for (unsigned v : nodes)
      seeds.push_back(pull(v, &component, c));
    solver.prepare(nodes);
    solver.seed(seeds);
    if (!solver.solve(ii, result.cycle)) {
      result.feasible = false;
      return result;
    }
    for (unsigned i = 0, k = nodes.size(); i < k; ++i)
      label[nodes[i]] = solver.getLabel(i);
  }
  return result;
}

LongestPathResult
graph::computeLongestPaths(const Problem &problem, uint64_t ii,
                           llvm::ArrayRef<unsigned> order, bool ignoreDistances,
                           std::vector<int64_t> &start, LatencyModel latency) {
  return longestPaths</*Reverse=*/false>(problem, ii, order, ignoreDistances,
                                         start, latency);
}

LongestPathResult graph::computeStagedStarts(const Problem &problem,
                                             uint64_t ii,
                                             llvm::ArrayRef<unsigned> order,
                                             llvm::ArrayRef<int64_t> rows,
                                             std::vector<int64_t> &start) {
  return longestPaths</*Reverse=*/false>(problem, ii, order,
                                         /*ignoreDistances=*/false, start, {},
                                         rows);
}

std::vector<int64_t> graph::computeEdgeWeights(const Problem &problem,
                                               uint64_t ii) {
  std::vector<int64_t> weight(problem.dependences.size());
  for (unsigned e = 0, m = weight.size(); e < m; ++e) {
    const Dependence &dep = problem.dependences[e];
    weight[e] = edgeWeight(problem.getLatency(dep.source), dep.distance, ii);
  }
  return weight;
}

bool graph::computeModuloTimeFrames(const Problem &problem, uint64_t ii,
                                    std::vector<int64_t> &earliest,
                                    std::vector<int64_t> &tail) {
  std::vector<unsigned> order;
  if (lowestIndexFirstOrder(problem, /*ignoreDistances=*/false, order) != kNone)
    return false;
  return computeLongestPaths(problem, ii, order, /*ignoreDistances=*/false,
                             earliest)
             .feasible &&
         computeTails(problem, ii, order, /*ignoreDistances=*/false, tail)
             .feasible;
}

LongestPathResult graph::computeTails(const Problem &problem, uint64_t ii,
                                      llvm::ArrayRef<unsigned> order,
                                      bool ignoreDistances,
                                      std::vector<int64_t> &tail,
                                      LatencyModel latency) {
  // tail(i) - latency(i) is a longest path from the sinks along the
  // reversed edges, each weighing its (original) source's latency.
  LongestPathResult result = longestPaths</*Reverse=*/true>(
      problem, ii, order, ignoreDistances, tail, latency);
  if (result.feasible)
    for (unsigned v = 0, n = problem.size(); v < n; ++v)
      tail[v] += latency(problem, v);
  return result;
}

void graph::computeHeights(const Problem &problem, bool ignoreDistances,
                           llvm::ArrayRef<unsigned> order,
                           std::vector<uint64_t> &height) {
  height.assign(problem.size(), 0);
  for (unsigned v : llvm::reverse(order)) {
    uint64_t below = 0;
    for (unsigned e : problem.getOutEdges(v)) {
      const Dependence &edge = problem.dependences[e];
      if (isForward(edge, ignoreDistances))
        below = std::max(below, height[edge.target]);
    }
    height[v] = below + problem.getLatency(v);
  }
}

//===----------------------------------------------------------------------===//
// RecMII
//===----------------------------------------------------------------------===//

static uint64_t ceilDiv(__int128 a, __int128 b) {
  return (uint64_t)std::min<__int128>((a + b - 1) / b, UINT64_MAX);
}

llvm::Error graph::recMIIError(const Problem &problem,
                               const RecMIIResult &result) {
  if (result.status == RecMIIResult::Status::ZeroDistanceCycle)
    return llvm::createStringError(
        "the dependences form a cycle of total distance 0: " +
        describeCycle(problem, result.witness));
  return llvm::createStringError("RecMII " + std::to_string(result.recMII) +
                                 " is more than the largest II, 4294967295");
}

namespace {
/// The RecMII search within one strongly connected component at a time.
class RecurrenceSearch {
public:
  RecurrenceSearch(const Problem &problem, llvm::ArrayRef<unsigned> order,
                   LatencyModel latency)
      : problem(problem), latency(latency),
        solver(problem, /*ignoreDistances=*/false, latency),
        pathLatency(problem.size(), 0) {
    numComponents = computeComponents(problem, component);
    groupByComponent(order, component, numComponents, members, offset);
  }

  unsigned getNumComponents() const { return numComponents; }
  const std::vector<unsigned> &getComponents() const { return component; }

  /// The operations of component `c`, in topological order.
  llvm::ArrayRef<unsigned> getMembers(unsigned c) const {
    return llvm::ArrayRef(members).slice(offset[c], offset[c + 1] - offset[c]);
  }

  /// Raises `low` to the smallest II >= `low` at which component `c` (of
  /// two or more operations) has no positive cycle; `witness` gets the last
  /// cycle that raised it. Stops with TooLarge once `low` passes `cap`.
  RecMIIResult::Status raise(unsigned c, uint64_t &low, uint64_t cap,
                             std::vector<unsigned> &witness);

private:
  const Problem &problem;
  LatencyModel latency;
  std::vector<unsigned> component, members, offset;
  unsigned numComponents = 0;
  LongestPathSolver solver;
  std::vector<__int128> pathLatency;
  std::vector<unsigned> cycle;
};
} // namespace

RecMIIResult::Status RecurrenceSearch::raise(unsigned c, uint64_t &low,
                                             uint64_t cap,
                                             std::vector<unsigned> &witness) {
  const std::vector<Dependence> &edges = problem.dependences;
  llvm::ArrayRef<unsigned> nodes = getMembers(c);
  // Split a cycle after each edge of positive distance: each piece is that
  // edge e = u -> v and a distance-0 path from v, with at most longest(v)
  // latency, the longest such path. So no cycle needs more than
  // max_e ceil(longest(v) / distance(e)): feasible at `high`. An infeasible
  // probe at p yields a cycle that needs more than p, often RecMII itself:
  // probes alternate between the lowest II not ruled out and bisection, so
  // neither weak cycles nor a wide range cost many.
  uint64_t high = low;
  for (unsigned u : llvm::reverse(nodes)) {
    __int128 longest = 0;
    for (unsigned e : problem.getOutEdges(u)) {
      const Dependence &edge = edges[e];
      if (edge.distance == 0 && component[edge.target] == c)
        longest = std::max<__int128>(longest, pathLatency[edge.target]);
    }
    pathLatency[u] = longest + latency(problem, u);
  }
  for (unsigned u : nodes)
    for (unsigned e : problem.getOutEdges(u)) {
      const Dependence &edge = edges[e];
      if (edge.distance != 0 && component[edge.target] == c)
        high = std::max(high, ceilDiv(pathLatency[edge.target], edge.distance));
    }
  if (low < high)
    solver.prepare(nodes);
  for (bool bisect = false; low < high; bisect = !bisect) {
    // The answer is usually near `low`: bisect within [low, 2 low].
    uint64_t probe =
        bisect ? low + std::min(high - low, std::max<uint64_t>(low, 2)) / 2
               : low;
    solver.seed();
    bool ok = solver.solve(probe, cycle);
    if (ok) {
      high = probe;
      continue;
    }
    if (cycle.empty()) { // not expected: keep the proven-feasible bound
      low = high;
      break;
    }
    __int128 sumLatency = 0, sumDistance = 0;
    for (unsigned e : cycle) {
      sumLatency += latency(problem, edges[e].source);
      sumDistance += edges[e].distance;
    }
    if (sumDistance == 0) {
      witness = cycle;
      return RecMIIResult::Status::ZeroDistanceCycle;
    }
    uint64_t needed = std::max(ceilDiv(sumLatency, sumDistance), probe + 1);
    if (needed > low) {
      low = needed;
      witness = cycle;
    }
    if (low > cap)
      return RecMIIResult::Status::TooLarge;
  }
  return RecMIIResult::Status::Ok;
}

RecMIIResult graph::computeRecurrenceMII(const Problem &problem,
                                         LatencyModel latency) {
  RecMIIResult result;
  const std::vector<Dependence> &edges = problem.dependences;
  std::vector<unsigned> order;
  if (!topologicalOrder(problem, /*ignoreDistances=*/false, order,
                        &result.witness)) {
    result.status = RecMIIResult::Status::ZeroDistanceCycle;
    return result;
  }

  // A self-loop is a cycle of its own.
  uint64_t ii = 1;
  for (unsigned e = 0, m = edges.size(); e < m; ++e) {
    const Dependence &edge = edges[e];
    if (edge.source != edge.target)
      continue;
    uint64_t bound = ceilDiv(latency(problem, edge.source), edge.distance);
    if (bound > ii) {
      ii = bound;
      result.witness = {e};
    }
  }
  if (ii > kMaxValue) {
    result.status = RecMIIResult::Status::TooLarge;
    result.recMII = ii;
    return result;
  }

  // Components of one operation hold no cycle but their self-loops.
  RecurrenceSearch search(problem, order, latency);
  for (unsigned c = 0, e = search.getNumComponents(); c < e; ++c) {
    if (search.getMembers(c).size() < 2)
      continue;
    result.status = search.raise(c, ii, kMaxValue, result.witness);
    if (result.status == RecMIIResult::Status::TooLarge)
      result.recMII = ii;
    if (result.status != RecMIIResult::Status::Ok)
      return result;
  }
  result.recMII = ii;
  return result;
}

void graph::computeRecurrenceBounds(const Problem &problem,
                                    llvm::ArrayRef<unsigned> order,
                                    std::vector<uint64_t> &bound) {
  const std::vector<Dependence> &edges = problem.dependences;
  RecurrenceSearch search(problem, order, LatencyModel{});
  const std::vector<unsigned> &component = search.getComponents();
  std::vector<uint64_t> low(search.getNumComponents(), 0);
  for (const Dependence &edge : edges)
    if (edge.source == edge.target)
      low[component[edge.source]] =
          std::max({low[component[edge.source]], uint64_t(1),
                    ceilDiv(problem.getLatency(edge.source), edge.distance)});
  std::vector<unsigned> witness;
  for (unsigned c = 0, e = search.getNumComponents(); c < e; ++c) {
    if (search.getMembers(c).size() < 2)
      continue;
    low[c] = std::max<uint64_t>(low[c], 1);
    search.raise(c, low[c], UINT64_MAX, witness);
  }
  bound.resize(problem.size());
  for (unsigned v = 0, n = problem.size(); v < n; ++v)
    bound[v] = low[component[v]];
}

graph::PathSearch::PathSearch(const Problem &problem, uint64_t ii,
                              bool ignoreDistances, bool backward,
                              LatencyModel latency)
    : problem(problem), ii(ii), ignoreDistances(ignoreDistances),
      backward(backward), latency(latency), label(problem.size(), kUnreached),
      improved(problem.size(), 0), queued(problem.size(), 0) {}

void graph::PathSearch::start(unsigned v, int64_t value) {
  if (label[v] == kUnreached)
    reached.push_back(v);
  label[v] = value;
  if (!queued[v]) {
    queued[v] = 1;
    queue.push_back(v);
  }
}

bool graph::PathSearch::run(llvm::function_ref<bool(const Dependence &)> keep) {
  size_t n = problem.size();
  for (unsigned v : reached)
    improved[v] = 0;
  while (!queue.empty()) {
    unsigned v = queue.front();
    queue.pop_front();
    queued[v] = 0;
    for (unsigned e :
         backward ? problem.getInEdges(v) : problem.getOutEdges(v)) {
      const Dependence &edge = problem.dependences[e];
      if (!keep(edge))
        continue;
      int64_t weight = edgeWeight(latency(problem, edge.source),
                                  ignoreDistances ? 0 : edge.distance, ii);
      unsigned next = backward ? edge.source : edge.target;
      int64_t offer = label[v] + weight;
      if (offer <= label[next])
        continue;
      if (label[next] == kUnreached) {
        reached.push_back(next);
        improved[next] = 0;
      }
      label[next] = offer;
      // Only a positive cycle raises a label more than |V| times.
      if (++improved[next] > n) {
        for (unsigned u : queue)
          queued[u] = 0;
        queue.clear();
        return false;
      }
      if (!queued[next]) {
        queued[next] = 1;
        queue.push_back(next);
      }
    }
  }
  return true;
}

void graph::PathSearch::clear() {
  for (unsigned v : reached)
    label[v] = kUnreached;
  reached.clear();
}

bool graph::computeComponentPaths(const Problem &problem, uint64_t ii,
                                  const std::vector<unsigned> &component,
                                  unsigned source, bool backward,
                                  std::vector<int64_t> &path,
                                  LatencyModel latency) {
  unsigned own = component[source];
  PathSearch search(problem, ii, /*ignoreDistances=*/false, backward, latency);
  search.start(source, 0);
  bool feasible = search.run([&](const Dependence &edge) {
    return component[edge.source] == own && component[edge.target] == own;
  });
  // Every member is reachable both ways.
  for (unsigned v : search.getReached())
    path[v] = search.getLabel(v);
  return feasible;
}

graph::Adjacency::Adjacency(const Problem &problem) {
  unsigned n = problem.size();
  inOffsets.reserve(n + 1);
  outOffsets.reserve(n + 1);
  in.reserve(problem.dependences.size());
  out.reserve(problem.dependences.size());
  inOffsets.push_back(0);
  outOffsets.push_back(0);
  for (unsigned v = 0; v < n; ++v) {
    for (unsigned e : problem.getInEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      in.push_back({dep.source, problem.getLatency(dep.source), dep.distance});
    }
    for (unsigned e : problem.getOutEdges(v)) {
      const Dependence &dep = problem.dependences[e];
      out.push_back({dep.target, problem.getLatency(v), dep.distance});
    }
    inOffsets.push_back(in.size());
    outOffsets.push_back(out.size());
  }
}

bool graph::hasPositiveCycle(const Problem &problem, uint64_t ii) {
  std::vector<unsigned> order;
  if (!topologicalOrder(problem, /*ignoreDistances=*/false, order))
    return true; // a cycle of distance 0: no II helps
  std::vector<int64_t> start;
  return !computeLongestPaths(problem, ii, order, false, start).feasible;
}

//===----------------------------------------------------------------------===//
// Critical chains
//===----------------------------------------------------------------------===//

void graph::computeEarliestStarts(
    const Problem &problem, llvm::ArrayRef<unsigned> order,
    bool ignoreDistances, std::vector<uint64_t> &start,
    llvm::function_ref<uint64_t(unsigned)> weight) {
  start.assign(problem.size(), 0);
  for (unsigned u : order) {
    uint64_t finish = start[u] + (weight ? weight(u) : problem.getLatency(u));
    for (unsigned e : problem.getOutEdges(u)) {
      const Dependence &edge = problem.dependences[e];
      if (isForward(edge, ignoreDistances))
        start[edge.target] = std::max(start[edge.target], finish);
    }
  }
}

std::vector<unsigned> graph::findTightChain(const Problem &problem,
                                            llvm::ArrayRef<uint64_t> start,
                                            llvm::ArrayRef<unsigned> order,
                                            bool ignoreDistances) {
  size_t n = problem.size();
  // first[v]: the earliest start of a tight chain that ends at v, through
  // the predecessor pred[v].
  std::vector<uint64_t> first(start.begin(), start.end());
  std::vector<unsigned> pred(n, kNone);
  for (unsigned u : order) {
    uint64_t finish = start[u] + problem.getLatency(u);
    for (unsigned e : problem.getOutEdges(u)) {
      const Dependence &edge = problem.dependences[e];
      unsigned v = edge.target;
      if (isForward(edge, ignoreDistances) && finish == start[v] &&
          first[u] < first[v]) {
        first[v] = first[u];
        pred[v] = u;
      }
    }
  }
  unsigned end = kNone;
  uint64_t endFinish = 0;
  for (unsigned v = 0; v < n; ++v) {
    uint64_t finish = start[v] + problem.getLatency(v);
    if (end == kNone || finish > endFinish ||
        (finish == endFinish && first[v] < first[end])) {
      end = v;
      endFinish = finish;
    }
  }
  std::vector<unsigned> chain;
  for (unsigned v = end; v != kNone; v = pred[v])
    chain.push_back(v);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::vector<unsigned> graph::orderCycle(const Problem &problem,
                                        llvm::ArrayRef<unsigned> edges) {
  std::vector<unsigned> cycle(edges.begin(), edges.end());
  const std::vector<Dependence> &all = problem.dependences;
  if (cycle.size() > 1 && all[cycle[0]].target != all[cycle[1]].source)
    std::reverse(cycle.begin(), cycle.end());
  auto carried =
      llvm::find_if(cycle, [&](unsigned e) { return all[e].distance != 0; });
  if (carried != cycle.end())
    std::rotate(cycle.begin(), carried, cycle.end());
  return cycle;
}
