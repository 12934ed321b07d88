//===- ILPFormulation.h - What the exact programs share ---------*- C++ -*-===//
//
// Private to the exact schedulers. Both integer programs (time-indexed for
// the resource-constrained models, Eichenberger-Davidson for the modulo
// ones) index every operation's start within a window [earliest, latest]
// from longest paths on the dependence graph, write one row per limited
// resource and step (or residue), are seeded by a heuristic schedule and go
// to CBC through the solver adapter; what they find is read back and
// verified on the view before it counts.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_ILPFORMULATION_H
#define SSP_SCHEDULING_ILPFORMULATION_H

#include "HeuristicSeed.h"
#include "ssp/Scheduling/SolverAdapters.h"

#include "ssp/Scheduling/ExactSchedulers.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Problem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched::ilp {

/// Above this many matrix entries the dependences fall back to the one-row
/// form, which keeps large programs loadable.
constexpr size_t kAggregatedEntryBudget = 1'000'000;

/// The largest program the exact schedulers build, in matrix entries: CBC
/// keeps several copies of it (the solver's, the preprocessed one, the
/// cuts' rows) at about 250 bytes per entry in all, so this caps the
/// memory of a solve near 2 GiB. Larger programs are refused with an error
/// before they are built.
constexpr size_t kMaxProgramEntries = 8'000'000;

/// Above this many entries CBC runs without preprocessing, with the plain
/// root LP and a single cut pass (MipOptions::light).
constexpr size_t kLightProgramEntries = 500'000;

/// The error for a program of `entries` estimated entries above the cap;
/// nothing when it fits.
std::optional<std::string> checkProgramSize(size_t entries,
                                            llvm::StringRef what);

/// Whether the run's deadline has passed.
bool pastDeadline(const SchedulerOptions &options);

/// Units an operation takes of one limited resource in its start step.
struct Usage {
  unsigned operation, units;
};

/// A limited resource and its users, for its rows.
struct ResourceRow {
  unsigned resource;
  unsigned limit;
  std::vector<Usage> users;
  uint64_t totalUnits = 0;
};

/// The step window of every operation.
struct Windows {
  std::vector<int64_t> earliest, latest;
};

/// What both programs read off a view that passed the input check of a
/// model the exact schedulers accept.
class ProgramInputs {
public:
  explicit ProgramInputs(const Problem &problem);

  const Problem &problem;
  /// The acyclic models constrain by every dependence, with distance 0.
  bool ignoreDistances;
  /// A topological order of the forward edges (graph::isForward).
  std::vector<unsigned> order;
  /// False when the forward edges have a cycle: no schedule exists.
  bool hasOrder = false;
  /// The limited resources in use, in the order of their first use (none
  /// for the models without resources).
  std::vector<ResourceRow> resources;
  /// Operations without a forward successor: the ones that can end last.
  std::vector<unsigned> sinks;

  int64_t latency(unsigned op) const { return problem.getLatency(op); }

  /// latency(source) - distance * II of a dependence.
  int64_t weight(const Dependence &edge, unsigned ii) const;

  /// max over operations of start + latency.
  int64_t length(const Schedule &schedule) const;

  /// The earliest starts at `ii`; nothing when a cycle has positive weight.
  std::optional<std::vector<int64_t>> earliestStarts(unsigned ii) const;

  /// The least time from each start to the end of the schedule at `ii`
  /// (latency included). Assumes no positive cycle.
  std::vector<int64_t> tails(unsigned ii) const;

  /// [earliest, horizon - tail] for every operation; nothing when a window
  /// is empty.
  std::optional<Windows> windows(unsigned ii,
                                 const std::vector<int64_t> &earliest,
                                 int64_t horizon) const;

  /// No schedule (of one iteration) is shorter than its critical path, nor
  /// than the steps a resource needs for its units: at most `limit` units
  /// start per step, from the earliest start of its users on, and the last
  /// of them still has its tail to run.
  int64_t lengthLowerBound(const std::vector<int64_t> &earliest,
                           const std::vector<int64_t> &tail) const;

  /// The least length in [lower, upper] at which the users of every
  /// resource can take slots t mod `ii` inside their windows [earliest,
  /// length - tail] without exceeding the limit in any slot; `upper` is the
  /// length of a modulo schedule at `ii` at hand.
  int64_t slotLengthBound(unsigned ii, const std::vector<int64_t> &earliest,
                          const std::vector<int64_t> &tail, int64_t lower,
                          int64_t upper) const;

  /// Why an operation can never be scheduled under the limits.
  std::optional<std::string> checkUnits() const;

  /// The serial list schedule over the forward edges, with II its length so
  /// that it is also a modulo schedule. Needs `hasOrder` and no `checkUnits`
  /// failure.
  Schedule listSchedule() const;
};

/// Replaces the problem's solution by `schedule` (with its II when
/// `cyclic`), when its start times fit.
llvm::Error writeSchedule(Problem &problem, const Schedule &schedule,
                          bool cyclic);

/// Writes `schedule` into the problem and verifies it there.
bool meetsConstraints(Problem &problem, const Schedule &schedule, bool cyclic);

/// CBC on `program` until the run's deadline, with the scheduler's threads.
solver::MipSolution solve(const solver::LinearProgram &program,
                          const SchedulerOptions &options,
                          bool firstSolution = false);

/// Optimal or feasible: the solution holds values.
bool isSolved(const solver::MipSolution &solution);

/// A lower bound from a solver bound that may carry rounding noise.
int64_t ceilBound(double bound);

/// Which of the `count` binaries from column `first` is set (one is, in a
/// solution): the offset of the last one above 1/2, 0 when none is.
unsigned readChoice(const solver::MipSolution &solution, int first,
                    unsigned count);

/// The two programs, each starting from `heuristic`'s schedule when it is
/// better than the list schedule.
llvm::Expected<ScheduleOutcome>
scheduleResourceConstrained(Problem &problem, const ProgramInputs &inputs,
                            const SchedulerOptions &options,
                            SeedScheduler heuristic);

llvm::Expected<ScheduleOutcome> scheduleModulo(Problem &problem,
                                               const ProgramInputs &inputs,
                                               const SchedulerOptions &options,
                                               SeedScheduler heuristic);

} // namespace orvane::ssp::sched::ilp

#endif // SSP_SCHEDULING_ILPFORMULATION_H
