//===- CanonicalOrder.cpp - Operations in an order of the loop ------------===//

#include "ssp/Scheduling/CanonicalOrder.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/SplitMix64.h"

#include "llvm/ADT/STLExtras.h"

#include <numeric>
#include <tuple>

using namespace orvane::ssp::sched;

/// Rounds of the neighbourhood hash: each reaches one dependence further.
static constexpr unsigned kHashRounds = 3;

// The value depends only on the bytes of the text, so equal names hash alike in every run.
static uint64_t hashText(llvm::StringRef text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Reading bytes as unsigned keeps those above 127 from sign-extending into the high bits.
  for (unsigned char c : text)
    hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

// Not symmetric in its arguments, so a list without a meaningful order has to be sorted before it
// is folded in.
static uint64_t combine(uint64_t hash, uint64_t value) {
  return mixBits(hash ^ mixBits(value));
}

std::vector<unsigned> graph::canonicalOrder(const Problem &problem) {
  size_t n = problem.size();
  std::vector<unsigned> order(n);
  std::iota(order.begin(), order.end(), 0u);
  bool ignoreDistances = ignoresDistances(problem);
  std::vector<unsigned> topological;
  // With a cycle of forward dependences there are no starts or heights to compare, so the index
  // order is returned unchanged.
  if (!topologicalOrder(problem, ignoreDistances, topological))
    return order;
  std::vector<uint64_t> earliest, height;
  computeEarliestStarts(problem, topological, ignoreDistances, earliest);
  computeHeights(problem, ignoreDistances, topological, height);

  std::vector<uint64_t> label(n), next(n);
  for (unsigned v = 0; v < n; ++v) {
    const Operation &operation = problem.operations[v];
    uint64_t hash = combine(
        problem.getLatency(v),
        operation.operatorType == kNone
            ? 0
            : hashText(problem.operatorTypes[operation.operatorType].name));
    std::vector<uint64_t> resources;
    for (unsigned r : operation.resources)
      resources.push_back(combine(hashText(problem.resources[r].name),
                                  problem.resources[r].limit.value_or(~0u)));
    // Sorting makes the label independent of the order in which the operation lists its resources.
    llvm::sort(resources);
    for (uint64_t resource : resources)
      hash = combine(hash, resource);
    label[v] = hash;
  }
  std::vector<uint64_t> around;
  for (unsigned round = 0; round < kHashRounds; ++round) {
    // Reads only `label` and writes only `next`, so each round sees its neighbours' previous
    // labels whatever the index order.
    for (unsigned v = 0; v < n; ++v) {
      uint64_t hash = label[v];
      around.clear();
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &edge = problem.dependences[e];
        around.push_back(combine(label[edge.source], edge.distance));
      }
      llvm::sort(around);
      for (uint64_t value : around)
        hash = combine(hash, value);
      hash = combine(hash, around.size());
      around.clear();
      for (unsigned e : problem.getOutEdges(v)) {
        const Dependence &edge = problem.dependences[e];
        // The complement tells outgoing from incoming edges: distance 1 enters as 1 above, but as
        // 2^64 - 2 here.
        around.push_back(combine(label[edge.target], ~uint64_t(edge.distance)));
      }
      llvm::sort(around);
      for (uint64_t value : around)
        hash = combine(hash, value);
      next[v] = combine(hash, around.size());
    }
    label.swap(next);
  }
  // Heights are swapped to sort descending: at equal starts, heights 7 and 3 compare as 3 < 7,
  // putting 7 first. The index comes last, making the order total, as llvm::sort is not stable.
  llvm::sort(order, [&](unsigned a, unsigned b) {
    return std::make_tuple(earliest[a], height[b], label[a],
                           problem.operations[a].name, a) <
           std::make_tuple(earliest[b], height[a], label[b],
                           problem.operations[b].name, b);
  });
  return order;
}
