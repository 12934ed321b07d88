//===- QualitySuite.h - Schedules against bounds and optima -----*- C++ -*-===//
//
// A fixed, seeded set of generated instances of every model plus the loops
// imported from the C and MLIR examples, each scheduled by every scheduler
// that applies, next to the lower bounds and, where the exact scheduler
// proves one, the optimum. Every schedule is verified.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_BENCH_SCHED_QUALITYSUITE_H
#define SSP_BENCH_SCHED_QUALITYSUITE_H

#include "Options.h"

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/Registers.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/OwningOpRef.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/raw_ostream.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::schedbench {

struct QualityInstance {
  std::string name;
  std::string set; // "generated", "c", "mlir", "example", "file"
  sched::ProblemKind kind;
  std::optional<double> cycleTime;
  InstanceOp op;
  size_t numOperations = 0, numDependences = 0;
  sched::Bounds bounds;
  std::optional<unsigned> resourceBound;
  std::string checkError; // the input check failed
};

struct QualityResult {
  unsigned instance = 0;
  std::string scheduler;
  bool scheduled = false;
  std::string error;
  bool verified = false;
  std::string verifyError;
  std::optional<unsigned> latency, ii;
  /// Cyclic models: the schedule's register figures.
  std::optional<sched::RegisterPressure> registers;
  sched::ScheduleOutcome outcome;
  /// The outcome as the schedule pass records it, read back from the IR.
  sched::RecordedOutcome recorded;
  /// Verified runs: what checkLatencyChain found wrong in the explanation's
  /// latency chain (empty when every link holds).
  std::string chainError;
  double seconds = 0;
  // Filled after all runs.
  std::optional<unsigned> optimum;
};

struct QualitySummary {
  std::string scheduler, kind;
  unsigned runs = 0, scheduled = 0, failed = 0, verifyFailures = 0;
  unsigned atBound = 0, withBound = 0;
  double sumRatio = 0, maxRatio = 0;
  unsigned withOptimum = 0, atOptimum = 0;
  double sumGap = 0;
  unsigned proven = 0;
  double seconds = 0, maxSeconds = 0;
};

struct QualityData {
  std::vector<QualityInstance> instances;
  std::vector<QualityResult> results;
  std::vector<std::string> notes;
  std::vector<QualitySummary> summaries;
  llvm::json::Object targets;
  std::vector<std::string> targetLines;
};

/// Every instance of the suite, read into `data.instances`; the modules
/// that hold them go to `modules`.
void collectQualityInstances(
    const Options &o, mlir::MLIRContext &context,
    std::vector<mlir::OwningOpRef<mlir::ModuleOp>> &modules, QualityData &data);

/// Schedules every instance with every scheduler that applies, verifies and
/// summarises the runs, and adds the targets.
void runQuality(const Options &o, QualityData &data);

/// The targets of the quality suite, from the results.
void addQualityTargets(const Options &o, QualityData &data);

void printQuality(const Options &o, const QualityData &data,
                  llvm::raw_ostream &out);
llvm::json::Value qualityJson(const QualityData &data);

/// The acyclic latency bound: critical path and, for the resource models,
/// the resource bound.
std::optional<unsigned> latencyBound(const QualityInstance &instance);

bool isCyclicKind(sched::ProblemKind kind);

/// An exact modulo scheduler proved both the II and the schedule length, as
/// the IR records them.
bool provesLength(const QualityResult &result);

/// A run of an exact scheduler, with any objective.
bool isExactRun(const QualityResult &result);

/// The latency outcome read from the IR says what the run's own status
/// says (see QualitySuite.cpp).
bool latencyOutcomeAgrees(const QualityInstance &instance,
                          const QualityResult &result);

/// The loop families of the generated suite, by name.
std::string loopFamily(const std::string &name);

/// The objective a scheduler is judged by: II for the cyclic models, the
/// latency otherwise.
std::optional<unsigned> objectiveOf(const QualityInstance &instance,
                                    const QualityResult &result);
std::optional<unsigned> boundOf(const QualityInstance &instance);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_QUALITYSUITE_H
