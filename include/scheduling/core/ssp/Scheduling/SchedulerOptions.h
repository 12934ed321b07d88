//===- SchedulerOptions.h - What a scheduler is asked to do -----*- C++ -*-===//
//
// The options of one scheduler run as plain values: which scheduler, its
// solver and objective, limits and the deadline. Their names, defaults and
// help are in the registry.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SCHEDULEROPTIONS_H
#define SSP_SCHEDULING_SCHEDULEROPTIONS_H

#include "llvm/ADT/SmallVector.h"

#include <chrono>
#include <optional>
#include <string>

namespace orvane::ssp::sched {

/// The solver back ends of the schedulers that build a model for one; their
/// names and what they solve are in the registry's solver table.
enum class Solver { Clp, Lemon, Cbc, Cadical };

/// What a schedule minimises; names in the registry's objective table.
enum class Objective { Latency, Sum, Asap, Registers };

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
  /// Exact schedulers: solver threads. ilp runs CBC in its repeatable mode:
  /// the same schedule on every run for one count, but CBC splits its search
  /// by the count, so another count may pick another schedule of the same
  /// II, latency and lifetime sum.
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

/// When an exact run must end, the one way a time limit becomes a deadline:
/// the caller's `deadline` when it set one, else `timeLimit` seconds from
/// now (nothing for no limit).
inline std::optional<std::chrono::steady_clock::time_point>
getRunDeadline(const SchedulerOptions &options) {
  if (options.deadline)
    return options.deadline;
  return getDeadlineAfter(options.timeLimit);
}

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_SCHEDULEROPTIONS_H
