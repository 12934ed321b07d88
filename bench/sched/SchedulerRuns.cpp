//===- SchedulerRuns.cpp - The runs of each scheduler ---------------------===//

#include "SchedulerRuns.h"

#include "ssp/Scheduling/Registry.h"

#include <algorithm>

using namespace orvane::ssp;
using namespace orvane::ssp::schedbench;
using llvm::StringRef;
using sched::ProblemKind;

// Turns the scheduler registry into a fixed table of labelled runs, and decides which runs fit a
// problem kind and which options each one gets. The table is built on the first call and then
// kept, so the pointers `findSpec` returns stay valid. An empty solver or objective in a spec
// leaves that option at its default. A separate helper derives a latency bound from resource use
// alone, without running a scheduler.
const std::vector<SchedulerSpec> &schedbench::getAllSchedulers() {
  static const std::vector<SchedulerSpec> specs = [] {
    std::vector<SchedulerSpec> specs;
    for (const sched::SchedulerInfo &info : sched::getSchedulers()) {
      if (info.solvers.size() <= 1) {
        specs.push_back({info.name.str(), info.name.str(), ""});
        continue;
      }
      for (sched::Solver solver : info.solvers) {
        std::string solverName = sched::getSolverInfo(solver).name.str();
        specs.push_back(
            {info.name.str() + "/" + solverName, info.name.str(), solverName});
      }
    }
    // The least lifetime sum at the optimal II, for the register figures.
    specs.push_back({"ilp/registers", "ilp", "", "registers"});
    // The same within the length of the heuristic's schedule, which keeps
    // its length first.
    specs.push_back({"ilp/registers@ims", "ilp", "", "registers", true});
    return specs;
  }();
  return specs;
}

bool schedbench::applies(StringRef name, ProblemKind kind) {
  if ((name == "ilp" || name == "sat") && kind == ProblemKind::Basic)
    return false;
  // `exact` runs one of the others.
  if (name == "exact")
    return false;
  return sched::lookupScheduler(name)->accepts(kind);
}

bool schedbench::applies(const SchedulerSpec &spec, ProblemKind kind) {
  // Only the register objective is limited to cyclic kinds; what remains is decided by the
  // scheduler's name.
  if (spec.objective == "registers" && !sched::isCyclic(kind))
    return false;
  return applies(spec.name, kind);
}

sched::SchedulerOptions
schedbench::makeSchedulerOptions(const SchedulerSpec &spec,
                                 std::optional<double> cycleTime,
                                 double timeLimit) {
  sched::SchedulerOptions options;
  options.scheduler = spec.name;
  if (!spec.solver.empty())
    options.solver = sched::parseSolver(spec.solver);
  if (!spec.objective.empty())
    options.objective = *sched::parseObjective(spec.objective);
  options.cycleTime = cycleTime;
  options.timeLimit = timeLimit;
  options.threads = 1;
  return options;
}

std::optional<unsigned>
schedbench::getResourceLatencyBound(const sched::Problem &p) {
  // No value means the kind has no resources, whereas 0 means that no limited resource is used.
  if (!p.kind || !sched::hasResources(*p.kind))
    return std::nullopt;
  std::vector<uint64_t> uses(p.resources.size(), 0);
  // The largest unsigned value is the neutral start for a minimum. Unused resources keep it, and
  // the `uses` test below stops it from reaching the bound.
  std::vector<unsigned> minLatency(p.resources.size(), ~0u);
  for (unsigned i = 0; i < p.operations.size(); ++i)
    for (unsigned r : p.operations[i].resources) {
      ++uses[r];
      minLatency[r] = std::min(minLatency[r], p.getLatency(i));
    }
  unsigned bound = 0;
  for (unsigned r = 0; r < p.resources.size(); ++r) {
    // A limit that is absent or zero gives no bound, and skipping zero also avoids dividing by it.
    if (!uses[r] || !p.resources[r].limit || !*p.resources[r].limit)
      continue;
    // Division rounded up: 7 uses of a resource with limit 2 need (7 + 1) / 2 = 4 steps. If the
    // shortest user has latency 3, the last one starts at step 3 at the earliest and the bound is
    // 4 - 1 + 3 = 6.
    uint64_t steps =
        (uses[r] + *p.resources[r].limit - 1) / *p.resources[r].limit;
    bound = std::max<unsigned>(bound, steps - 1 + minLatency[r]);
  }
  return bound;
}

const SchedulerSpec *schedbench::findSpec(StringRef label) {
  for (const SchedulerSpec &spec : getAllSchedulers())
    if (spec.label == label)
      return &spec;
  return nullptr;
}

bool schedbench::isExact(StringRef scheduler) {
  const sched::SchedulerInfo *info = sched::lookupScheduler(scheduler);
  return info && info->exact;
}
