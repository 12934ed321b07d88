//===- InstanceAnalysis.h - The analyses of one instance --------*- C++ -*-===//
//
// Everything the reports say about an instance and the schedulers need to
// know of it, each computed once, when first asked for: the order of its
// forward dependences, its strongly connected components, its RecMII with
// the recurrence that forces it, its bounds, the latency, stages and
// registers of its solution and the explanation of its II and latency; for
// an imported loop, its source loop and cycles.
// print-bounds, the DOT and HTML reports and the schedulers all read one
// such bundle instead of computing their own.
//
// The order, components, recurrence and bounds depend on the instance alone;
// the latency, stages, registers and explanation on its solution as well:
// ask for those once the solution is in place.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_INSTANCEANALYSIS_H
#define SSP_SCHEDULING_INSTANCEANALYSIS_H

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/LoopNest.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/Registers.h"

#include "llvm/ADT/ArrayRef.h"

#include <optional>
#include <vector>

namespace orvane::ssp::sched {

class InstanceAnalysis {
public:
  /// `problem` must pass the input check of its model and outlive the
  /// analysis. `recorded` and `assumed` (read from the IR, see
  /// OutcomeAttributes.h and ProblemIR.h) are what the explanation cites;
  /// `loop` (`readSourceLoop`) the loop the instance models.
  explicit InstanceAnalysis(const Problem &problem,
                            RecordedOutcome recorded = {},
                            std::vector<AssumedDependence> assumed = {},
                            std::optional<SourceLoop> loop = std::nullopt)
      : problem(problem), recorded(std::move(recorded)),
        assumed(std::move(assumed)), loop(std::move(loop)) {}

  const Problem &getProblem() const { return problem; }
  const RecordedOutcome &getRecordedOutcome() const { return recorded; }
  llvm::ArrayRef<AssumedDependence> getAssumed() const { return assumed; }
  const std::optional<SourceLoop> &getSourceLoop() const { return loop; }

  /// A topological order of the forward dependences (graph::isForward under
  /// the model); nothing when they form a cycle.
  const std::optional<std::vector<unsigned>> &getOrder() const;

  /// The strongly connected component of each operation, numbered in
  /// topological order, and their number.
  llvm::ArrayRef<unsigned> getComponents() const;
  unsigned getNumComponents() const;

  /// The RecMII computation with its witness (graph::computeRecurrenceMII);
  /// of the cyclic models only.
  const graph::RecMIIResult &getRecurrence() const;

  /// The bounds of the model (computeBounds), from the order and the
  /// recurrence above.
  const Bounds &getBounds() const;

  /// The solution's latency (getScheduleLatency).
  std::optional<unsigned> getLatency() const;
  /// The solution's stage count (countStages) and register pressure
  /// (computeRegisterPressure); cyclic models with a complete solution.
  std::optional<uint64_t> getStageCount() const;
  const std::optional<RegisterPressure> &getRegisters() const;

  /// What binds the II and the latency (explainSchedule).
  const Explanation &getExplanation() const;

  /// The source loop's cycles with this schedule (computeLoopCycles);
  /// unknown without a loop, an II or a latency.
  LoopCount getLoopCycles() const;
  /// The source loop with the instance's II and latency, for the nest
  /// report; none without a loop.
  std::optional<PipelinedLoop> getPipelinedLoop() const;

private:
  const Problem &problem;
  RecordedOutcome recorded;
  std::vector<AssumedDependence> assumed;
  std::optional<SourceLoop> loop;

  // Computed on first use.
  mutable std::optional<std::optional<std::vector<unsigned>>> order;
  mutable std::optional<std::vector<unsigned>> components;
  mutable unsigned numComponents = 0;
  mutable std::optional<graph::RecMIIResult> recurrence;
  mutable std::optional<Bounds> bounds;
  mutable std::optional<std::optional<unsigned>> latency;
  mutable std::optional<std::optional<RegisterPressure>> registers;
  mutable std::optional<Explanation> explanation;
};

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_INSTANCEANALYSIS_H
