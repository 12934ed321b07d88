//===- Schedulers.h - One entry point per scheduler -------------*- C++ -*-===//
//
// Every scheduler takes a view that passed the input check for its model and
// either writes a solution into it (start times, in-cycle starts, II) or
// fails with a reason, leaving the view's solution unspecified. None of them
// touches MLIR.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SCHEDULERS_H
#define SSP_SCHEDULING_SCHEDULERS_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Error.h"

#include <chrono>
#include <optional>
#include <string>

namespace orvane::ssp::sched {

/// The solver back ends of the schedulers that build a model for one; their
/// names and what they solve are in the registry's solver table.
enum class Solver { Clp, Lemon, Cbc, Cadical };

/// What a schedule minimises; names in the registry's objective table.
enum class Objective { Latency, Sum, Asap, Registers };

/// What an exact scheduler proved about one figure of its schedule other
/// than the II: proven minimal, or its best lower bound and why no more.
struct FigureProof {
  bool optimal = false;
  /// The best lower bound on the figure (its value when optimal).
  unsigned bound = 0;
  /// Why the figure is not proven minimal: "time limit reached", "not
  /// searched, 2.1·10^5 columns", ... Empty when optimal.
  std::string unproven;
};

/// What a scheduler says about the solution it wrote.
struct ScheduleOutcome {
  /// The objective is proven optimal (exact schedulers only): II for the
  /// cyclic models, latency otherwise.
  bool provenOptimal = false;
  /// The best lower bound known on the objective (II for modulo problems,
  /// latency otherwise), when the scheduler proved one.
  std::optional<unsigned> bound;
  /// The solver stopped at its time limit.
  bool timeLimitReached = false;
  /// Free text for remarks, e.g. the solver's status.
  std::string status;
  /// Exact schedulers: the latency (schedule length) at the II written, or
  /// of the acyclic schedule; every exact run sets it.
  std::optional<FigureProof> latency;
  /// `objective=registers`: the lifetime sum at the II written.
  std::optional<FigureProof> lifetimeSum;
};

/// The options of `SchedulerOptions` a scheduler may read; their names and
/// which scheduler reads which are in the registry.
enum class SchedulerOption {
  CycleTime,
  Budget,
  MaxII,
  Objective,
  Solver,
  TimeLimit,
  Threads,
  MaxRegisters,
};

struct SchedulerOptions {
  /// A name of the registry (Registry.h), or empty for the model's default.
  std::string scheduler;
  /// Cycle time of the chaining models.
  std::optional<double> cycleTime;
  /// Iterative modulo scheduling: scheduling steps per operation and II.
  unsigned budgetFactor = 6;
  /// Largest II to try (cyclic models); nothing for no limit beyond the
  /// trivial one.
  std::optional<unsigned> maxII;
  /// What the schedule minimises (SDC; the exact modulo ILP also offers
  /// the lifetime sum at the optimal II).
  Objective objective = Objective::Latency;
  /// Cyclic models: the largest MaxLive (Registers.h) a schedule may need;
  /// the schedulers that read it try other schedules and then larger IIs.
  std::optional<unsigned> maxRegisters;
  /// The solver back end; nothing for the scheduler's default.
  std::optional<Solver> solver;
  /// Exact schedulers: seconds for the whole run on one instance, model
  /// building and every solve included (0 for no limit).
  double timeLimit = 10.0;
  /// When the run must end: the exact schedulers set it from `timeLimit`
  /// when they start, unless the caller has; they check it between phases
  /// and their solvers stop at it.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  /// Exact schedulers: solver threads.
  unsigned threads = 1;
  /// The options set on purpose (by `parseSchedulerOptions`): the scheduler
  /// that runs must read each of them. A caller that sets the fields itself
  /// may leave it empty.
  llvm::SmallVector<SchedulerOption, 4> given;
};

/// The time point `seconds` from now, for a time limit: nothing for a limit
/// that is not positive (no limit) and nothing for one the clock cannot
/// represent from now (about 290 years on a nanosecond clock): no run reaches
/// it, and adding it would wrap around to a time already past.
inline std::optional<std::chrono::steady_clock::time_point>
getDeadlineAfter(double seconds) {
  using Clock = std::chrono::steady_clock;
  if (!(seconds > 0))
    return std::nullopt;
  Clock::time_point now = Clock::now();
  // A second of margin covers the rounding of the conversions.
  double room =
      std::chrono::duration<double>(Clock::time_point::max() - now).count();
  if (seconds >= room - 1)
    return std::nullopt;
  return now + std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(seconds));
}

/// ASAP for Problem and CyclicProblem (at the instance's II, else RecMII).
llvm::Expected<ScheduleOutcome> scheduleASAP(Problem &problem,
                                             const SchedulerOptions &options);

/// ASAP that chains combinational operators within a cycle of
/// `options.cycleTime`, for ChainingProblem and ChainingCyclicProblem.
llvm::Expected<ScheduleOutcome>
scheduleChainingASAP(Problem &problem, const SchedulerOptions &options);

/// Resource-constrained list scheduling for SharedOperatorsProblem.
llvm::Expected<ScheduleOutcome> scheduleList(Problem &problem,
                                             const SchedulerOptions &options);

/// Iterative modulo scheduling for ModuloProblem (and CyclicProblem).
llvm::Expected<ScheduleOutcome>
scheduleIterativeModulo(Problem &problem, const SchedulerOptions &options);

/// Moves operations of the view's modulo schedule (cyclic models; it must
/// verify) to shorten it and then the lifetimes of its values, at the same
/// II and within every dependence and limit: the result is never longer and
/// its lifetime sum never larger; its earliest start is 0. Iterative modulo
/// scheduling ends with it.
void compactModuloSchedule(Problem &problem);

/// SDC scheduling on an LP or min-cost-flow solver.
llvm::Expected<ScheduleOutcome> scheduleSDC(Problem &problem,
                                            const SchedulerOptions &options);

/// Exact resource-constrained and modulo scheduling on a MILP solver.
llvm::Expected<ScheduleOutcome> scheduleILP(Problem &problem,
                                            const SchedulerOptions &options);

/// Exact modulo scheduling (ModuloProblem, CyclicProblem) and
/// resource-constrained scheduling (SharedOperatorsProblem, Problem) on a SAT
/// solver: the optimal II, then the shortest schedule at it.
llvm::Expected<ScheduleOutcome> scheduleSAT(Problem &problem,
                                            const SchedulerOptions &options);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_SCHEDULERS_H
