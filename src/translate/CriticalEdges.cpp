//===- CriticalEdges.cpp - The edges that bound a schedule ----------------===//

#include "CriticalEdges.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include <algorithm>
#include <cstdint>

using namespace orvane::ssp;
using namespace orvane::ssp::view;
using sched::kNone;
using sched::Problem;

/// Marks the edges on a longest latency path over the edges `usable` admits;
/// false when those edges have a cycle.
template <typename Usable>
static bool markCriticalPath(const Problem &problem, Usable usable,
                             CriticalEdges &result) {
  size_t n = problem.size();
  // Kahn's order over the usable edges.
  std::vector<unsigned> inDegree(n, 0), order;
  order.reserve(n);
  for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e)
    if (usable(e))
      ++inDegree[problem.dependences[e].target];
  for (unsigned v = 0; v < n; ++v)
    if (inDegree[v] == 0)
      order.push_back(v);
  for (size_t i = 0; i < order.size(); ++i)
    for (unsigned e : problem.getOutEdges(order[i]))
      if (usable(e) && --inDegree[problem.dependences[e].target] == 0)
        order.push_back(problem.dependences[e].target);
  if (order.size() != n)
    return false;

  // Earliest start from the sources, and the longest path from each start to
  // the end (its own latency included).
  std::vector<uint64_t> head(n, 0), tail(n, 0);
  for (unsigned v : order)
    for (unsigned e : problem.getOutEdges(v))
      if (usable(e)) {
        unsigned w = problem.dependences[e].target;
        head[w] = std::max(head[w], head[v] + problem.getLatency(v));
      }
  uint64_t length = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    unsigned v = *it;
    uint64_t longest = 0;
    for (unsigned e : problem.getOutEdges(v))
      if (usable(e))
        longest = std::max(longest, tail[problem.dependences[e].target]);
    tail[v] = problem.getLatency(v) + longest;
    length = std::max(length, head[v] + tail[v]);
  }

  result.kind = CriticalEdges::Kind::CriticalPath;
  result.length = static_cast<unsigned>(std::min<uint64_t>(length, ~0u));
  for (unsigned v = 0; v < n; ++v)
    result.onOperation[v] = head[v] + tail[v] == length;
  for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e) {
    const sched::Dependence &dep = problem.dependences[e];
    result.onEdge[e] =
        usable(e) &&
        head[dep.source] + problem.getLatency(dep.source) + tail[dep.target] ==
            length;
  }
  return true;
}

/// Marks a cycle with positive weight under latency - distance * ii, found
/// by a queue-based Bellman-Ford for longest paths on the edges inside the
/// components; a cycle among the parent edges is such a cycle. False when
/// there is none or the search ran out of its budget (`note` says which).
static bool markRecurrence(const Problem &problem, unsigned ii,
                           CriticalEdges &result) {
  size_t n = problem.size();
  std::vector<unsigned> component;
  sched::graph::computeComponents(problem, component);
  auto inside = [&](unsigned e) {
    const sched::Dependence &dep = problem.dependences[e];
    return component[dep.source] == component[dep.target];
  };
  size_t insideEdges = 0;
  std::vector<bool> active(n, false);
  for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e)
    if (inside(e)) {
      ++insideEdges;
      active[problem.dependences[e].source] = true;
    }
  if (insideEdges == 0)
    return false;
  auto weight = [&](unsigned e) {
    const sched::Dependence &dep = problem.dependences[e];
    return static_cast<int64_t>(problem.getLatency(dep.source)) -
           static_cast<int64_t>(dep.distance) * ii;
  };

  std::vector<int64_t> best(n, 0);
  std::vector<unsigned> parent(n, kNone), queue, stamp(n, kNone);
  std::vector<bool> queued(n, false);
  for (unsigned v = 0; v < n; ++v)
    if (active[v]) {
      queue.push_back(v);
      queued[v] = true;
    }
  size_t activeNodes = queue.size();

  // Looks for a cycle among the parent edges; linear.
  auto findParentCycle = [&]() -> unsigned {
    std::fill(stamp.begin(), stamp.end(), kNone);
    std::vector<bool> done(n, false);
    for (unsigned start = 0; start < n; ++start) {
      unsigned v = start;
      while (!done[v] && stamp[v] == kNone && parent[v] != kNone) {
        stamp[v] = start;
        v = problem.dependences[parent[v]].source;
      }
      if (!done[v] && stamp[v] == start)
        return v;
      for (unsigned u = start; !done[u];) {
        done[u] = true;
        if (parent[u] == kNone)
          break;
        u = problem.dependences[parent[u]].source;
      }
    }
    return kNone;
  };

  const size_t budget = 64 * (insideEdges + activeNodes) + 4096;
  size_t relaxations = 0, sinceCheck = 0;
  unsigned cycleNode = kNone;
  for (size_t head = 0; head < queue.size() && cycleNode == kNone; ++head) {
    unsigned v = queue[head];
    queued[v] = false;
    for (unsigned e : problem.getOutEdges(v)) {
      if (!inside(e))
        continue;
      unsigned w = problem.dependences[e].target;
      if (best[v] + weight(e) <= best[w])
        continue;
      best[w] = best[v] + weight(e);
      parent[w] = e;
      if (!queued[w]) {
        queued[w] = true;
        queue.push_back(w);
      }
      ++relaxations;
      if (++sinceCheck >= activeNodes) {
        sinceCheck = 0;
        cycleNode = findParentCycle();
        if (cycleNode != kNone)
          break;
      }
    }
    if (relaxations > budget) {
      result.note = "the search for the recurrence that gives RecMII stopped "
                    "after " +
                    std::to_string(relaxations) + " relaxations";
      return false;
    }
    // Keep the queue's storage bounded by what is still waiting.
    if (head > 4 * activeNodes) {
      queue.erase(queue.begin(), queue.begin() + head + 1);
      head = static_cast<size_t>(-1);
    }
  }
  if (cycleNode == kNone)
    cycleNode = findParentCycle();
  if (cycleNode == kNone)
    return false;

  result.kind = CriticalEdges::Kind::Recurrence;
  unsigned v = cycleNode;
  do {
    unsigned e = parent[v];
    const sched::Dependence &dep = problem.dependences[e];
    result.onEdge[e] = true;
    result.onOperation[v] = true;
    result.latency += problem.getLatency(dep.source);
    result.distance += dep.distance;
    v = dep.source;
  } while (v != cycleNode);
  return true;
}

CriticalEdges view::findCriticalEdges(const Problem &problem,
                                      std::optional<unsigned> recMII) {
  CriticalEdges result;
  result.onEdge.assign(problem.dependences.size(), false);
  result.onOperation.assign(problem.size(), false);
  bool cyclic = problem.kind && sched::isCyclic(*problem.kind);
  if (!cyclic) {
    if (!markCriticalPath(
            problem, [](unsigned) { return true; }, result))
      result.note = "the dependences have a cycle";
    return result;
  }
  // The recurrence that gives RecMII is positive at II = RecMII - 1 (at
  // RecMII - 1 = 0: any cycle with latency).
  if (recMII && *recMII >= 1 && markRecurrence(problem, *recMII - 1, result))
    return result;
  // No recurrence bounds the II: show the critical path of an iteration.
  std::string note = std::move(result.note);
  result.onEdge.assign(problem.dependences.size(), false);
  if (!markCriticalPath(
          problem,
          [&](unsigned e) { return problem.dependences[e].distance == 0; },
          result))
    note = "the distance-0 dependences have a cycle";
  result.note = std::move(note);
  return result;
}
