//===- CriticalEdges.cpp - The edges that bound a schedule ----------------===//

#include "CriticalEdges.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include <algorithm>
#include <cstdint>

using namespace orvane::ssp;
using namespace orvane::ssp::view;
using sched::kNone;
using sched::Problem;

/// Marks the edges on a longest latency path over the forward edges (see
/// graph::isForward); false when those edges have a cycle.
static bool markCriticalPath(const Problem &problem, bool ignoreDistances,
                             CriticalEdges &result) {
  size_t n = problem.size();
  std::vector<unsigned> order;
  if (!sched::graph::topologicalOrder(problem, ignoreDistances, order))
    return false;

  // Earliest start from the sources, and the longest path from each start to
  // the end (its own latency included).
  std::vector<uint64_t> head, tail;
  sched::graph::computeEarliestStarts(problem, order, ignoreDistances, head);
  sched::graph::computeHeights(problem, ignoreDistances, order, tail);
  uint64_t length = 0;
  for (unsigned v = 0; v < n; ++v)
    length = std::max(length, head[v] + tail[v]);

  result.kind = CriticalEdges::Kind::CriticalPath;
  result.length = static_cast<unsigned>(std::min<uint64_t>(length, ~0u));
  for (unsigned v = 0; v < n; ++v)
    result.onOperation[v] = head[v] + tail[v] == length;
  for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e) {
    const sched::Dependence &dep = problem.dependences[e];
    result.onEdge[e] =
        sched::graph::isForward(dep, ignoreDistances) &&
        head[dep.source] + problem.getLatency(dep.source) + tail[dep.target] ==
            length;
  }
  return true;
}

/// Marks a cycle whose latency / distance ratio rounds up to RecMII: the
/// witness of the RecMII computation, or, where no cycle is tighter than
/// II = 1, one of positive latency. False when there is none.
static bool markRecurrence(const Problem &problem, CriticalEdges &result) {
  sched::graph::RecMIIResult recMII =
      sched::graph::computeRecurrenceMII(problem);
  if (recMII.status != sched::graph::RecMIIResult::Status::Ok)
    return false;
  std::vector<unsigned> cycle = std::move(recMII.witness);
  if (cycle.empty()) {
    // At II 0 every cycle of positive latency is a positive cycle.
    std::vector<unsigned> order;
    std::vector<int64_t> start;
    if (!sched::graph::topologicalOrder(problem, /*ignoreDistances=*/false,
                                        order))
      return false;
    sched::graph::LongestPathResult paths = sched::graph::computeLongestPaths(
        problem, 0, order, /*ignoreDistances=*/false, start);
    if (paths.feasible)
      return false;
    cycle = std::move(paths.cycle);
  }

  result.kind = CriticalEdges::Kind::Recurrence;
  for (unsigned e : cycle) {
    const sched::Dependence &dep = problem.dependences[e];
    result.onEdge[e] = true;
    result.onOperation[dep.target] = true;
    result.latency += problem.getLatency(dep.source);
    result.distance += dep.distance;
  }
  return true;
}

CriticalEdges view::findCriticalEdges(const Problem &problem,
                                      std::optional<unsigned> recMII) {
  CriticalEdges result;
  result.onEdge.assign(problem.dependences.size(), false);
  result.onOperation.assign(problem.size(), false);
  bool cyclic = problem.kind && sched::isCyclic(*problem.kind);
  if (!cyclic) {
    if (!markCriticalPath(problem, /*ignoreDistances=*/true, result))
      result.note = "the dependences have a cycle";
    return result;
  }
  if (recMII && *recMII >= 1 && markRecurrence(problem, result))
    return result;
  // No recurrence bounds the II: show the critical path of an iteration.
  std::string note = std::move(result.note);
  result.onEdge.assign(problem.dependences.size(), false);
  if (!markCriticalPath(problem, /*ignoreDistances=*/false, result))
    note = "the distance-0 dependences have a cycle";
  result.note = std::move(note);
  return result;
}

CriticalEdges view::findBindingElements(const Problem &problem,
                                        const sched::Explanation &why,
                                        std::optional<unsigned> recMII) {
  if (why.iiBound != sched::Explanation::IIBound::ResMII)
    return findCriticalEdges(problem, recMII);
  CriticalEdges result;
  result.kind = CriticalEdges::Kind::Resource;
  result.resource = why.resource;
  result.onEdge.assign(problem.dependences.size(), false);
  result.onOperation.assign(problem.size(), false);
  for (unsigned i = 0, n = problem.size(); i < n; ++i)
    result.onOperation[i] =
        llvm::is_contained(problem.operations[i].resources, why.resource);
  return result;
}
