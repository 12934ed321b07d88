//===- ResourceDemands.cpp - Per-operation use of limited resources -------===//

#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/STLExtras.h"

#include <string>

using namespace orvane::ssp::sched;

// Turns the resources each operation lists into compact demands, one entry per limited resource
// with the units taken in one step. collectDemands runs first and stops at the first operation
// that can't fit by itself. numberResourcesInUse then rewrites the same lists in place, so a
// demand's resource indexes `limits` instead of problem.resources. It must therefore run once per
// collected list.
llvm::Error
orvane::ssp::sched::collectDemands(const Problem &problem,
                                   std::vector<DemandList> &demands) {
  demands.assign(problem.size(), {});
  for (unsigned i = 0, n = problem.size(); i < n; ++i) {
    DemandList &own = demands[i];
    for (unsigned resource : problem.operations[i].resources) {
      // A resource without a limit can't constrain a schedule, so it gets no demand; an index past
      // the table is skipped too.
      if (resource >= problem.resources.size() ||
          !problem.resources[resource].limit)
        continue;
      auto it = llvm::find_if(
          own, [&](const Demand &d) { return d.resource == resource; });
      // Repeats add up: resources 2, 5, 2 become two units of 2 and one of 5.
      if (it == own.end())
        own.push_back({resource, 1});
      else
        ++it->units;
    }
    for (const Demand &demand : own) {
      unsigned limit = *problem.resources[demand.resource].limit;
      std::string name =
          "@" + formatName(problem.resources[demand.resource].name);
      if (limit == 0)
        return llvm::createStringError(
            "resource " + name + " has limit 0 but " +
            problem.describeOperation(i) + " uses it");
      if (demand.units > limit)
        return llvm::createStringError(
            problem.describeOperation(i) + " uses resource " + name + " " +
            std::to_string(demand.units) +
            " times in one step but its limit is " + std::to_string(limit));
    }
  }
  return llvm::Error::success();
}

void orvane::ssp::sched::numberResourcesInUse(const Problem &problem,
                                              std::vector<DemandList> &demands,
                                              std::vector<unsigned> &limits,
                                              std::vector<unsigned> *original) {
  std::vector<unsigned> number(problem.resources.size(), kNone);
  for (DemandList &own : demands)
    for (Demand &demand : own) {
      unsigned &index = number[demand.resource];
      // `index` refers into the table, so numbers follow first use and later demands reuse them.
      if (index == kNone) {
        index = limits.size();
        limits.push_back(*problem.resources[demand.resource].limit);
        if (original)
          original->push_back(demand.resource);
      }
      demand.resource = index;
    }
}
