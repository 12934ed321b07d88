//===- QualityFigures.cpp - What the quality suite reads off a run --------===//
//
// The objective and bound of a run, what an exact run proved, and the loop
// family of a generated instance: shared by the runs, the targets and the
// report.
//
//===----------------------------------------------------------------------===//

#include "QualitySuite.h"
#include "SchedulerRuns.h"

#include "llvm/ADT/StringRef.h"

#include <algorithm>

using namespace orvane::ssp;
using namespace orvane::ssp::schedbench;
using llvm::StringRef;
using sched::ProblemKind;

std::optional<unsigned>
schedbench::latencyBound(const QualityInstance &instance) {
  std::optional<unsigned> bound = instance.bounds.criticalPath;
  if (instance.resourceBound)
    bound = std::max(bound.value_or(0), *instance.resourceBound);
  return bound;
}

bool schedbench::isCyclicKind(ProblemKind kind) {
  return sched::isCyclic(kind);
}

bool schedbench::provesLength(const QualityResult &result) {
  return result.verified && result.recorded.isProvenOptimal() &&
         result.latency && result.recorded.latency &&
         result.recorded.latency->optimal;
}

bool schedbench::isExactRun(const QualityResult &result) {
  return isExact(StringRef(result.scheduler).split('/').first);
}

/// The latency outcome read from the IR says what the run's own status
/// says: the length is proven exactly when the status calls it optimal (for
/// the acyclic models, where the latency is the objective, when the outcome
/// does), with a bound no more than the latency, equal to it when proven,
/// and a reason when not.
bool schedbench::latencyOutcomeAgrees(const QualityInstance &instance,
                                      const QualityResult &result) {
  const std::optional<sched::FigureProof> &proof = result.recorded.latency;
  if (!proof || !result.latency)
    return false;
  bool saysOptimal =
      isCyclicKind(instance.kind)
          ? StringRef(result.outcome.status)
                .contains("schedule length " + std::to_string(*result.latency) +
                          " (optimal)")
          : result.outcome.provenOptimal;
  return proof->optimal == saysOptimal && proof->bound <= *result.latency &&
         (proof->optimal ? proof->bound == *result.latency
                         : !proof->unproven.empty());
}

std::string schedbench::loopFamily(const std::string &name) {
  for (const char *family : {"hls", "membound", "filter", "small"})
    if (StringRef(name).contains(std::string("_") + family + "_"))
      return family;
  if (StringRef(name).ends_with("_dense"))
    return "dense";
  return "loops";
}

std::optional<unsigned> schedbench::objectiveOf(const QualityInstance &instance,
                                                const QualityResult &result) {
  return isCyclicKind(instance.kind) ? result.ii : result.latency;
}

std::optional<unsigned> schedbench::boundOf(const QualityInstance &instance) {
  return isCyclicKind(instance.kind) ? instance.bounds.mii
                                     : latencyBound(instance);
}
