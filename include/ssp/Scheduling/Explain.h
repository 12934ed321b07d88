//===- Explain.h - Why a schedule has its II and latency --------*- C++ -*-===//
//
// What binds the II of an instance (a resource, a recurrence, or nothing the
// bounds know of: the II lies above MII) and one chain of dependences that
// sets its latency. For an instance without a solution the same questions
// are asked of its bounds: what sets MII and which path sets the critical
// path. Plain functions on the view; the passes and exporters only print.
//
// Dependences an importer could not prove (the accesses may alias, the
// distance is unknown) are recorded on the operation op they lead to, as a
// discardable attribute that maps the name of each source operation to the
// reason:
//
//   operation<@load> @load0(...) {ssp.assumed = {store0 = "the arrays may
//   alias"}}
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

/// The discardable attribute that records assumed dependences on the
/// operation op they lead to.
constexpr llvm::StringLiteral kAssumedDependencesAttr = "ssp.assumed";

/// A dependence that was assumed rather than proven.
struct AssumedDependence {
  /// Index into `Problem::dependences`.
  unsigned dependence;
  std::string reason;
};

/// The assumed dependences recorded on the operation ops of `problem`, in
/// the order of `dependences`. An entry that names no dependence into its
/// operation is ignored.
std::vector<AssumedDependence> readAssumedDependences(const Problem &problem);

struct Explanation {
  enum class IIBound {
    /// Acyclic model, no II, or nothing that reaches it (an II of 1 with
    /// neither a limited resource nor a recurrence to show for it).
    None,
    ResMII,
    RecMII,
    AboveMII,
  };

  /// The II explained: the solution's, or MII without a solution.
  std::optional<unsigned> ii;
  bool iiFromSolution = false;
  IIBound iiBound = IIBound::None;

  /// ResMII: the resource (index into `Problem::resources`) whose
  /// ceil(units / limit) is the II.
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
  /// II exists.
  unsigned mii = 0;
  bool proven = false;

  /// One chain of dependences without slack that ends at the operation
  /// that finishes last: under the solution's start times when every
  /// operation has one, else under the earliest start times that give the
  /// critical path. Operations in path order; empty without operations or
  /// when the times are unknown.
  std::vector<unsigned> path;
  /// The latency of the path: the end of its last operation minus the start
  /// of its first, which is `pathStart` (above 0 when a resource or the
  /// scheduler's choice delayed it).
  uint64_t pathLength = 0;
  uint64_t pathStart = 0;
  /// The path follows the solution rather than the critical path bound.
  bool pathFromSolution = false;
};

/// Explains `problem`, a finalized view that passes the input check, with
/// `bounds` computed on it. `assumed` marks the dependences that were
/// assumed (see `readAssumedDependences`). Linear in the size of the view
/// but for the RecMII witness, which `bounds` does not keep: that is one
/// more RecMII computation when a recurrence binds.
Explanation explainSchedule(const Problem &problem, const Bounds &bounds,
                            const RecordedOutcome &outcome,
                            llvm::ArrayRef<AssumedDependence> assumed = {});

/// "gemm.c:23:5" (or "gemm.c:23" without `column`) for an operation whose
/// op has a file location, the file without its directory; empty otherwise.
std::string describeLocation(const Problem &problem, unsigned operation,
                             bool column = true);

/// The II explanation in one sentence, for a report's header: "II 13:
/// recurrence @store0 -> @load0 -> @store0 (latency 13, distance 1), through
/// a dependence assumed because the arrays may alias (gemm.c:23)". Empty
/// when the II has no explanation.
std::string describeII(const Problem &problem, const Explanation &explanation,
                       llvm::ArrayRef<AssumedDependence> assumed = {});

/// The latency explanation in one phrase: "latency 6: @a -> @b -> @c", or
/// "latency 8: @c -> @d (4 from step 4)" for a path that starts late,
/// "critical path 6: ..." without a solution. Empty without a path.
std::string describeLatency(const Problem &problem,
                            const Explanation &explanation);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_EXPLAIN_H
