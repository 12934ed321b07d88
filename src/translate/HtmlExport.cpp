//===- HtmlExport.cpp - ssp instances as an HTML schedule report ----------===//
//
// `--ssp-to-html`: one self-contained page per module (inline CSS and SVG,
// no scripts, a content security policy that forbids every fetch). Per
// instance: a summary (model, size, bounds, achieved latency and II), a
// Gantt chart coloured by operator type, and for the resource models the
// usage of each resource per step or, for modulo schedules, per slot (the
// modulo reservation table). An instance without a solution shows its
// dependence graph, layered by depth, and says that it is unscheduled.
//
// A browser has to open the page whatever the instance's size, so the
// drawings stop at fixed sizes (kMax* below) and say what they left out.
//
//===----------------------------------------------------------------------===//

#include "CriticalEdges.h"
#include "ViewSupport.h"

#include "ssp/SSPDialect.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/LoopNest.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registers.h"
#include "ssp/Translate/Translations.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Tools/mlir-translate/Translation.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/Format.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::view;
using sched::kNone;
using sched::Problem;

/// Rows of the Gantt chart and nodes of the graph drawing.
static constexpr size_t kMaxGanttRows = 2000;
static constexpr size_t kMaxGraphNodes = 2000;
static constexpr size_t kMaxGraphEdges = 6000;
/// Steps (or modulo slots) and resources of the usage table.
static constexpr size_t kMaxUsageColumns = 256;
static constexpr size_t kMaxUsageRows = 64;
/// Operation names listed in one cell of the modulo reservation table.
static constexpr size_t kMaxNamesPerCell = 4;
/// Characters of a name in a drawing; the tooltip has all of it.
static constexpr size_t kMaxLabelLength = 28;
/// Above this many operations the chart per operation, the reservation
/// table and the graph are folded into `<details>` under summaries per
/// stage and resource, so that the page stays short.
static constexpr size_t kMaxUnfoldedOperations = 250;
/// Rows of the overlapped-iterations picture and of the stage summary.
static constexpr unsigned kMaxIterationRows = 40;
static constexpr unsigned kMaxStageRows = 100;
/// Windows of time the summary of a large acyclic schedule counts in.
static constexpr uint64_t kTimeWindows = 20;
/// Operator types named in one cell of the stage summary.
static constexpr size_t kMaxTypesPerCell = 4;

static constexpr llvm::StringLiteral kStyle = R"css(
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.5em; }
section.instance { border-top: 2px solid #ccc; margin-top: 2em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #ccc; padding: 2px 6px; text-align: left; }
table.summary th { background: #f4f4f4; font-weight: 600; }
table.usage td { text-align: center; min-width: 1.6em; }
table.usage td.used { background: #e3efff; }
table.usage td.full { background: #ffd9a8; font-weight: 600; }
table.usage td.over { background: #f6a5a5; font-weight: 700; }
table.usage td.limit { background: #f4f4f4; font-weight: 700; }
table.usage .names { display: block; font-size: 0.8em; color: #444; }
caption { caption-side: top; text-align: left; color: #555; white-space: nowrap; }
.status { font-size: 0.7em; padding: 1px 6px; border-radius: 3px;
          margin-left: 0.6em; vertical-align: middle; }
.status.scheduled { background: #d8f0d8; }
.status.unscheduled { background: #fde0c0; }
p.unscheduled { font-weight: 600; color: #8a4a00; }
p.note { color: #666; font-style: italic; }
ul.legend { list-style: none; padding: 0; }
ul.legend li { display: inline-block; margin-right: 1em; }
.swatch { display: inline-block; width: 0.9em; height: 0.9em;
          border: 1px solid #888; vertical-align: middle; margin-right: 0.3em; }
svg text { font: 11px system-ui, sans-serif; }
svg .axis text { fill: #555; }
svg .grid { stroke: #e6e6e6; }
svg .ii-line { stroke: #888; stroke-dasharray: 4 3; }
svg .critical .bar, svg .critical rect { stroke: #d62728; stroke-width: 2; }
svg .chain text { font-weight: 700; }
svg .chain-wait { stroke: #1f3b73; stroke-width: 2; stroke-dasharray: 3 2; }
svg .edge { stroke: #777; fill: none; }
svg .edge.aux { stroke-dasharray: 5 3; }
svg .edge.critical { stroke: #d62728; stroke-width: 2; }
svg .edge.assumed { stroke-dasharray: 1 3; stroke-linecap: round; }
.scroll { overflow: auto; max-width: 100%; }
p.why { font-size: 1.05em; background: #f4f7fb; border-left: 4px solid #6c9ce5;
        padding: 4px 10px; }
svg .stage-band { fill: #eef2f8; }
svg text.stage { font-weight: 600; }
svg text.resource { fill: #555; }
svg .phase rect { fill: #ffffff; stroke: #ccc; }
svg .phase.kernel rect { fill: #eef6ee; }
svg .phase text { fill: #444; font-weight: 600; }
svg .phase text.steps { font-weight: 400; fill: #777; }
svg .stage-block.stage-even { fill: #9fc3ea; stroke: #4a74a8; }
svg .stage-block.stage-odd { fill: #c9dcf2; stroke: #4a74a8; }
svg .stage-label { font-size: 10px; fill: #1d3557; }
details { margin: 0.5em 0; }
details > summary { cursor: pointer; font-weight: 600; }
table.loops td.count { font-family: ui-monospace, monospace; }
table.loops th.function { background: #f4f4f4; }
)css";

static std::string formatNumber(double value) {
  std::string text;
  llvm::raw_string_ostream(text) << llvm::format("%g", value);
  return text;
}

/// A name for drawings: shortened; the full one goes into the tooltip.
static std::string getLabel(const Problem &problem, unsigned op) {
  return truncateText(problem.describeOperation(op), kMaxLabelLength);
}

static StringRef getTypeName(const Problem &problem, unsigned op) {
  unsigned type = problem.operations[op].operatorType;
  return type == kNone ? StringRef("?") : problem.operatorTypes[type].name;
}

namespace {
/// One instance as the report's sections see it.
struct InstanceReport {
  InstanceReport(const InstanceView &view, const CriticalEdges &critical,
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

  const InstanceView &view;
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
} // namespace

/// A tick distance of 1, 2 or 5 times a power of ten, for about `ticks`
/// ticks over `span`.
static uint64_t getTickStep(uint64_t span, uint64_t ticks) {
  uint64_t step = 1;
  while (true) {
    for (uint64_t factor : {1, 2, 5})
      if (span / (step * factor) <= ticks)
        return step * factor;
    step *= 10;
  }
}

//===----------------------------------------------------------------------===//
// Summary
//===----------------------------------------------------------------------===//

static void writeSummaryRow(raw_ostream &os, StringRef label, StringRef cls,
                            const std::optional<unsigned> &value) {
  if (!value)
    return;
  os << "<tr><th>" << label << "</th><td class=\"" << cls << "\">" << *value
     << "</td></tr>\n";
}

static void writeSummary(raw_ostream &os, const InstanceReport &report) {
  const InstanceView &view = report.view;
  const CriticalEdges &critical = report.critical;
  const Problem &problem = *view.problem;
  unsigned auxiliary = 0, carried = 0;
  for (const sched::Dependence &dep : problem.dependences) {
    auxiliary += dep.isAuxiliary;
    carried += dep.distance > 0;
  }
  os << "<table class=\"summary\">\n"
     << "<tr><th>Problem</th><td class=\"kind\">" << html(problem.problemName)
     << "</td></tr>\n"
     << "<tr><th>Operations</th><td class=\"size\">" << problem.size()
     << "</td></tr>\n"
     << "<tr><th>Dependences</th><td class=\"dependences\">"
     << problem.dependences.size() << " (" << auxiliary << " auxiliary, "
     << carried << " with a distance)</td></tr>\n"
     << "<tr><th>Operator types</th><td class=\"types\">" << view.numUsedTypes
     << " used (of " << problem.operatorTypes.size()
     << " in the library)</td></tr>\n"
     << "<tr><th>Resources</th><td>" << problem.resources.size()
     << "</td></tr>\n";
  // The source loop of an imported instance.
  if (const std::optional<sched::SourceLoop> &loop =
          view.analysis->getSourceLoop()) {
    os << "<tr><th>Loop</th><td class=\"loop\">"
       << html(sched::describeSourceLoop(*loop)) << "</td></tr>\n"
       << "<tr><th>Trip count</th><td class=\"trip\">"
       << html(loop->trip.describe()) << "</td></tr>\n";
    sched::LoopCount cycles = view.analysis->getLoopCycles();
    if (view.scheduled && cycles.isKnown())
      os << "<tr><th>Cycles</th><td class=\"cycles\">"
         << html(cycles.describe()) << " ((trip &minus; 1) &middot; II + "
         << "latency)</td></tr>\n";
  }
  const sched::Bounds &bounds = view.getBounds();
  writeSummaryRow(os, "Critical path", "critical-path", bounds.criticalPath);
  writeSummaryRow(os, "ResMII", "resmii", bounds.resMII);
  writeSummaryRow(os, "RecMII", "recmii", bounds.recMII);
  writeSummaryRow(os, "MII", "mii", bounds.mii);
  if (view.scheduled) {
    writeSummaryRow(os, "Latency", "latency", view.getLatency());
    writeSummaryRow(os, "II", "ii", problem.initiationInterval);
  }
  // The stage count of the bounds report; the pictures below also show
  // where an iteration's last results arrive.
  const std::optional<sched::RegisterPressure> &registers =
      view.analysis->getRegisters();
  if (report.ii)
    writeSummaryRow(os, "Stages", "stages",
                    view.analysis->getStageCount().value_or(report.numStages));
  if (registers)
    os << "<tr><th>Registers</th><td class=\"registers\">" << registers->maxLive
       << " (lifetime sum " << registers->lifetimeSum << ")</td></tr>\n";
  // The dependences that were assumed, the first few by name.
  if (!view.getAssumed().empty()) {
    constexpr size_t kShown = 4;
    os << "<tr><th>Assumed dependences</th><td class=\"assumed\">"
       << view.getAssumed().size();
    for (size_t i = 0; i < view.getAssumed().size() && i < kShown; ++i) {
      const sched::AssumedDependence &assumed = view.getAssumed()[i];
      const sched::Dependence &dep = problem.dependences[assumed.dependence];
      std::string location = describeSourceLocation(view, dep.target);
      os << (i ? "; " : ": ") << html(problem.describeOperation(dep.source))
         << " &rarr; " << html(problem.describeOperation(dep.target)) << " ("
         << html(assumed.reason);
      if (!location.empty())
        os << ", " << html(location);
      os << ")";
    }
    if (view.getAssumed().size() > kShown)
      os << "; &hellip;";
    os << "</td></tr>\n";
  }
  os << "</table>\n";
  if (!critical.note.empty())
    os << "<p class=\"note\">Nothing drawn in red: " << html(critical.note)
       << ".</p>\n";
}

static void writeLegend(raw_ostream &os, const InstanceView &view) {
  const Problem &problem = *view.problem;
  bool unknown = llvm::any_of(problem.operations, [](const auto &operation) {
    return operation.operatorType == kNone;
  });
  os << "<ul class=\"legend\">";
  for (unsigned t = 0, n = problem.operatorTypes.size(); t < n; ++t) {
    if (view.typeColors[t].empty())
      continue;
    const sched::OperatorType &type = problem.operatorTypes[t];
    os << "<li><span class=\"swatch\" style=\"background:" << view.typeColors[t]
       << "\"></span>" << html(type.name) << " (latency "
       << type.latency.value_or(0) << ")</li>";
  }
  if (unknown)
    os << "<li><span class=\"swatch\"></span>no operator type</li>";
  os << "</ul>\n";
}

//===----------------------------------------------------------------------===//
// Gantt chart
//===----------------------------------------------------------------------===//

/// The tooltip of an operation's bar: all there is to know about it.
static void writeTooltip(raw_ostream &os, const InstanceReport &report,
                         unsigned op) {
  const Problem &problem = report.problem;
  const sched::Operation &operation = problem.operations[op];
  os << "<title>" << html(problem.describeOperation(op)) << ": "
     << html(getTypeName(problem, op)) << ", start " << *operation.startTime;
  if (report.ii)
    os << " (stage " << report.getStage(op) << ")";
  os << ", latency " << problem.getLatency(op);
  if (report.chaining && operation.startTimeInCycle)
    os << ", z " << formatNumber(*operation.startTimeInCycle);
  if (report.hasResources)
    os << ", " << (operation.resources.empty() ? "" : "uses ")
       << html(getResourceList(problem, op, "no resource"));
  std::string location = describeSourceLocation(report.view, op);
  if (!location.empty())
    os << ", at " << html(location);
  os << "</title>";
}

/// One row per operation from t to t + latency, by stage and start time; a
/// zero-latency operation is a diamond at its start. Columns on the left:
/// the stage (modulo schedules), the name, the resources.
static void writeGantt(raw_ostream &os, const InstanceReport &report) {
  const Problem &problem = report.problem;
  size_t n = problem.size();
  std::vector<unsigned> rows(n);
  for (unsigned i = 0; i < n; ++i)
    rows[i] = i;
  auto start = [&](unsigned op) { return *problem.operations[op].startTime; };
  std::stable_sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
    return std::make_pair(report.getStage(a), start(a)) <
           std::make_pair(report.getStage(b), start(b));
  });
  if (rows.size() > kMaxGanttRows) {
    os << "<p class=\"note gantt-cap\">The chart shows the first "
       << kMaxGanttRows << " of " << n << " operations by "
       << (report.ii ? "stage and " : "") << "start time; the chart stops at "
       << kMaxGanttRows << " rows so that a browser can open the page.</p>\n";
    rows.resize(kMaxGanttRows);
  }

  // The time axis covers the rows drawn, so that a cut chart stays legible.
  uint64_t span = 1;
  for (unsigned op : rows)
    span =
        std::max<uint64_t>(span, uint64_t(start(op)) + problem.getLatency(op));
  const double stageWidth = report.ii ? 44 : 0, nameWidth = 180;
  const double resourceWidth = report.hasResources ? 110 : 0;
  const double labelWidth = stageWidth + nameWidth + resourceWidth;
  const double rowHeight = 18, top = 26;
  double step = std::clamp(640.0 / double(span), 0.02, 40.0);
  double width = labelWidth + step * double(span) + 20;
  double height = top + rowHeight * double(rows.size()) + 6;

  os << "<div class=\"scroll\"><svg class=\"gantt\" id=\"gantt-" << report.index
     << "\" xmlns=\"http://www.w3.org/2000/svg\" width=\""
     << formatNumber(width) << "\" height=\"" << formatNumber(height)
     << "\" role=\"img\" aria-label=\"Gantt chart of "
     << html(report.view.title) << "\">\n";

  // A band behind the rows of each odd stage.
  if (report.ii) {
    os << "<g class=\"stage-bands\">";
    for (size_t begin = 0; begin < rows.size();) {
      unsigned stage = report.getStage(rows[begin]);
      size_t end = begin;
      while (end < rows.size() && report.getStage(rows[end]) == stage)
        ++end;
      if (stage % 2)
        os << "<rect class=\"stage-band\" x=\"0\" y=\""
           << formatNumber(top + rowHeight * double(begin)) << "\" width=\""
           << formatNumber(width) << "\" height=\""
           << formatNumber(rowHeight * double(end - begin)) << "\"/>";
      begin = end;
    }
    os << "</g>\n";
  }

  // Column heads, the time axis and its grid.
  os << "<g class=\"axis\">";
  if (report.ii)
    os << "<text x=\"4\" y=\"" << formatNumber(top - 10) << "\">stage</text>";
  os << "<text x=\"" << formatNumber(stageWidth + 4) << "\" y=\""
     << formatNumber(top - 10) << "\">operation</text>";
  if (report.hasResources)
    os << "<text x=\"" << formatNumber(stageWidth + nameWidth + 4) << "\" y=\""
       << formatNumber(top - 10) << "\">resource</text>";
  uint64_t tick = getTickStep(span, 20);
  for (uint64_t t = 0; t <= span; t += tick) {
    double x = labelWidth + step * double(t);
    os << "<line class=\"grid\" x1=\"" << formatNumber(x) << "\" y1=\""
       << formatNumber(top - 6) << "\" x2=\"" << formatNumber(x) << "\" y2=\""
       << formatNumber(height) << "\"/><text x=\"" << formatNumber(x)
       << "\" y=\"" << formatNumber(top - 10) << "\" text-anchor=\"middle\">"
       << t << "</text>";
  }
  os << "</g>\n";
  // Where each initiation starts, while the lines are few enough to read.
  if (report.ii && span / *report.ii <= 100) {
    os << "<g class=\"ii-lines\">";
    for (uint64_t t = *report.ii; t < span; t += *report.ii) {
      double x = labelWidth + step * double(t);
      os << "<line class=\"ii-line\" x1=\"" << formatNumber(x) << "\" y1=\""
         << formatNumber(top - 4) << "\" x2=\"" << formatNumber(x) << "\" y2=\""
         << formatNumber(height) << "\"/>";
    }
    os << "</g>\n";
  }

  // The latency chain: its operations' rows, and the steps they waited.
  const sched::Explanation &why = report.view.getExplanation();
  std::vector<char> onChain(n, 0);
  if (why.pathFromSolution)
    for (unsigned op : why.path)
      onChain[op] = 1;

  for (size_t row = 0; row < rows.size(); ++row) {
    unsigned op = rows[row];
    unsigned begin = start(op), latency = problem.getLatency(op);
    double y = top + rowHeight * double(row);
    os << "<g class=\"op-row"
       << (report.critical.onOperation[op] ? " critical" : "")
       << (onChain[op] ? " chain" : "") << "\" data-start=\"" << begin
       << "\" data-latency=\"" << latency << '"';
    if (report.ii)
      os << " data-stage=\"" << report.getStage(op) << '"';
    os << ">";
    if (report.ii)
      os << "<text class=\"stage\" x=\"4\" y=\"" << formatNumber(y + 13)
         << "\">" << report.getStage(op) << "</text>";
    os << "<text x=\"" << formatNumber(stageWidth + 4) << "\" y=\""
       << formatNumber(y + 13) << "\">" << html(getLabel(problem, op))
       << "</text>";
    if (report.hasResources)
      os << "<text class=\"resource\" x=\""
         << formatNumber(stageWidth + nameWidth + 4) << "\" y=\""
         << formatNumber(y + 13) << "\">"
         << html(truncateText(getResourceList(problem, op, ""), 16))
         << "</text>";
    double x = labelWidth + step * begin;
    StringRef fill = getOperationColor(report.view, op);
    if (latency == 0) {
      // A diamond, visible however small a step is.
      os << "<path class=\"bar zero-latency\" d=\"M" << formatNumber(x) << ','
         << formatNumber(y + 2) << " l5,7 l-5,7 l-5,-7 z\" fill=\"" << fill
         << "\" stroke=\"#333\" stroke-width=\"0.8\">";
    } else {
      os << "<rect class=\"bar\" x=\"" << formatNumber(x) << "\" y=\""
         << formatNumber(y + 2) << "\" width=\""
         << formatNumber(std::max(step * latency, 2.0)) << "\" height=\""
         << formatNumber(rowHeight - 4) << "\" rx=\"2\" fill=\"" << fill
         << "\" stroke=\"#555\" stroke-width=\"0.5\">";
    }
    writeTooltip(os, report, op);
    os << (latency == 0 ? "</path>" : "</rect>") << "</g>\n";
  }
  if (why.pathFromSolution) {
    std::vector<size_t> rowOf(n, SIZE_MAX);
    for (size_t row = 0; row < rows.size(); ++row)
      rowOf[rows[row]] = row;
    os << "<g class=\"chain-waits\">";
    for (const sched::LatencyLink &link : why.links) {
      using Kind = sched::LatencyLink::Kind;
      if (link.kind == Kind::Dependence || link.kind == Kind::Runs ||
          rowOf[link.operation] == SIZE_MAX || link.begin + link.shift < 0)
        continue;
      double y =
          top + rowHeight * double(rowOf[link.operation]) + rowHeight / 2;
      os << "<line class=\"chain-wait\" x1=\""
         << formatNumber(labelWidth + step * double(link.begin + link.shift))
         << "\" y1=\"" << formatNumber(y) << "\" x2=\""
         << formatNumber(labelWidth + step * double(link.end + link.shift))
         << "\" y2=\"" << formatNumber(y) << "\"><title>"
         << html(sched::describeLink(problem, why, link)) << "</title></line>";
    }
    os << "</g>\n";
  }
  os << "</svg></div>\n";
  if (why.pathFromSolution && !why.path.empty())
    os << "<p class=\"note\">Names in bold: the chain that accounts for the "
          "latency; a dashed line on a row: the steps that operation "
          "waited.</p>\n";
}

//===----------------------------------------------------------------------===//
// Overlapped iterations (modulo schedules)
//===----------------------------------------------------------------------===//

/// Consecutive iterations, one row each, started II apart, as blocks of
/// their stages: while iterations are still starting the pipeline fills
/// (prologue), then every stage runs for some iteration (kernel), then it
/// drains (epilogue). With S stages, S + 1 iterations show a kernel of
/// two initiations.
static void writeIterations(raw_ostream &os, const InstanceReport &report) {
  unsigned ii = *report.ii, stages = report.numStages;
  unsigned iterations = std::min<unsigned>(stages + 1, kMaxIterationRows);
  // Time in units of II: iteration i runs stages k at i + k.
  uint64_t prologueEnd = stages - 1, kernelEnd = iterations;
  uint64_t span = uint64_t(iterations) + stages - 1;
  const double labelWidth = 96, top = 40;
  double rowHeight = iterations > 16 ? 12 : 22;
  double step = std::clamp(760.0 / double(span), 4.0, 120.0);
  double width = labelWidth + step * double(span) + 20;
  double height = top + rowHeight * iterations + 8;

  os << "<h3>Overlapped iterations</h3>\n<p class=\"note\">" << iterations
     << " consecutive iterations, started every " << ii
     << (ii == 1 ? " step" : " steps") << "; each block is one stage of " << ii
     << (ii == 1 ? " step" : " steps") << ". ";
  if (stages == 1)
    os << "With one stage nothing overlaps: every step is the kernel.";
  else
    os << "The kernel repeats every " << ii << " steps once " << stages - 1
       << (stages == 2 ? " iteration has" : " iterations have") << " started.";
  if (iterations < stages + 1)
    os << " The first " << iterations << " of the " << stages + 1
       << " iterations that reach the kernel are drawn.";
  os << "</p>\n<div class=\"scroll\"><svg class=\"iterations\" "
        "xmlns=\"http://www.w3.org/2000/svg\" width=\""
     << formatNumber(width) << "\" height=\"" << formatNumber(height)
     << "\" role=\"img\" aria-label=\"Overlapped iterations of "
     << html(report.view.title) << "\">\n";
  struct Phase {
    StringRef name;
    uint64_t begin, end;
  };
  for (const Phase &phase :
       {Phase{"prologue", 0, prologueEnd},
        Phase{"kernel", prologueEnd, std::max(prologueEnd, kernelEnd)},
        Phase{"epilogue", std::max(prologueEnd, kernelEnd), span}}) {
    if (phase.begin >= phase.end)
      continue;
    double x = labelWidth + step * double(phase.begin);
    double w = step * double(phase.end - phase.begin);
    os << "<g class=\"phase " << phase.name << "\"><rect x=\""
       << formatNumber(x) << "\" y=\"0\" width=\"" << formatNumber(w)
       << "\" height=\"" << formatNumber(height) << "\"/><text x=\""
       << formatNumber(x + w / 2) << "\" y=\"14\" "
       << "text-anchor=\"middle\">" << phase.name << "</text><text x=\""
       << formatNumber(x + w / 2) << "\" y=\"28\" text-anchor=\"middle\" "
       << "class=\"steps\">t " << phase.begin * ii << "&#8211;"
       << phase.end * ii - 1 << "</text></g>\n";
  }
  for (unsigned i = 0; i < iterations; ++i) {
    double y = top + rowHeight * i;
    os << "<g class=\"iteration\"><text x=\"4\" y=\""
       << formatNumber(y + rowHeight * 0.7) << "\">iteration " << i
       << "</text>";
    for (unsigned k = 0; k < stages; ++k) {
      double x = labelWidth + step * double(i + k);
      os << "<rect class=\"stage-block stage-" << (k % 2 ? "odd" : "even")
         << "\" x=\"" << formatNumber(x + 0.5) << "\" y=\""
         << formatNumber(y + 1) << "\" width=\"" << formatNumber(step - 1)
         << "\" height=\"" << formatNumber(rowHeight - 2)
         << "\"><title>iteration " << i << ", stage " << k << ": steps "
         << uint64_t(i + k) * ii << "&#8211;" << uint64_t(i + k + 1) * ii - 1
         << ", " << report.stageSizes[k]
         << (report.stageSizes[k] == 1 ? " operation" : " operations")
         << "</title></rect>";
      if (step >= 22 && rowHeight >= 18)
        os << "<text class=\"stage-label\" x=\"" << formatNumber(x + step / 2)
           << "\" y=\"" << formatNumber(y + rowHeight * 0.7)
           << "\" text-anchor=\"middle\">S" << k << "</text>";
    }
    os << "</g>\n";
  }
  os << "</svg></div>\n";
}

//===----------------------------------------------------------------------===//
// Summaries of large schedules
//===----------------------------------------------------------------------===//

/// "add 12, load 9, +3 more" for the operator types of `ops`.
static std::string describeTypes(const InstanceReport &report,
                                 llvm::ArrayRef<unsigned> counts) {
  std::vector<std::pair<unsigned, unsigned>> used; // (count, type)
  for (unsigned type = 0, n = counts.size(); type < n; ++type)
    if (counts[type])
      used.emplace_back(counts[type], type);
  std::stable_sort(used.begin(), used.end(),
                   [](auto a, auto b) { return a.first > b.first; });
  std::string text;
  llvm::raw_string_ostream os(text);
  for (size_t k = 0; k < used.size() && k < kMaxTypesPerCell; ++k) {
    unsigned type = used[k].second;
    os << (k ? ", " : "")
       << (type == counts.size() - 1 ? StringRef("?")
                                     : report.problem.operatorTypes[type].name)
       << ' ' << used[k].first;
  }
  if (used.size() > kMaxTypesPerCell)
    os << ", +" << used.size() - kMaxTypesPerCell << " more";
  return text;
}

/// How many operations start in each stage (modulo schedules) or, for the
/// other schedules, in each of about 20 windows of equal length, and of
/// which operator types.
static void writeTimeSummary(raw_ostream &os, const InstanceReport &report) {
  const Problem &problem = report.problem;
  uint64_t latency =
      std::max<uint64_t>(report.view.getLatency().value_or(1), 1);
  uint64_t period =
      report.ii ? *report.ii : (latency + kTimeWindows - 1) / kTimeWindows;
  uint64_t numRows =
      report.ii ? report.numStages : (latency + period - 1) / period;
  unsigned shown = std::min<uint64_t>(numRows, kMaxStageRows);
  // Operations per row and operator type; the last column counts those
  // without a type.
  size_t numTypes = problem.operatorTypes.size() + 1;
  std::vector<std::vector<unsigned>> counts(shown,
                                            std::vector<unsigned>(numTypes));
  std::vector<unsigned> sizes(shown, 0);
  for (unsigned op = 0, n = problem.size(); op < n; ++op) {
    uint64_t row = *problem.operations[op].startTime / period;
    if (row >= shown)
      continue;
    unsigned type = problem.operations[op].operatorType;
    ++counts[row][type == kNone ? numTypes - 1 : type];
    ++sizes[row];
  }
  StringRef unit = report.ii ? "stage" : "window";
  os << "<table class=\"" << unit << "s\">\n<caption>";
  if (report.ii)
    os << "operations per stage (stage = start / II)";
  else
    os << "operations by start, in windows of " << period
       << (period == 1 ? " step" : " steps");
  os << "</caption>\n<tr><th>" << unit
     << "</th><th>steps</th><th>operations</th><th>operator types</th></tr>\n";
  for (unsigned k = 0; k < shown; ++k)
    os << "<tr><td class=\"" << unit << "\">" << k << "</td><td>"
       << uint64_t(k) * period << "&#8211;" << uint64_t(k + 1) * period - 1
       << "</td><td>" << sizes[k] << "</td><td>"
       << html(describeTypes(report, counts[k])) << "</td></tr>\n";
  os << "</table>\n";
  if (shown < numRows)
    os << "<p class=\"note\">" << (report.ii ? "Stages" : "Windows") << " 0 to "
       << shown - 1 << " of " << numRows << " are listed.</p>\n";
}

/// Per resource in use: its limit, the units the operations take, and how
/// busy it is over the schedule (per II for modulo schedules).
static void writeResourceSummary(raw_ostream &os,
                                 const InstanceReport &report) {
  const Problem &problem = report.problem;
  std::vector<uint64_t> units(problem.resources.size(), 0);
  for (const sched::Operation &operation : problem.operations)
    for (unsigned resource : operation.resources)
      ++units[resource];
  if (llvm::all_of(units, [](uint64_t u) { return u == 0; }))
    return;
  uint64_t period =
      report.ii ? *report.ii
                : std::max<uint64_t>(report.view.getLatency().value_or(1), 1);
  os << "<table class=\"resources\">\n<caption>units per resource"
     << (report.ii ? " and iteration; busy: units / (limit &#215; II)"
                   : "; busy: units / (limit &#215; latency)")
     << "</caption>\n<tr><th>resource</th><th>limit</th><th>units</th>"
        "<th>busy</th></tr>\n";
  for (unsigned r = 0, n = problem.resources.size(); r < n; ++r) {
    if (!units[r])
      continue;
    const sched::Resource &resource = problem.resources[r];
    os << "<tr class=\"resource\"><th>@" << html(resource.name) << "</th><td>";
    if (resource.limit)
      os << *resource.limit;
    else
      os << "none";
    os << "</td><td>" << units[r] << "</td><td>";
    if (resource.limit && *resource.limit)
      os << llvm::format("%.0f %%", 100.0 * double(units[r]) /
                                        (double(*resource.limit) * period));
    os << "</td></tr>\n";
  }
  os << "</table>\n";
}

//===----------------------------------------------------------------------===//
// Resource usage
//===----------------------------------------------------------------------===//

/// The use of each resource per step, or per modulo slot when `ii` is set:
/// a table with one row per resource (its limit in the second column) and
/// one column per step. Counting is one sort of the uses.
static void writeUsage(raw_ostream &os, const Problem &problem,
                       std::optional<unsigned> ii,
                       std::optional<unsigned> latency) {
  // (resource, slot, operation) for every unit used.
  std::vector<std::tuple<unsigned, uint64_t, unsigned>> uses;
  for (unsigned op = 0, n = problem.size(); op < n; ++op) {
    uint64_t start = *problem.operations[op].startTime;
    uint64_t slot = ii ? start % *ii : start;
    for (unsigned resource : problem.operations[op].resources)
      uses.emplace_back(resource, slot, op);
  }
  if (uses.empty())
    return;
  std::sort(uses.begin(), uses.end());

  size_t numResources = problem.resources.size();
  std::vector<size_t> total(numResources, 0), peak(numResources, 0);
  for (size_t i = 0; i < uses.size();) {
    size_t j = i;
    while (j < uses.size() && std::get<0>(uses[j]) == std::get<0>(uses[i]) &&
           std::get<1>(uses[j]) == std::get<1>(uses[i]))
      ++j;
    unsigned resource = std::get<0>(uses[i]);
    total[resource] += j - i;
    peak[resource] = std::max(peak[resource], j - i);
    i = j;
  }

  uint64_t columns = ii ? *ii : std::max<uint64_t>(latency.value_or(0), 1);
  for (const auto &use : uses)
    columns = std::max(columns, std::get<1>(use) + 1);
  uint64_t shownColumns = std::min<uint64_t>(columns, kMaxUsageColumns);
  std::vector<unsigned> shownResources;
  for (unsigned r = 0; r < numResources; ++r)
    if (total[r] > 0)
      shownResources.push_back(r);
  size_t usedResources = shownResources.size();
  if (shownResources.size() > kMaxUsageRows)
    shownResources.resize(kMaxUsageRows);

  os << "<h3>" << (ii ? "Modulo reservation table" : "Resource usage per step")
     << "</h3>\n";
  if (shownColumns < columns || shownResources.size() < usedResources)
    os << "<p class=\"note usage-cap\">The table shows "
       << (ii ? "slots" : "steps") << " 0 to " << shownColumns - 1 << " of "
       << columns << " and " << shownResources.size() << " of " << usedResources
       << " resources in use; the peak column counts them all.</p>\n";
  os << "<div class=\"scroll\"><table class=\"usage" << (ii ? " mrt" : " steps")
     << "\">\n<caption>";
  if (ii)
    os << "units in use per modulo slot (t mod " << *ii << ")";
  else
    os << "units in use per time step";
  os << "; marked: at the limit</caption>\n"
     << "<tr><th>resource</th><th>limit</th><th>peak</th>";
  for (uint64_t c = 0; c < shownColumns; ++c)
    os << "<th>" << c << "</th>";
  os << "</tr>\n";

  // One pass over the sorted uses fills the shown cells in order.
  size_t next = 0;
  for (unsigned resource : shownResources) {
    const sched::Resource &info = problem.resources[resource];
    os << "<tr class=\"resource\"><th>@" << html(info.name) << "</th>";
    if (info.limit)
      os << "<td class=\"limit\">" << *info.limit << "</td>";
    else
      os << "<td class=\"limit\">none</td>";
    os << "<td class=\"peak\">" << peak[resource] << "</td>";
    while (next < uses.size() && std::get<0>(uses[next]) < resource)
      ++next;
    for (uint64_t c = 0; c < shownColumns; ++c) {
      size_t begin = next;
      while (next < uses.size() && std::get<0>(uses[next]) == resource &&
             std::get<1>(uses[next]) == c)
        ++next;
      size_t count = next - begin;
      if (count == 0) {
        os << "<td></td>";
        continue;
      }
      const char *cls = "used";
      if (info.limit && count > *info.limit)
        cls = "over";
      else if (info.limit && count == *info.limit)
        cls = "full";
      os << "<td class=\"" << cls << "\">" << count;
      if (ii) {
        os << "<span class=\"names\">";
        for (size_t k = begin; k < next && k < begin + kMaxNamesPerCell; ++k) {
          if (k != begin)
            os << ", ";
          os << html(getLabel(problem, std::get<2>(uses[k])));
        }
        if (count > kMaxNamesPerCell)
          os << ", +" << count - kMaxNamesPerCell;
        os << "</span>";
      }
      os << "</td>";
    }
    os << "</tr>\n";
  }
  os << "</table></div>\n";
}

//===----------------------------------------------------------------------===//
// Dependence graph (unscheduled instances)
//===----------------------------------------------------------------------===//

/// Room above the graph for the arcs of backward edges.
static constexpr double kArcLift = 36;
/// Room on the left for edges within the first column.
static constexpr double kLeftMargin = 30;

/// A cubic Bezier curve, as an SVG path.
static void writePath(raw_ostream &os, std::pair<double, double> from,
                      std::pair<double, double> control1,
                      std::pair<double, double> control2,
                      std::pair<double, double> to) {
  os << 'M' << formatNumber(from.first) << ',' << formatNumber(from.second)
     << " C";
  for (auto [px, py] : {control1, control2, to})
    os << formatNumber(px) << ',' << formatNumber(py) << ' ';
}

static void writeGraph(raw_ostream &os, const InstanceView &view,
                       const CriticalEdges &critical, unsigned index) {
  const Problem &problem = *view.problem;
  size_t n = problem.size();
  bool cyclic = problem.kind && sched::isCyclic(*problem.kind);
  // Depth in edges over the forward edges; the input check rules out a
  // cycle of them, on which the operations keep what their predecessors
  // before it give.
  std::vector<unsigned> order =
      view.analysis->getOrder().value_or(std::vector<unsigned>());
  std::vector<uint64_t> depth;
  sched::graph::computeEarliestStarts(problem, order,
                                      /*ignoreDistances=*/!cyclic, depth,
                                      [](unsigned) { return 1; });

  std::vector<unsigned> nodes(n);
  for (unsigned i = 0; i < n; ++i)
    nodes[i] = i;
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&](unsigned a, unsigned b) { return depth[a] < depth[b]; });
  if (nodes.size() > kMaxGraphNodes) {
    os << "<p class=\"note graph-cap\">The drawing shows the first "
       << kMaxGraphNodes << " of " << n << " operations by depth.</p>\n";
    nodes.resize(kMaxGraphNodes);
  }
  // Position of each drawn operation: column by depth, row within it.
  const double nodeWidth = 150, nodeHeight = 24, columnGap = 60, rowGap = 12;
  std::vector<double> x(n, -1), y(n, -1);
  double width = 0, height = 0;
  unsigned row = 0;
  for (size_t k = 0; k < nodes.size(); ++k) {
    unsigned v = nodes[k];
    if (k > 0 && depth[v] != depth[nodes[k - 1]])
      row = 0;
    x[v] = kLeftMargin + depth[v] * (nodeWidth + columnGap);
    y[v] = kArcLift + 10 + row++ * (nodeHeight + rowGap);
    width = std::max(width, x[v] + nodeWidth + 10);
    height = std::max(height, y[v] + nodeHeight + 10);
  }

  os << "<div class=\"scroll\"><svg class=\"graph\" "
        "xmlns=\"http://www.w3.org/2000/svg\" width=\""
     << formatNumber(width) << "\" height=\"" << formatNumber(height)
     << "\" role=\"img\" aria-label=\"Dependence graph of " << html(view.title)
     << "\">\n<defs><marker id=\"arrow-" << index
     << "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"6\" "
        "markerHeight=\"6\" orient=\"auto-start-reverse\"><path d=\"M0,0 "
        "L10,5 L0,10 z\" fill=\"#777\"/></marker></defs>\n";
  std::vector<const sched::AssumedDependence *> assumedOf(
      problem.dependences.size(), nullptr);
  for (const sched::AssumedDependence &assumed : view.getAssumed())
    assumedOf[assumed.dependence] = &assumed;
  size_t drawnEdges = 0, skippedEdges = 0;
  for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e) {
    const sched::Dependence &dep = problem.dependences[e];
    if (x[dep.source] < 0 || x[dep.target] < 0)
      continue;
    if (drawnEdges == kMaxGraphEdges) {
      ++skippedEdges;
      continue;
    }
    ++drawnEdges;
    const sched::AssumedDependence *assumed = assumedOf[e];
    os << "<path class=\"edge" << (dep.isAuxiliary ? " aux" : "")
       << (assumed ? " assumed" : "") << (critical.onEdge[e] ? " critical" : "")
       << "\" d=\"";
    if (depth[dep.target] > depth[dep.source]) {
      // Forward: from the right side of the source to the left of the target.
      double x1 = x[dep.source] + nodeWidth,
             y1 = y[dep.source] + nodeHeight / 2;
      double x2 = x[dep.target], y2 = y[dep.target] + nodeHeight / 2;
      writePath(os, {x1, y1}, {x1 + columnGap / 2, y1},
                {x2 - columnGap / 2, y2}, {x2, y2});
    } else if (depth[dep.target] == depth[dep.source] &&
               dep.source != dep.target) {
      // Within a column (loop-carried): a bow on the left.
      double x1 = x[dep.source], y1 = y[dep.source] + nodeHeight / 2;
      double x2 = x[dep.target], y2 = y[dep.target] + nodeHeight / 2;
      double bow = kLeftMargin - 4;
      writePath(os, {x1, y1}, {x1 - bow, y1}, {x2 - bow, y2}, {x2, y2});
    } else {
      // Backward, or onto itself (loop-carried): an arc over the top.
      double x1 = x[dep.source] + nodeWidth * 0.6, y1 = y[dep.source];
      double x2 = x[dep.target] + nodeWidth * 0.4, y2 = y[dep.target];
      double lift = std::min(y1, y2) - kArcLift;
      writePath(os, {x1, y1}, {x1 + 10, lift}, {x2 - 10, lift}, {x2, y2});
    }
    os << "\" marker-end=\"url(#arrow-" << index << ")\">";
    if (dep.distance > 0 || dep.isAuxiliary) {
      os << "<title>distance " << dep.distance;
      if (assumed)
        os << ", assumed: " << html(assumed->reason);
      os << "</title>";
    }
    os << "</path>\n";
  }
  for (unsigned v : nodes) {
    os << "<g class=\"graph-node"
       << (critical.onOperation[v] ? " critical" : "") << "\"><title>"
       << html(problem.describeOperation(v)) << ": "
       << html(getTypeName(problem, v)) << ", latency " << problem.getLatency(v)
       << "</title><rect x=\"" << formatNumber(x[v]) << "\" y=\""
       << formatNumber(y[v]) << "\" width=\"" << formatNumber(nodeWidth)
       << "\" height=\"" << formatNumber(nodeHeight) << "\" rx=\"4\" fill=\""
       << getOperationColor(view, v) << "\" stroke=\"#555\"/><text x=\""
       << formatNumber(x[v] + 6) << "\" y=\"" << formatNumber(y[v] + 16)
       << "\">" << html(truncateText(problem.describeOperation(v), 14)) << " "
       << html(truncateText(getTypeName(problem, v), 8)) << "</text></g>\n";
  }
  os << "</svg></div>\n";
  if (skippedEdges)
    os << "<p class=\"note\">" << skippedEdges
       << " dependences among the drawn operations are left out.</p>\n";
}

//===----------------------------------------------------------------------===//
// The page
//===----------------------------------------------------------------------===//

/// The sections of a scheduled instance, in page order: the chart per
/// operation (folded under a summary per stage when large), the overlapped
/// iterations of a modulo schedule, and the use of the resources.
static void writeSchedule(raw_ostream &os, const InstanceReport &report) {
  const Problem &problem = report.problem;
  os << "<h3>Schedule</h3>\n";
  if (report.folded) {
    os << "<p class=\"note fold-note\">" << problem.size()
       << " operations: the chart of every operation is folded below, after "
       << (report.ii ? "a summary per stage" : "a summary over time")
       << ".</p>\n";
    writeTimeSummary(os, report);
    os << "<details class=\"operations\"><summary>Chart of every operation ("
       << problem.size() << ")</summary>\n";
  }
  writeGantt(os, report);
  if (report.folded)
    os << "</details>\n";
  if (report.ii)
    writeIterations(os, report);
  if (!problem.kind || !sched::hasResources(*problem.kind))
    return;
  os << "<h3>Resources</h3>\n";
  writeResourceSummary(os, report);
  if (report.folded)
    os << "<details class=\"usage\"><summary>"
       << (report.ii ? "Modulo reservation table" : "Resource usage per step")
       << "</summary>\n";
  writeUsage(os, problem, report.ii, report.view.getLatency());
  if (report.folded)
    os << "</details>\n";
}

static void writeInstance(raw_ostream &os, const InstanceView &view,
                          unsigned index) {
  const Problem &problem = *view.problem;
  CriticalEdges critical = findBindingElements(*view.analysis);
  InstanceReport report(view, critical, index);
  os << "<section class=\"instance\" id=\"instance-" << index
     << "\" data-problem=\"" << html(problem.problemName)
     << "\" data-operations=\"" << problem.size() << "\" data-scheduled=\""
     << (view.scheduled ? "true" : "false") << "\">\n<h2>" << html(view.title)
     << "<span class=\"status "
     << (view.scheduled ? "scheduled\">scheduled" : "unscheduled\">unscheduled")
     << "</span></h2>\n";
  // The header sentence: what binds the II and the latency.
  std::string why = describeBindingConstraint(view);
  if (!why.empty())
    os << "<p class=\"why\">" << html(why) << "</p>\n";
  writeSummary(os, report);
  writeLegend(os, view);
  if (!view.scheduled) {
    os << "<p class=\"unscheduled\">This instance is unscheduled: it has no "
          "solution yet.";
    if (problem.size() == 0) {
      os << " It has no operations.</p>\n</section>\n";
      return;
    }
    os << " Its dependence graph";
    if (report.folded)
      os << " (" << problem.size() << " operations) is folded below";
    os << ":</p>\n";
    if (report.folded)
      os << "<details class=\"graph\"><summary>Dependence graph</summary>\n";
    writeGraph(os, view, critical, index);
    if (report.folded)
      os << "</details>\n";
    os << "</section>\n";
    return;
  }
  writeSchedule(os, report);
  os << "</section>\n";
}

/// One row per loop of a nest, indented by depth; innermost loops link to
/// their instance.
static void writeLoopRows(raw_ostream &os, const sched::LoopNest &nest,
                          unsigned depth,
                          const llvm::StringMap<unsigned> &instanceIndex) {
  os << "<tr class=\"loop\"><td style=\"padding-left: "
     << formatNumber(0.5 + 1.5 * depth) << "em\">" << html(nest.name)
     << "</td><td>";
  if (nest.line)
    os << nest.line;
  os << "</td><td class=\"count\">" << html(nest.trip.describe())
     << "</td><td>";
  if (nest.ii)
    os << *nest.ii;
  os << "</td><td>";
  if (nest.latency)
    os << *nest.latency;
  os << "</td><td class=\"count\">" << html(nest.cycles.describe())
     << "</td><td>";
  if (!nest.instance.empty()) {
    auto it = instanceIndex.find(nest.instance);
    if (it != instanceIndex.end())
      os << "<a href=\"#instance-" << it->second << "\">@"
         << html(nest.instance) << "</a>";
    else
      os << "@" << html(sched::formatName(nest.instance));
  }
  os << "</td></tr>\n";
  for (const sched::LoopNest &inner : nest.inner)
    writeLoopRows(os, inner, depth + 1, instanceIndex);
}

/// The loop nests of the imported instances, per function: each loop's trip
/// count and cycles, the outer ones estimated from their inner loops.
static void writeLoopTable(raw_ostream &os,
                           const std::vector<InstanceView> &instances) {
  std::vector<sched::PipelinedLoop> loops;
  llvm::StringMap<unsigned> instanceIndex;
  for (auto [index, view] : llvm::enumerate(instances)) {
    std::optional<sched::PipelinedLoop> pipelined =
        view.analysis->getPipelinedLoop();
    if (!pipelined)
      continue;
    // Only a verified schedule counts.
    if (!view.scheduled)
      pipelined->ii = pipelined->latency = std::nullopt;
    instanceIndex.try_emplace(pipelined->instance, index);
    loops.push_back(std::move(*pipelined));
  }
  if (loops.empty())
    return;
  os << "<table class=\"loops\">\n<caption>loop nests: an outer loop runs "
        "its inner loops one after another</caption>\n<tr><th>loop</th>"
        "<th>line</th><th>trip</th><th>II</th><th>latency</th><th>cycles</th>"
        "<th>instance</th></tr>\n";
  for (const sched::FunctionLoopNests &function :
       sched::buildLoopNests(loops)) {
    os << "<tr><th class=\"function\" colspan=\"7\">" << html(function.function)
       << "</th></tr>\n";
    for (const sched::LoopNest &nest : function.loops)
      writeLoopRows(os, nest, 0, instanceIndex);
  }
  os << "</table>\n";
}

static void writeReport(raw_ostream &os,
                        const std::vector<InstanceView> &instances) {
  os << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
        "'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n"
        "<title>Schedule report</title>\n<style>"
     << kStyle << "</style>\n</head>\n<body>\n<h1>Schedule report</h1>\n"
     << "<p class=\"count\">" << instances.size()
     << (instances.size() == 1 ? " instance" : " instances") << "</p>\n";
  if (instances.size() > 1) {
    os << "<ul class=\"contents\">";
    for (unsigned i = 0, n = instances.size(); i < n; ++i)
      os << "<li><a href=\"#instance-" << i << "\">" << html(instances[i].title)
         << "</a></li>";
    os << "</ul>\n";
  }
  writeLoopTable(os, instances);
  for (unsigned i = 0, n = instances.size(); i < n; ++i)
    writeInstance(os, instances[i], i);
  os << "</body>\n</html>\n";
}

void orvane::ssp::registerSSPToHtmlTranslation() {
  registerViewOptions();
  static TranslateFromMLIRRegistration registration(
      "ssp-to-html", "Write an HTML schedule report of the ssp.instance ops",
      [](Operation *root, raw_ostream &os) -> LogicalResult {
        std::vector<InstanceView> instances;
        LogicalResult result =
            collectInstances(root, getViewOptions(), instances);
        writeReport(os, instances);
        return result;
      },
      [](DialectRegistry &registry) { registry.insert<SSPDialect>(); });
}
