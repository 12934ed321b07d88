//===- Outcome.h - What a scheduler proved ----------------------*- C++ -*-===//
//
// A scheduler's outcome (optimal, or a proven lower bound, and whether its
// time limit stopped it) as plain values, and the part of it that is kept on
// the instance (OutcomeAttributes.h writes and reads it).
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_OUTCOME_H
#define SSP_SCHEDULING_OUTCOME_H

#include "ssp/Scheduling/SchedulerOptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::ssp::sched {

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

/// The outcome attributes of an instance.
struct RecordedOutcome {
  /// Nothing when the attribute is absent.
  std::optional<bool> optimal;
  std::optional<int64_t> bound;
  bool timeLimitReached = false;
  std::optional<FigureProof> latency;
  std::optional<FigureProof> lifetimeSum;
  std::optional<unsigned> maxRegisters;

  /// Proven optimal, or (given the objective's `value`) with a bound that
  /// reaches it, whatever the solver said of its search.
  bool isProvenOptimal(std::optional<int64_t> value = std::nullopt) const {
    return optimal.value_or(false) || (bound && value && *bound >= *value);
  }
  bool empty() const {
    return !optimal && !bound && !timeLimitReached && !latency &&
           !lifetimeSum && !maxRegisters;
  }
};

/// What is recorded of a scheduler's outcome: an exact scheduler's proofs
/// and bounds; nothing of them for a heuristic, so that its run drops what
/// an earlier exact run said. The register limit of `options` is kept for
/// the cyclic models whatever the scheduler. `value` is the objective's
/// value written (II, or the latency of the acyclic models): a bound that
/// reaches it is recorded as optimal.
RecordedOutcome recordOutcome(const ScheduleOutcome &outcome,
                              const SchedulerOptions &options = {},
                              bool cyclic = false,
                              std::optional<unsigned> value = std::nullopt);

/// "(optimal)" or "(bound 193: not searched, 2.1·10^5 columns)".
std::string describeFigureProof(const FigureProof &proof);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_OUTCOME_H
