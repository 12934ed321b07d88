//===- CriticalEdges.h - The edges that bound a schedule --------*- C++ -*-===//
//
// What the exports highlight: for an acyclic graph the edges of the longest
// latency paths (they give the critical-path bound), for a cyclic one the
// users of the resource that sets the II when one does, else the edges of a
// recurrence that gives RecMII.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_CRITICALEDGES_H
#define SSP_TRANSLATE_CRITICALEDGES_H

#include "ssp/Scheduling/InstanceAnalysis.h"
#include "ssp/Scheduling/Problem.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::exporter {

struct CriticalEdges {
  enum class Kind {
    /// Nothing to highlight (no edges, or a cycle where none may be).
    None,
    /// Every distance-0 edge that lies on a longest latency path.
    CriticalPath,
    /// The edges of one cycle whose latency / distance ratio rounds up to
    /// RecMII.
    Recurrence,
    /// The operations that use the resource that sets the II; no edges.
    Resource,
  };
  Kind kind = Kind::None;
  /// Per dependence (index into `Problem::dependences`).
  std::vector<bool> onEdge;
  /// Per operation: an end of a highlighted edge, or (critical path) an
  /// operation on a longest path.
  std::vector<bool> onOperation;
  /// Critical path: its length. Recurrence: its total latency and distance.
  unsigned length = 0;
  unsigned latency = 0;
  unsigned distance = 0;
  /// Resource: its index in `Problem::resources`.
  unsigned resource = sched::kNone;
  /// Why nothing is highlighted, when that is worth saying.
  std::string note;
};

/// The critical edges of the analysed instance; the recurrence shown is the
/// witness of its RecMII. Near-linear in the size of the graph, on the
/// routines of DependenceGraph.h.
CriticalEdges findCriticalEdges(const sched::InstanceAnalysis &analysis);

/// What binds, by the instance's explanation: the users of the resource
/// that sets the II, else `findCriticalEdges`.
CriticalEdges findBindingElements(const sched::InstanceAnalysis &analysis);

} // namespace orvane::ssp::exporter

#endif // SSP_TRANSLATE_CRITICALEDGES_H
