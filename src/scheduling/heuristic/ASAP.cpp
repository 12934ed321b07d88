//===- ASAP.cpp - As-soon-as-possible scheduling --------------------------===//
//
// Every operation starts at the earliest step its dependences allow: the
// least solution of t_j >= t_i + latency(i) - distance * II, t >= 0. For the
// acyclic models that is one sweep in topological order; for the cyclic ones
// longest paths at the instance's II, or at RecMII when it has none.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/HeuristicSchedulers.h"

#include "ssp/Scheduling/StartTimes.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include <algorithm>
#include <numeric>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::graph;

/// The II a cyclic instance is scheduled at: its own, else RecMII.
static llvm::Expected<uint64_t> chooseII(const Problem &problem,
                                         const SchedulerOptions &options) {
  if (problem.initiationInterval) {
    if (*problem.initiationInterval == 0)
      return llvm::createStringError("II 0 is not positive");
    return *problem.initiationInterval;
  }
  RecMIIResult recMII = computeRecurrenceMII(problem);
  if (recMII.status != RecMIIResult::Status::Ok)
    return recMIIError(problem, recMII);
  if (options.maxII && recMII.recMII > *options.maxII)
    return llvm::createStringError("RecMII " + std::to_string(recMII.recMII) +
                                   " is more than the largest II allowed, " +
                                   std::to_string(*options.maxII));
  return recMII.recMII;
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::scheduleASAP(Problem &problem,
                                 const SchedulerOptions &options) {
  bool cyclic = !ignoresDistances(problem);
  // Longest paths do not depend on the topological order they sweep in;
  // index order, where it is one, reads the arrays in sequence.
  std::vector<unsigned> order;
  if (isIndexOrderTopological(problem, /*ignoreDistances=*/!cyclic)) {
    order.resize(problem.size());
    std::iota(order.begin(), order.end(), 0u);
  } else if (llvm::Error error = scheduleOrder(problem, order)) {
    return error;
  }

  uint64_t ii = 0;
  if (cyclic) {
    llvm::Expected<uint64_t> chosen = chooseII(problem, options);
    if (!chosen)
      return chosen.takeError();
    ii = *chosen;
  }

  std::vector<int64_t> start;
  LongestPathResult paths = computeLongestPaths(
      problem, ii, order, /*ignoreDistances=*/!cyclic, start);
  if (!paths.feasible) {
    // Only an II given with the instance can be too small.
    RecMIIResult recMII = computeRecurrenceMII(problem);
    return llvm::createStringError(
        "II " + std::to_string(ii) + " is below RecMII " +
        std::to_string(recMII.recMII) + " (recurrence " +
        describeCycle(problem, paths.cycle) + ")");
  }

  if (llvm::Error error = writeStartTimes(problem, start))
    return error;
  ScheduleOutcome outcome;
  if (cyclic) {
    problem.initiationInterval = (unsigned)ii;
    outcome.status = "ASAP at II " + std::to_string(ii);
  } else {
    outcome.status = "ASAP";
  }
  return outcome;
}
