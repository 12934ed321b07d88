//===- TestProblems.h - Small problems built by hand ------------*- C++ -*-===//
//
// Problems the scheduler tests spell out operation by operation, and the
// makespan of a scheduled one.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_UNITTESTS_TESTPROBLEMS_H
#define SSP_UNITTESTS_TESTPROBLEMS_H

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Problem.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched::test {

/// An empty view of model `kind`, to be filled and finalized.
inline std::unique_ptr<Problem> makeEmptyProblem(ProblemKind kind) {
  auto problem = std::make_unique<Problem>();
  problem->kind = kind;
  problem->problemName = getProblemKindName(kind).str();
  return problem;
}

/// A dependence by operation indices.
struct Edge {
  unsigned source, target, distance = 0;
};

/// An operator type; the delays count in the chaining models only.
struct Type {
  unsigned latency;
  double incomingDelay = 0, outgoingDelay = 0;
};

/// Operation i has operator type `types[typeOf[i]]`, or `types[i]` when
/// `typeOf` is empty.
inline std::unique_ptr<Problem> makeProblem(ProblemKind kind,
                                            std::vector<Type> types,
                                            std::vector<Edge> edges,
                                            std::vector<unsigned> typeOf = {}) {
  auto problem = makeEmptyProblem(kind);
  for (unsigned i = 0; i < types.size(); ++i)
    problem->addOperatorType(
        "t" + std::to_string(i), types[i].latency,
        isChaining(kind) ? std::optional(types[i].incomingDelay) : std::nullopt,
        isChaining(kind) ? std::optional(types[i].outgoingDelay)
                         : std::nullopt);
  if (typeOf.empty())
    for (unsigned i = 0; i < types.size(); ++i)
      typeOf.push_back(i);
  for (unsigned i = 0; i < typeOf.size(); ++i)
    problem->addOperation("op" + std::to_string(i), typeOf[i]);
  for (Edge edge : edges)
    problem->addDependence(edge.source, edge.target, edge.distance);
  problem->finalize();
  return problem;
}

/// The end of the last operation of a scheduled view.
inline unsigned makespan(const Problem &problem) {
  unsigned length = 0;
  for (unsigned i = 0; i < problem.size(); ++i)
    length = std::max(length,
                      *problem.operations[i].startTime + problem.getLatency(i));
  return length;
}

} // namespace orvane::ssp::sched::test

#endif // SSP_UNITTESTS_TESTPROBLEMS_H
