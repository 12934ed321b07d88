//===- SchedulerRuns.h - The runs of each scheduler -------------*- C++ -*-===//

#ifndef SSP_BENCH_SCHED_SCHEDULERRUNS_H
#define SSP_BENCH_SCHED_SCHEDULERRUNS_H

#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/SchedulerOptions.h"

#include "llvm/ADT/StringRef.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::schedbench {

struct SchedulerSpec {
  std::string label; // "sdc/clp"
  std::string name;  // "sdc"
  std::string solver;
  /// An objective other than the default ("ilp/registers").
  std::string objective = {};
  /// The schedule may be no longer than the one `ims` finds on the same
  /// instance ("ilp/registers@ims"); it runs only when asked for by name.
  bool withinImsLength = false;
};

/// One run per scheduler of the registry, and per solver for a scheduler
/// with a choice of them ("sdc/clp").
const std::vector<SchedulerSpec> &getAllSchedulers();

/// The run of that label, or null.
const SchedulerSpec *findSpec(llvm::StringRef label);

/// Which schedulers the quality suite runs on each model: all that apply,
/// except the exact one on plain DAGs, whose optimum is the critical path.
bool applies(llvm::StringRef name, sched::ProblemKind kind);
bool applies(const SchedulerSpec &spec, sched::ProblemKind kind);

/// The exact schedulers, whose proofs the suite compares.
bool isExact(llvm::StringRef scheduler);

sched::SchedulerOptions makeSchedulerOptions(const SchedulerSpec &spec,
                                             std::optional<double> cycleTime,
                                             double timeLimit);

/// A lower bound on the latency of a resource-constrained schedule: a
/// resource of limit L used U times needs ceil(U/L) steps, and its last user
/// still runs for its latency.
std::optional<unsigned> getResourceLatencyBound(const sched::Problem &p);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_SCHEDULERRUNS_H
