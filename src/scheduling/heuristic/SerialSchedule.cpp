//===- SerialSchedule.cpp - Serial list scheduling ------------------------===//

#include "ssp/Scheduling/SerialSchedule.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include "llvm/ADT/SmallVector.h"

#include <algorithm>
#include <queue>

using namespace orvane::ssp::sched;

ReservationTable::ReservationTable(const Problem &problem) {
  for (const Resource &resource : problem.resources)
    limits.push_back(resource.limit.value_or(0));
}

uint64_t ReservationTable::findFit(unsigned resource, unsigned units,
                                   uint64_t step) {
  unsigned limit = limits[resource];
  while (true) {
    step = skipFull(resource, step);
    auto it = slots.find({resource, step});
    unsigned used = it == slots.end() ? 0 : it->second.used;
    if (used + units <= limit)
      return step;
    ++step;
  }
}

void ReservationTable::reserve(unsigned resource, unsigned units,
                               uint64_t step) {
  Slot &slot = slots[{resource, step}];
  slot.used += units;
  if (slot.used >= limits[resource])
    slot.next = step + 1;
}

bool ReservationTable::fits(unsigned resource, unsigned units,
                            uint64_t step) const {
  auto it = slots.find({resource, step});
  unsigned used = it == slots.end() ? 0 : it->second.used;
  return used + units <= limits[resource];
}

uint64_t ReservationTable::skipFull(unsigned resource, uint64_t step) {
  llvm::SmallVector<uint64_t, 8> path;
  unsigned limit = limits[resource];
  while (true) {
    auto it = slots.find({resource, step});
    if (it == slots.end() || it->second.used < limit)
      break;
    path.push_back(step);
    step = it->second.next;
  }
  for (uint64_t visited : path)
    slots[{resource, visited}].next = step;
  return step;
}

std::vector<uint64_t> orvane::ssp::sched::scheduleSerially(
    const Problem &problem, bool ignoreDistances,
    llvm::ArrayRef<DemandList> demands, llvm::ArrayRef<uint64_t> height) {
  unsigned n = problem.size();
  const std::vector<Dependence> &edges = problem.dependences;
  std::priority_queue<unsigned, std::vector<unsigned>, LowerPriority> ready(
      LowerPriority{height});
  std::vector<uint64_t> start(n, 0), earliest(n, 0);
  std::vector<unsigned> pending(n, 0);
  for (const Dependence &edge : edges)
    if (graph::isForward(edge, ignoreDistances))
      ++pending[edge.target];
  for (unsigned i = 0; i < n; ++i)
    if (pending[i] == 0)
      ready.push(i);
  ReservationTable table(problem);
  while (!ready.empty()) {
    unsigned op = ready.top();
    ready.pop();
    uint64_t step = earliest[op];
    // Every resource's first fit, until all agree.
    for (bool moved = true; moved;) {
      moved = false;
      for (const Demand &demand : demands[op]) {
        uint64_t fit = table.findFit(demand.resource, demand.units, step);
        if (fit != step) {
          step = fit;
          moved = true;
        }
      }
    }
    for (const Demand &demand : demands[op])
      table.reserve(demand.resource, demand.units, step);
    start[op] = step;
    uint64_t finish = step + problem.getLatency(op);
    for (unsigned e : problem.getOutEdges(op)) {
      const Dependence &edge = edges[e];
      if (!graph::isForward(edge, ignoreDistances))
        continue;
      earliest[edge.target] = std::max(earliest[edge.target], finish);
      if (--pending[edge.target] == 0)
        ready.push(edge.target);
    }
  }
  return start;
}
