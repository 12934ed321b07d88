//===- ModuloRestaging.cpp - Least stages for a modulo schedule -----------===//
//
// See ModuloRestaging.h. The iterative scheduler and the searches after it
// leave an operation that holds no units wherever the table made its
// neighbours go; on a long chain through recurrences whose rows are fixed
// (a saturated resource), each such operation may wait up to II - 1 steps
// for nothing. Only the rows of the operations that hold units matter to
// the table, so with those fixed the shortest schedule is a longest-path
// problem, solved in a few linear passes.
//
//===----------------------------------------------------------------------===//

#include "ModuloRestaging.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/STLExtras.h"

using namespace orvane::ssp::sched;

bool orvane::ssp::sched::restageModuloSchedule(const Problem &problem,
                                               uint64_t ii,
                                               std::vector<int64_t> &time) {
  unsigned n = problem.size();
  if (ii == 0 || time.size() != n)
    return false;
  std::vector<DemandList> demands;
  if (llvm::Error error = collectDemands(problem, demands)) {
    llvm::consumeError(std::move(error));
    return false;
  }
  std::vector<unsigned> order;
  if (graph::lowestIndexFirstOrder(problem, /*ignoreDistances=*/false, order) !=
      kNone)
    return false;
  int64_t modulus = static_cast<int64_t>(ii);
  std::vector<int64_t> rows(n, -1);
  for (unsigned v = 0; v < n; ++v)
    if (!demands[v].empty())
      rows[v] = (time[v] % modulus + modulus) % modulus;
  std::vector<int64_t> staged;
  if (!graph::computeStagedStarts(problem, ii, order, rows, staged).feasible)
    return false;
  // Moving every operation by the same amount keeps all conflicts apart.
  int64_t earliest = staged.empty() ? 0 : *llvm::min_element(staged);
  for (int64_t &t : staged)
    t -= earliest;
  int64_t length = getScheduleLength<int64_t>(problem, time) -
                   (time.empty() ? 0 : *llvm::min_element(time));
  if (getScheduleLength<int64_t>(problem, staged) >= length)
    return false;
  time = std::move(staged);
  return true;
}
