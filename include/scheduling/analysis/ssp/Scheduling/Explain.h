//===- Explain.h - Why a schedule has its II and latency --------*- C++ -*-===//
//
// What binds the II of an instance (a resource, a recurrence, or nothing the
// bounds know of: the II lies above MII) and one chain of dependences that
// sets its latency. For an instance without a solution the same questions
// are asked of its bounds: what sets MII and which path sets the critical
// path. Plain functions on the view; the passes and exporters only print.
//
// Dependences an importer could not prove (the accesses may alias, the
// distance is unknown) are marked as assumed; ProblemIR.h reads them from
// the instance.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_EXPLAIN_H
#define SSP_SCHEDULING_EXPLAIN_H

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched {

/// A dependence that was assumed rather than proven.
struct AssumedDependence {
  /// Index into `Problem::dependences`.
  unsigned dependence;
  std::string reason;
  /// Where it leads, "gemm.c:23", for messages; empty when unknown.
  std::string location;
};

/// One link of a latency chain: what holds `operation` back over the steps
/// [begin, end] of the chain's axis, which is the first iteration's (a
/// dependence with a distance reaches into an earlier iteration, whose
/// steps are shifted by distance * II onto that axis).
struct LatencyLink {
  enum class Kind {
    /// `operation` starts at `end` because the source of `dependence`,
    /// started at `begin`, gives its value then: begin + latency - distance
    /// * II == end.
    Dependence,
    /// `operation` cannot start at step `begin` (end = begin + 1): resource
    /// `resource` is full at slot begin mod II (the step itself for the
    /// acyclic models), taken by `holders`.
    Resource,
    /// `operation` could start at `begin` as far as its dependences and
    /// resources go, but starts at `end`: the register limit the schedule
    /// was made under held it there.
    Registers,
    /// The same without a register limit: `operation`'s own start, as the
    /// scheduler chose it (its earliest start in that schedule).
    Start,
    /// Chaining models: `operation` could start at `begin` (end = begin + 1)
    /// only chained after the source of `dependence`, whose value is ready
    /// in that step; the cycle time, or the scheduler, kept it out of it.
    Chaining,
    /// The last operation runs from its start `begin` to the latency `end`.
    Runs,
  };
  Kind kind = Kind::Start;
  unsigned operation = kNone;
  int64_t begin = 0, end = 0;
  /// The start times of `operation`'s iteration are the axis plus `shift`:
  /// distance * II summed over the dependences from it to the last
  /// operation.
  int64_t shift = 0;
  /// Dependence: the index into `Problem::dependences`.
  unsigned dependence = kNone;
  /// Resource: its index into `Problem::resources`, the slot, and the other
  /// operations that take it there.
  unsigned resource = kNone;
  uint64_t slot = 0;
  std::vector<unsigned> holders;
};

struct Explanation {
  enum class IIBound {
    /// Acyclic model, or no II.
    None,
    ResMII,
    RecMII,
    AboveMII,
    /// An II of 1: no smaller one exists, so nothing binds; `resource` is
    /// one a unit of which is free in no slot, if any.
    Smallest,
  };

  /// The II explained: the solution's, or MII without a solution.
  std::optional<unsigned> ii;
  bool iiFromSolution = false;
  IIBound iiBound = IIBound::None;

  /// ResMII: the resource (index into `Problem::resources`) whose
  /// ceil(units / limit) is the II, its uses and its units.
  unsigned resource = kNone;
  uint64_t users = 0;
  uint64_t limit = 0;

  /// RecMII: the edges of one recurrence, in cycle order, whose
  /// ceil(latency / distance) is the II, and the operations in that order
  /// (the source of each edge).
  std::vector<unsigned> cycleEdges;
  std::vector<unsigned> cycle;
  uint64_t cycleLatency = 0;
  uint64_t cycleDistance = 0;
  /// Those of `cycleEdges` that were assumed, as indices into the
  /// `assumed` list given to `explainSchedule`.
  std::vector<unsigned> assumedOnCycle;

  /// AboveMII: MII, and whether an exact scheduler proved that no smaller
  /// II exists (under `maxRegisters` when set).
  unsigned mii = 0;
  bool proven = false;
  /// The register limit the schedule was made under, from the outcome.
  std::optional<unsigned> maxRegisters;
  /// AboveMII under a register limit: the smallest II below the solution's
  /// at which every schedule needs more registers than the limit (a lower
  /// bound on MaxLive at each II from MII), and that bound at II - 1; unset
  /// when the bound does not rule out II - 1 or was not computed.
  std::optional<unsigned> registersRuleOutFrom;
  uint64_t registersNeededBelow = 0;

  /// The latency chain: operations in chain order, and the links that
  /// account for every step of [0, latency] in order, the first beginning at
  /// step 0 (or before it, in an earlier iteration) and each beginning where
  /// the one before ends. Under the solution's start times when every
  /// operation has one (and a cyclic model its II), else under the earliest
  /// start times that give the critical path. Empty without operations or
  /// when the times are unknown.
  std::vector<unsigned> path;
  std::vector<LatencyLink> links;
  /// The latency the chain accounts for: the end of its last operation.
  uint64_t pathLength = 0;
  /// The path follows the solution rather than the critical path bound.
  bool pathFromSolution = false;
};

/// Explains `problem`, a finalized view that passes the input check, with
/// `bounds` computed on it. `assumed` marks the dependences that were
/// assumed (see `readAssumedDependences` in ProblemIR.h). Linear in the size of
/// the view: the recurrence that binds is the witness `bounds` keeps.
Explanation explainSchedule(const Problem &problem, const Bounds &bounds,
                            const RecordedOutcome &outcome,
                            llvm::ArrayRef<AssumedDependence> assumed = {});

/// The II explanation in one sentence, for a report's header: "II 13:
/// recurrence @store0 -> @load0 -> @store0 (latency 13, distance 1), through
/// a dependence assumed because the arrays may alias (gemm.c:23)". Empty
/// when the II has no explanation.
std::string describeII(const Problem &problem, const Explanation &explanation,
                       llvm::ArrayRef<AssumedDependence> assumed = {});

/// The latency explanation in one sentence: "latency 8: @ld at 0 -> @add at
/// 2 -> @st at 7 (waits from 5 for @mem_port, taken by @st0), done at 8";
/// "critical path 6: ..." without a solution. Empty without a path.
std::string describeLatency(const Problem &problem,
                            const Explanation &explanation);

/// One link in words: "@ld -> @add (latency 2, distance 0)", "@st waits at
/// step 5 for @mem_port (slot 1, taken by @st0)", "@st free from step 3 to
/// 5 (the scheduler's choice)".
std::string describeLink(const Problem &problem, const Explanation &explanation,
                         const LatencyLink &link);

/// Checks the latency chain of a solution's explanation against the
/// solution itself: the links cover [0, latency] without gap and in order,
/// a dependence link is tight, a resource link's resource is full at its
/// slot without the waiting operation, and a start or register link's
/// operation had every dependence met from the link's first step. The first
/// link that does not hold, in words; nothing for a sound chain, or for an
/// explanation without a solution's chain.
std::optional<std::string> checkLatencyChain(const Problem &problem,
                                             const Explanation &explanation);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_EXPLAIN_H
