//===- Explain.cpp - Why a schedule has its II and latency ----------------===//

#include "ssp/Scheduling/Explain.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Location.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/Path.h"

#include <algorithm>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::graph;

// Each operation's attribute is read as a dictionary from source operation name to a reason
// string, and an entry is matched against the in-edges of the operation that carries it. Entries
// whose value is not a string, or whose name matches no in-edge source, are dropped without a
// message.
std::vector<AssumedDependence>
orvane::ssp::sched::readAssumedDependences(const Problem &problem) {
  std::vector<AssumedDependence> assumed;
  for (unsigned v = 0, n = problem.size(); v < n; ++v) {
    mlir::Operation *op = problem.operations[v].op;
    if (!op)
      continue;
    auto entries =
        op->getAttrOfType<mlir::DictionaryAttr>(kAssumedDependencesAttr);
    if (!entries)
      continue;
    for (mlir::NamedAttribute entry : entries) {
      auto reason = llvm::dyn_cast<mlir::StringAttr>(entry.getValue());
      if (!reason)
        continue;
      // Memory dependences are auxiliary: prefer those over an SSA operand
      // from the same source.
      unsigned found = kNone;
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &edge = problem.dependences[e];
        if (problem.operations[edge.source].name != entry.getName().strref())
          continue;
        // The first match stands unless it is non-auxiliary and a later one is auxiliary. With
        // in-edges from one source in the order SSA, memory, memory, the second is picked.
        if (found == kNone ||
            (edge.isAuxiliary && !problem.dependences[found].isAuxiliary))
          found = e;
      }
      if (found != kNone)
        assumed.push_back({found, reason.getValue().str()});
    }
  }
  // explainRecurrence finds entries by binary search on the dependence index, so this order is a
  // precondition there, not just cosmetic.
  llvm::sort(assumed,
             [](const AssumedDependence &a, const AssumedDependence &b) {
               return a.dependence < b.dependence;
             });
  return assumed;
}

/// The resource whose ceil(units / limit) is `ii`; of several the busiest
/// (at an II of 1 every resource in use qualifies), then the first.
static void findBindingResource(const Problem &problem, uint64_t ii,
                                Explanation &result) {
  // Units are counted, not operations: an operation that lists a resource twice adds 2.
  std::vector<uint64_t> units(problem.resources.size(), 0);
  for (const Operation &operation : problem.operations)
    for (unsigned r : operation.resources)
      if (r < units.size())
        ++units[r];
  for (unsigned r = 0, e = units.size(); r < e; ++r) {
    std::optional<unsigned> limit = problem.resources[r].limit;
    // The integer form of ceil needs a nonzero limit, hence the tests before the division. With 5
    // units and a limit of 2 it gives (5 + 1) / 2 = 3.
    if (!limit || *limit == 0 || units[r] == 0 ||
        (units[r] + *limit - 1) / *limit != ii)
      continue;
    // Compares units / limit with the best so far by cross-multiplying, which avoids fractions. At
    // an II of 2, 3 uses of 2 units stay ahead of 4 uses of 3 units, since 4 * 2 = 8 <= 3 * 3 = 9.
    // Equality keeps the earlier resource.
    if (result.resource != kNone &&
        units[r] * result.limit <= result.users * *limit)
      continue;
    result.iiBound = Explanation::IIBound::ResMII;
    result.resource = r;
    result.users = units[r];
    result.limit = *limit;
  }
}

// Sums the latencies and distances around the witness cycle. These two totals are what justify the
// bound: latency 7 over distance 2 forces an II of at least ceil(7 / 2) = 4.
static void explainRecurrence(const Problem &problem,
                              llvm::ArrayRef<unsigned> witness,
                              llvm::ArrayRef<AssumedDependence> assumed,
                              Explanation &result) {
  result.iiBound = Explanation::IIBound::RecMII;
  result.cycleEdges = orderCycle(problem, witness);
  for (unsigned e : result.cycleEdges) {
    const Dependence &edge = problem.dependences[e];
    // Taking the source of each edge puts an operation on the cycle once per edge, in the order
    // orderCycle returned.
    result.cycle.push_back(edge.source);
    result.cycleLatency += problem.getLatency(edge.source);
    result.cycleDistance += edge.distance;
    auto it = llvm::partition_point(
        assumed, [&](const AssumedDependence &a) { return a.dependence < e; });
    // What is stored is the position in `assumed`, not the dependence index, so the result can
    // only be read together with the same array.
    if (it != assumed.end() && it->dependence == e)
      result.assumedOnCycle.push_back(it - assumed.begin());
  }
}

// Fills in two independent answers: what limits the II (cyclic models only) and which chain of
// operations sets the latency. If no topological order exists, the II part is still returned and
// the path stays empty, which describeLatency turns into an empty string.
Explanation orvane::ssp::sched::explainSchedule(
    const Problem &problem, const Bounds &bounds,
    const RecordedOutcome &outcome, llvm::ArrayRef<AssumedDependence> assumed) {
  Explanation result;
  bool cyclic = problem.kind && isCyclic(*problem.kind);
  if (cyclic) {
    result.iiFromSolution = problem.initiationInterval.has_value();
    // Without a solved II the lower bound itself is explained. It then equals bounds.mii, so the
    // AboveMII branch is reachable only with an II from the solution.
    result.ii = result.iiFromSolution ? problem.initiationInterval : bounds.mii;
  }
  if (result.ii && bounds.mii) {
    uint64_t ii = *result.ii;
    if (ii > *bounds.mii) {
      result.iiBound = Explanation::IIBound::AboveMII;
      result.mii = *bounds.mii;
      // A proven lower bound that reaches the II is as good as an optimality proof: for II 5, a
      // bound of 5 suffices and a bound of 4 does not.
      result.proven = outcome.isProvenOptimal() ||
                      (outcome.bound && *outcome.bound >= (int64_t)ii);
    } else if (ii == *bounds.mii) {
      // A recurrence first: more units do not lower it.
      if (bounds.recMII == ii && !bounds.recurrence.empty())
        explainRecurrence(problem, bounds.recurrence, assumed, result);
      else if (hasResources(*problem.kind))
        findBindingResource(problem, ii, result);
    }
  }

  // The solution's critical chain when every operation has a start time,
  // else the one of the critical path bound.
  bool ignore = ignoresDistances(problem);
  // The same `ignore` goes to the ordering, the earliest starts and the chain search, so that all
  // three agree on which dependences count.
  std::vector<unsigned> order;
  if (!topologicalOrder(problem, ignore, order))
    return result;
  std::vector<uint64_t> start;
  // all_of holds for an empty range, so the size test keeps an empty problem from being taken for
  // a solved one.
  result.pathFromSolution =
      problem.size() != 0 &&
      llvm::all_of(problem.operations, [](const Operation &operation) {
        return operation.startTime.has_value();
      });
  if (result.pathFromSolution) {
    start.reserve(problem.size());
    for (const Operation &operation : problem.operations)
      start.push_back(*operation.startTime);
  } else {
    computeEarliestStarts(problem, order, ignore, start);
  }
  result.path = findTightChain(problem, start, order, ignore);
  if (!result.path.empty()) {
    result.pathStart = start[result.path.front()];
    // Measured to the finish of the last operation, not its start: a chain starting at 2 whose
    // last operation starts at 9 with latency 3 has length 9 + 3 - 2 = 10.
    result.pathLength = start[result.path.back()] +
                        problem.getLatency(result.path.back()) -
                        result.pathStart;
  }
  return result;
}

// Gives "file:line", or "file:line:column" on request, with the directory stripped. The result is
// empty when there is no operation, no file location or a line of 0, and callers must allow for
// that.
std::string orvane::ssp::sched::describeLocation(const Problem &problem,
                                                 unsigned operation,
                                                 bool column) {
  mlir::Operation *op = problem.operations[operation].op;
  if (!op)
    return "";
  // findInstanceOf also looks inside nested locations such as fused ones, so an operation that
  // passes have merged can still be traced to a source line.
  auto loc = op->getLoc()->findInstanceOf<mlir::FileLineColLoc>();
  if (!loc || loc.getLine() == 0)
    return "";
  // The Twine pieces refer to temporaries, so str() has to be called within this same expression.
  std::string text = (llvm::sys::path::filename(loc.getFilename().strref()) +
                      ":" + llvm::Twine(loc.getLine()))
                         .str();
  if (column)
    text += ":" + std::to_string(loc.getColumn());
  return text;
}

// `assumed` must be the array that was given to explainSchedule, because assumedOnCycle holds
// positions in it.
std::string
orvane::ssp::sched::describeII(const Problem &problem,
                               const Explanation &explanation,
                               llvm::ArrayRef<AssumedDependence> assumed) {
  if (!explanation.ii || explanation.iiBound == Explanation::IIBound::None)
    return "";
  std::string text = (explanation.iiFromSolution ? "II " : "MII ") +
                     std::to_string(*explanation.ii) + ": ";
  switch (explanation.iiBound) {
  // Already handled by the early return; the case keeps the switch complete.
  case Explanation::IIBound::None:
    break;
  case Explanation::IIBound::ResMII: {
    const Resource &resource = problem.resources[explanation.resource];
    text += "resource @" + resource.name.str() + ", " +
            std::to_string(explanation.users) +
            (explanation.users == 1 ? " use of " : " uses of ") +
            std::to_string(explanation.limit) +
            (explanation.limit == 1 ? " unit" : " units");
    break;
  }
  case Explanation::IIBound::RecMII: {
    text += "recurrence " + describeCycle(problem, explanation.cycleEdges) +
            " (latency " + std::to_string(explanation.cycleLatency) +
            ", distance " + std::to_string(explanation.cycleDistance) + ")";
    // The location shown is that of the dependence's target, the operation whose attribute gave
    // the reason.
    auto where = [&](const AssumedDependence &dependence) {
      std::string loc = describeLocation(
          problem, problem.dependences[dependence.dependence].target,
          /*column=*/false);
      return loc.empty() ? "" : " (" + loc + ")";
    };
    if (explanation.assumedOnCycle.size() == 1) {
      const AssumedDependence &dependence =
          assumed[explanation.assumedOnCycle.front()];
      text += ", through a dependence assumed because " + dependence.reason +
              where(dependence);
    } else if (!explanation.assumedOnCycle.empty()) {
      text += ", through assumed dependences:";
      for (auto [i, index] : llvm::enumerate(explanation.assumedOnCycle)) {
        const AssumedDependence &dependence = assumed[index];
        const Dependence &edge = problem.dependences[dependence.dependence];
        text += (i ? "; " : " ") + problem.describeOperation(edge.source) +
                " -> " + problem.describeOperation(edge.target) + " because " +
                dependence.reason + where(dependence);
      }
    }
    break;
  }
  case Explanation::IIBound::AboveMII:
    text += "above MII " + std::to_string(explanation.mii) +
            (explanation.proven
                 ? ", and an exact scheduler proved no smaller II exists"
                 : "; no smaller II was proven impossible");
    break;
  }
  return text;
}

std::string
orvane::ssp::sched::describeLatency(const Problem &problem,
                                    const Explanation &explanation) {
  if (explanation.path.empty())
    return "";
  // A long path: name its ends and the first few between them.
  constexpr size_t kShown = 8;
  // The headline number is the step at which the chain ends, not its length. A chain of length 10
  // from step 2 reads "latency 12: ... (10 from step 2)".
  uint64_t end = explanation.pathStart + explanation.pathLength;
  std::string text =
      (explanation.pathFromSolution ? "latency " : "critical path ") +
      std::to_string(end) + ": ";
  llvm::ArrayRef<unsigned> path = explanation.path;
  for (size_t i = 0; i < path.size(); ++i) {
    // Nine operations are printed in full, since after the first eight only the last remains and
    // there is nothing to leave out. With ten, the ninth is replaced by "...".
    if (i == kShown && path.size() > kShown + 1) {
      text += " -> ... -> " + problem.describeOperation(path.back()) + " (" +
              std::to_string(path.size()) + " operations)";
      break;
    }
    text += (i ? " -> " : "") + problem.describeOperation(path[i]);
  }
  if (explanation.pathStart != 0)
    text += " (" + std::to_string(explanation.pathLength) + " from step " +
            std::to_string(explanation.pathStart) + ")";
  return text;
}
