//===- HtmlReport.h - The sections of the HTML report -----------*- C++ -*-===//
//
// What the sections of `--ssp-to-html` share: one instance as they see it,
// the sizes at which the drawings stop, and one function per section; the
// page itself is put together in HtmlExport.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_HTML_HTMLREPORT_H
#define SSP_TRANSLATE_HTML_HTMLREPORT_H

#include "../CriticalEdges.h"
#include "../ExportedInstance.h"

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::htmlreport {

using llvm::raw_ostream;
using llvm::StringRef;
using sched::kNone;
using sched::Problem;
using namespace orvane::ssp::exporter;

/// Rows of the Gantt chart and nodes of the graph drawing.
constexpr size_t kMaxGanttRows = 2000;
constexpr size_t kMaxGraphNodes = 2000;
constexpr size_t kMaxGraphEdges = 6000;
/// Steps (or modulo slots) and resources of the usage table.
constexpr size_t kMaxUsageColumns = 256;
constexpr size_t kMaxUsageRows = 64;
/// Operation names listed in one cell of the modulo reservation table.
constexpr size_t kMaxNamesPerCell = 4;
/// Characters of a name in a drawing; the tooltip has all of it.
constexpr size_t kMaxLabelLength = 28;
/// Above this many operations the chart per operation, the reservation
/// table and the graph are folded into `<details>` under summaries per
/// stage and resource, so that the page stays short.
constexpr size_t kMaxUnfoldedOperations = 250;
/// Rows of the overlapped-iterations picture and of the stage summary.
constexpr unsigned kMaxIterationRows = 40;
constexpr unsigned kMaxStageRows = 100;
/// Windows of time the summary of a large acyclic schedule counts in.
constexpr uint64_t kTimeWindows = 20;
/// Operator types named in one cell of the stage summary.
constexpr size_t kMaxTypesPerCell = 4;

inline std::string formatNumber(double value) {
  std::string text;
  llvm::raw_string_ostream(text) << llvm::format("%g", value);
  return text;
}

/// A name for drawings: shortened; the full one goes into the tooltip.
inline std::string getLabel(const Problem &problem, unsigned op) {
  return truncateText(problem.describeOperation(op), kMaxLabelLength);
}

inline StringRef getTypeName(const Problem &problem, unsigned op) {
  unsigned type = problem.operations[op].operatorType;
  return type == kNone ? StringRef("?") : problem.operatorTypes[type].name;
}

/// One instance as the report's sections see it.
struct InstanceReport {
  InstanceReport(const ExportedInstance &view, const CriticalEdges &critical,
                 unsigned index)
      : view(view), problem(*view.problem), critical(critical), index(index) {
    chaining = problem.kind && sched::isChaining(*problem.kind);
    hasResources = llvm::any_of(problem.operations, [](const auto &operation) {
      return !operation.resources.empty();
    });
    folded = problem.size() > kMaxUnfoldedOperations;
    if (view.scheduled && problem.kind && sched::isCyclic(*problem.kind) &&
        problem.initiationInterval && *problem.initiationInterval > 0) {
      ii = problem.initiationInterval;
      // The pictures span the stages and ceil(latency / II) initiations,
      // where an iteration's last results arrive.
      uint64_t latency = std::max<uint64_t>(view.getLatency().value_or(0), 1);
      numStages =
          std::max<uint64_t>({(latency + *ii - 1) / *ii,
                              view.analysis->getStageCount().value_or(1)});
      stageSizes.assign(numStages, 0);
      for (unsigned op = 0, n = problem.size(); op < n; ++op)
        ++stageSizes[getStage(op)];
    }
  }

  /// The stage of a scheduled operation: its start over II (0 without II).
  unsigned getStage(unsigned op) const {
    return ii ? *problem.operations[op].startTime / *ii : 0;
  }

  const ExportedInstance &view;
  const Problem &problem;
  const CriticalEdges &critical;
  unsigned index;
  bool chaining = false;
  bool hasResources = false;
  bool folded = false;
  /// Scheduled cyclic instances: the II, the stage count and the
  /// operations per stage.
  std::optional<unsigned> ii;
  unsigned numStages = 1;
  std::vector<unsigned> stageSizes;
};

/// A tick distance of 1, 2 or 5 times a power of ten, for about `ticks`
/// ticks over `span`.
inline uint64_t getTickStep(uint64_t span, uint64_t ticks) {
  uint64_t step = 1;
  while (true) {
    for (uint64_t factor : {1, 2, 5})
      if (span / (step * factor) <= ticks)
        return step * factor;
    step *= 10;
  }
}

void writeSummary(raw_ostream &os, const InstanceReport &report);

void writeLegend(raw_ostream &os, const ExportedInstance &view);

/// One row per operation from t to t + latency, by stage and start time; a
/// zero-latency operation is a diamond at its start. Columns on the left:
/// the stage (modulo schedules), the name, the resources.
void writeGantt(raw_ostream &os, const InstanceReport &report);

/// Consecutive iterations, one row each, started II apart, as blocks of
/// their stages: while iterations are still starting the pipeline fills
/// (prologue), then every stage runs for some iteration (kernel), then it
/// drains (epilogue). With S stages, S + 1 iterations show a kernel of
/// two initiations.
void writeIterations(raw_ostream &os, const InstanceReport &report);

/// How many operations start in each stage (modulo schedules) or, for the
/// other schedules, in each of about 20 windows of equal length, and of
/// which operator types.
void writeTimeSummary(raw_ostream &os, const InstanceReport &report);

void writeResourceSummary(raw_ostream &os, const InstanceReport &report);

/// The use of each resource per step, or per modulo slot when `ii` is set:
/// a table with one row per resource (its limit in the second column) and
/// one column per step. Counting is one sort of the uses.
void writeUsage(raw_ostream &os, const Problem &problem,
                std::optional<unsigned> ii, std::optional<unsigned> latency);

void writeGraph(raw_ostream &os, const ExportedInstance &view,
                const CriticalEdges &critical, unsigned index);

} // namespace orvane::ssp::htmlreport

#endif // SSP_TRANSLATE_HTML_HTMLREPORT_H
