//===- Bounds.cpp - Lower bounds on latency and II ------------------------===//
//
// The bounds, on the graph routines of DependenceGraph.h.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/StartTimes.h"

#include "llvm/ADT/STLExtras.h"

#include <algorithm>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::graph;

//===----------------------------------------------------------------------===//
// Bounds
//===----------------------------------------------------------------------===//

/// The critical path in full width over `order`, a topological order of
/// the forward dependences; nothing without one (they form a cycle).
static std::optional<uint64_t>
getWideCriticalPath(const Problem &problem,
                    const std::optional<std::vector<unsigned>> &order) {
  if (!order)
    return std::nullopt;
  std::vector<uint64_t> height;
  computeHeights(problem, ignoresDistances(problem), *order, height);
  return height.empty() ? 0 : *llvm::max_element(height);
}

/// A topological order of the forward dependences, if they have one.
static std::optional<std::vector<unsigned>>
getForwardOrder(const Problem &problem) {
  std::vector<unsigned> order;
  if (!topologicalOrder(problem, ignoresDistances(problem), order))
    return std::nullopt;
  return order;
}

std::optional<unsigned>
orvane::ssp::sched::getCriticalPathLength(const Problem &problem) {
  std::optional<uint64_t> length =
      getWideCriticalPath(problem, getForwardOrder(problem));
  if (!length || *length > kMaxValue)
    return std::nullopt;
  return *length;
}

std::optional<unsigned> orvane::ssp::sched::getResMII(const Problem &problem) {
  std::vector<uint64_t> units(problem.resources.size(), 0);
  for (const Operation &operation : problem.operations)
    for (unsigned r : operation.resources)
      if (r < units.size())
        ++units[r];
  uint64_t mii = 1;
  for (unsigned r = 0, e = units.size(); r < e; ++r) {
    std::optional<unsigned> limit = problem.resources[r].limit;
    if (!limit || units[r] == 0)
      continue;
    if (*limit == 0)
      return std::nullopt;
    mii = std::max(mii, (units[r] + *limit - 1) / *limit);
  }
  return mii;
}

std::optional<unsigned> orvane::ssp::sched::getRecMII(const Problem &problem) {
  RecMIIResult result = computeRecurrenceMII(problem);
  if (result.status != RecMIIResult::Status::Ok)
    return std::nullopt;
  return result.recMII;
}

std::optional<unsigned>
orvane::ssp::sched::getScheduleLatency(const Problem &problem) {
  std::optional<std::vector<uint64_t>> start = readStartTimes(problem);
  if (!start)
    return std::nullopt;
  uint64_t latency = getScheduleLength<uint64_t>(problem, *start);
  if (latency > kMaxValue)
    return std::nullopt;
  return latency;
}

Bounds orvane::ssp::sched::computeBounds(const Problem &problem) {
  std::optional<RecMIIResult> recurrence;
  if (problem.kind && isCyclic(*problem.kind))
    recurrence = computeRecurrenceMII(problem);
  return computeBounds(problem, getForwardOrder(problem),
                       recurrence ? &*recurrence : nullptr);
}

Bounds orvane::ssp::sched::computeBounds(
    const Problem &problem, const std::optional<std::vector<unsigned>> &order,
    const RecMIIResult *recurrence) {
  Bounds bounds;
  // The latency bound holds for every model: for the cyclic ones it bounds
  // the latency of one iteration.
  if (std::optional<uint64_t> length = getWideCriticalPath(problem, order)) {
    if (*length > kMaxValue)
      bounds.criticalPathTooLarge = true;
    else
      bounds.criticalPath = *length;
  }
  if (!problem.kind)
    return bounds;
  ProblemKind kind = *problem.kind;
  // Without limits that bind, resources allow any II (ResMII 1). For
  // SharedOperatorsProblem ResMII is the number of distinct steps the
  // busiest resource needs; it has no II, hence no MII.
  if (hasResources(kind))
    bounds.resMII = getResMII(problem);
  else if (isCyclic(kind))
    bounds.resMII = 1;
  if (isCyclic(kind) && recurrence) {
    if (recurrence->status == RecMIIResult::Status::Ok) {
      bounds.recMII = recurrence->recMII;
      bounds.recurrence = recurrence->witness;
    }
    bounds.recMIITooLarge =
        recurrence->status == RecMIIResult::Status::TooLarge;
    if (bounds.resMII && bounds.recMII)
      bounds.mii = std::max(*bounds.resMII, *bounds.recMII);
  }
  return bounds;
}

llvm::SmallVector<std::string, 4>
orvane::ssp::sched::describeBounds(const Bounds &bounds) {
  llvm::SmallVector<std::string, 4> text;
  const std::string tooLarge = " above " + std::to_string(graph::kMaxValue);
  if (bounds.criticalPath)
    text.push_back("critical path " + std::to_string(*bounds.criticalPath));
  else if (bounds.criticalPathTooLarge)
    text.push_back("critical path" + tooLarge);
  if (bounds.resMII)
    text.push_back("ResMII " + std::to_string(*bounds.resMII));
  if (bounds.recMII)
    text.push_back("RecMII " + std::to_string(*bounds.recMII));
  else if (bounds.recMIITooLarge)
    text.push_back("RecMII" + tooLarge);
  if (bounds.mii)
    text.push_back("MII " + std::to_string(*bounds.mii));
  else if (bounds.recMIITooLarge)
    text.push_back("MII" + tooLarge);
  return text;
}
