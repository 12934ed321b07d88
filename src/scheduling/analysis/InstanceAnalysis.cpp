//===- InstanceAnalysis.cpp - The analyses of one instance ----------------===//

#include "ssp/Scheduling/InstanceAnalysis.h"

using namespace orvane::ssp::sched;

// Works out the analyses of one problem on demand: most getters here fill a cached member on the
// first call and hand back that member afterwards. They build on one another: the explanation
// needs the bounds, and the bounds need the order and, for a cyclic problem, the recurrence. The
// stage count, the pipelined loop and the loop cycles are put together anew on each call. Nothing
// here resets a cached result, so it keeps describing the problem as it was when first asked for.
const std::optional<std::vector<unsigned>> &InstanceAnalysis::getOrder() const {
  if (!order) {
    std::vector<unsigned> sorted;
    // The outer optional records that the search ran, the inner one whether an order exists, so a
    // failed search is not repeated.
    if (graph::topologicalOrder(problem, graph::ignoresDistances(problem),
                                sorted))
      order.emplace(std::move(sorted));
    else
      order.emplace(std::nullopt);
  }
  return *order;
}

llvm::ArrayRef<unsigned> InstanceAnalysis::getComponents() const {
  if (!components) {
    components.emplace();
    // The count is set only here, together with the components.
    numComponents = graph::computeComponents(problem, *components);
  }
  return *components;
}

unsigned InstanceAnalysis::getNumComponents() const {
  (void)getComponents();
  return numComponents;
}

const graph::RecMIIResult &InstanceAnalysis::getRecurrence() const {
  if (!recurrence)
    recurrence = graph::computeRecurrenceMII(problem);
  return *recurrence;
}

const Bounds &InstanceAnalysis::getBounds() const {
  if (!bounds) {
    bool cyclic = problem.kind && isCyclic(*problem.kind);
    // A null recurrence tells computeBounds that the problem is not cyclic, and the recurrence is
    // then not computed.
    bounds =
        computeBounds(problem, getOrder(), cyclic ? &getRecurrence() : nullptr);
  }
  return *bounds;
}

std::optional<unsigned> InstanceAnalysis::getLatency() const {
  if (!latency)
    latency = getScheduleLatency(problem);
  return *latency;
}

const std::optional<RegisterPressure> &InstanceAnalysis::getRegisters() const {
  if (!registers)
    registers = computeRegisterPressure(problem);
  return *registers;
}

std::optional<uint64_t> InstanceAnalysis::getStageCount() const {
  if (!problem.kind || !isCyclic(*problem.kind) ||
      problem.initiationInterval.value_or(0) == 0)
    return std::nullopt;
  std::vector<uint64_t> time;
  for (const Operation &operation : problem.operations) {
    // One operation without a start time leaves the whole count unknown.
    if (!operation.startTime)
      return std::nullopt;
    time.push_back(*operation.startTime);
  }
  return countStages(time, *problem.initiationInterval);
}

LoopCount InstanceAnalysis::getLoopCycles() const {
  std::optional<PipelinedLoop> pipelined = getPipelinedLoop();
  if (!pipelined || !pipelined->ii || !pipelined->latency)
    return {};
  // Reading loop is valid here because getPipelinedLoop returns nothing without one.
  return computeLoopCycles(loop->trip, *pipelined->ii, *pipelined->latency);
}

std::optional<PipelinedLoop> InstanceAnalysis::getPipelinedLoop() const {
  if (!loop)
    return std::nullopt;
  PipelinedLoop pipelined{problem.instanceName, *loop, {}, {}};
  // II and latency are set together or not at all.
  if (problem.kind && isCyclic(*problem.kind) && problem.initiationInterval &&
      getLatency()) {
    pipelined.ii = problem.initiationInterval;
    pipelined.latency = getLatency();
  }
  return pipelined;
}

const Explanation &InstanceAnalysis::getExplanation() const {
  if (!explanation)
    explanation = explainSchedule(problem, getBounds(), recorded, assumed);
  return *explanation;
}
