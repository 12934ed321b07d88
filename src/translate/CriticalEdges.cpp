//===- CriticalEdges.cpp - The edges that bound a schedule ----------------===//

#include "CriticalEdges.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include <algorithm>
#include <cstdint>

using namespace orvane::ssp;
using namespace orvane::ssp::exporter;
using sched::kNone;
using sched::Problem;

/// Marks the edges on a longest latency path over the forward edges (see
/// graph::isForward) in `order`, a topological order of them.
static void markCriticalPath(const Problem &problem,
                             llvm::ArrayRef<unsigned> order,
                             CriticalEdges &result) {
  size_t n = problem.size();
  bool ignoreDistances = sched::graph::ignoresDistances(problem);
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
}

/// Marks a cycle whose latency / distance ratio rounds up to RecMII: the
/// witness of the RecMII computation, or, where no cycle is tighter than
/// II = 1, one of positive latency. False when there is none.
static bool markRecurrence(const sched::InstanceAnalysis &analysis,
                           CriticalEdges &result) {
  const Problem &problem = analysis.getProblem();
  std::vector<unsigned> cycle = analysis.getBounds().recurrence;
  if (cycle.empty()) {
    // At II 0 every cycle of positive latency is a positive cycle.
    const std::optional<std::vector<unsigned>> &order = analysis.getOrder();
    if (!order)
      return false;
    std::vector<int64_t> start;
    sched::graph::LongestPathResult paths = sched::graph::computeLongestPaths(
        problem, 0, *order, /*ignoreDistances=*/false, start);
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

CriticalEdges
exporter::findCriticalEdges(const sched::InstanceAnalysis &analysis) {
  const Problem &problem = analysis.getProblem();
  CriticalEdges result;
  result.onEdge.assign(problem.dependences.size(), false);
  result.onOperation.assign(problem.size(), false);
  const std::optional<std::vector<unsigned>> &order = analysis.getOrder();
  bool cyclic = problem.kind && sched::isCyclic(*problem.kind);
  if (!cyclic) {
    if (order)
      markCriticalPath(problem, *order, result);
    else
      result.note = "the dependences have a cycle";
    return result;
  }
  std::optional<unsigned> recMII = analysis.getBounds().recMII;
  if (recMII && *recMII >= 1 && markRecurrence(analysis, result))
    return result;
  // No recurrence bounds the II: show the critical path of an iteration.
  result.onEdge.assign(problem.dependences.size(), false);
  if (order)
    markCriticalPath(problem, *order, result);
  else
    result.note = "the distance-0 dependences have a cycle";
  return result;
}

CriticalEdges
exporter::findBindingElements(const sched::InstanceAnalysis &analysis) {
  const sched::Explanation &why = analysis.getExplanation();
  if (why.iiBound != sched::Explanation::IIBound::ResMII)
    return findCriticalEdges(analysis);
  const Problem &problem = analysis.getProblem();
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
