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
#include "ssp/Translate/Translations.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Tools/mlir-translate/Translation.h"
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
table.usage caption { caption-side: top; text-align: left; color: #555; }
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
svg .critical rect { stroke: #d62728; stroke-width: 2; }
svg .edge { stroke: #777; fill: none; }
svg .edge.aux { stroke-dasharray: 5 3; }
svg .edge.critical { stroke: #d62728; stroke-width: 2; }
.scroll { overflow: auto; max-width: 100%; }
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

static void writeSummary(raw_ostream &os, const InstanceView &view,
                         const CriticalEdges &critical) {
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
  const sched::Bounds &bounds = view.bounds;
  writeSummaryRow(os, "Critical path", "critical-path", bounds.criticalPath);
  writeSummaryRow(os, "ResMII", "resmii", bounds.resMII);
  writeSummaryRow(os, "RecMII", "recmii", bounds.recMII);
  writeSummaryRow(os, "MII", "mii", bounds.mii);
  if (view.scheduled) {
    writeSummaryRow(os, "Latency", "latency", view.latency);
    writeSummaryRow(os, "II", "ii", problem.initiationInterval);
  }
  os << "<tr><th>Highlighted</th><td class=\"highlight\">";
  switch (critical.kind) {
  case CriticalEdges::Kind::CriticalPath:
    os << "critical path, length " << critical.length;
    break;
  case CriticalEdges::Kind::Recurrence:
    os << "recurrence, latency " << critical.latency << ", distance "
       << critical.distance;
    break;
  case CriticalEdges::Kind::None:
    os << "nothing";
    break;
  }
  if (!critical.note.empty())
    os << " (" << html(critical.note) << ")";
  os << "</td></tr>\n</table>\n";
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

static void writeGantt(raw_ostream &os, const InstanceView &view,
                       const CriticalEdges &critical, unsigned index) {
  const Problem &problem = *view.problem;
  size_t n = problem.size();
  std::vector<unsigned> rows(n);
  for (unsigned i = 0; i < n; ++i)
    rows[i] = i;
  std::stable_sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
    return *problem.operations[a].startTime < *problem.operations[b].startTime;
  });
  if (rows.size() > kMaxGanttRows) {
    os << "<p class=\"note gantt-cap\">The chart shows the first "
       << kMaxGanttRows << " of " << n
       << " operations by start time; the chart stops at " << kMaxGanttRows
       << " rows so that a browser can open the page.</p>\n";
    rows.resize(kMaxGanttRows);
  }

  // The time axis covers the rows drawn, so that a cut chart stays legible.
  uint64_t span = 1;
  for (unsigned op : rows)
    span =
        std::max<uint64_t>(span, uint64_t(*problem.operations[op].startTime) +
                                     problem.getLatency(op));
  const double labelWidth = 210, rowHeight = 18, top = 26;
  double step = std::clamp(900.0 / double(span), 0.02, 40.0);
  double chartWidth = step * double(span);
  double width = labelWidth + chartWidth + 20;
  double height = top + rowHeight * double(rows.size()) + 6;

  os << "<div class=\"scroll\"><svg class=\"gantt\" id=\"gantt-" << index
     << "\" xmlns=\"http://www.w3.org/2000/svg\" width=\""
     << formatNumber(width) << "\" height=\"" << formatNumber(height)
     << "\" role=\"img\" aria-label=\"Gantt chart of " << html(view.title)
     << "\">\n";

  // The time axis and its grid.
  uint64_t tick = getTickStep(span, 20);
  os << "<g class=\"axis\">";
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
  if (std::optional<unsigned> ii = problem.initiationInterval;
      ii && *ii > 0 && span / *ii <= 100) {
    os << "<g class=\"ii-lines\">";
    for (uint64_t t = *ii; t < span; t += *ii) {
      double x = labelWidth + step * double(t);
      os << "<line class=\"ii-line\" x1=\"" << formatNumber(x) << "\" y1=\""
         << formatNumber(top - 4) << "\" x2=\"" << formatNumber(x) << "\" y2=\""
         << formatNumber(height) << "\"/>";
    }
    os << "</g>\n";
  }

  bool chaining = problem.kind && sched::isChaining(*problem.kind);
  for (size_t row = 0; row < rows.size(); ++row) {
    unsigned op = rows[row];
    const sched::Operation &operation = problem.operations[op];
    unsigned start = *operation.startTime, latency = problem.getLatency(op);
    double y = top + rowHeight * double(row);
    os << "<g class=\"op-row" << (critical.onOperation[op] ? " critical" : "")
       << "\" data-start=\"" << start << "\" data-latency=\"" << latency
       << "\"><title>" << html(problem.describeOperation(op)) << ": "
       << html(getTypeName(problem, op)) << ", start " << start << ", latency "
       << latency;
    if (chaining && operation.startTimeInCycle)
      os << ", z " << formatNumber(*operation.startTimeInCycle);
    os << "</title><text x=\"4\" y=\"" << formatNumber(y + 13) << "\">"
       << html(getLabel(problem, op)) << "</text><rect x=\""
       << formatNumber(labelWidth + step * start) << "\" y=\""
       << formatNumber(y + 2) << "\" width=\""
       << formatNumber(std::max(step * latency, 2.0)) << "\" height=\""
       << formatNumber(rowHeight - 4) << "\" rx=\"2\" fill=\""
       << getOperationColor(view, op)
       << "\" stroke=\"#555\" stroke-width=\"0.5\"/></g>\n";
  }
  os << "</svg></div>\n";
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
  std::vector<unsigned> order;
  sched::graph::topologicalOrder(problem, /*ignoreDistances=*/!cyclic, order);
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
    os << "<path class=\"edge" << (dep.isAuxiliary ? " aux" : "")
       << (critical.onEdge[e] ? " critical" : "") << "\" d=\"";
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
    if (dep.distance > 0 || dep.isAuxiliary)
      os << "<title>distance " << dep.distance << "</title>";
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

static void writeInstance(raw_ostream &os, const InstanceView &view,
                          unsigned index) {
  const Problem &problem = *view.problem;
  CriticalEdges critical = findCriticalEdges(problem, view.bounds.recMII);
  os << "<section class=\"instance\" id=\"instance-" << index
     << "\" data-problem=\"" << html(problem.problemName)
     << "\" data-operations=\"" << problem.size() << "\" data-scheduled=\""
     << (view.scheduled ? "true" : "false") << "\">\n<h2>" << html(view.title)
     << "<span class=\"status "
     << (view.scheduled ? "scheduled\">scheduled" : "unscheduled\">unscheduled")
     << "</span></h2>\n";
  writeSummary(os, view, critical);
  writeLegend(os, view);
  if (!view.scheduled) {
    os << "<p class=\"unscheduled\">This instance is unscheduled: it has no "
          "solution yet.";
    if (problem.size() == 0) {
      os << " It has no operations.</p>\n</section>\n";
      return;
    }
    os << " Its dependence graph:</p>\n";
    writeGraph(os, view, critical, index);
    os << "</section>\n";
    return;
  }
  os << "<h3>Schedule</h3>\n";
  writeGantt(os, view, critical, index);
  if (problem.kind && sched::hasResources(*problem.kind))
    writeUsage(os, problem,
               sched::isCyclic(*problem.kind) ? problem.initiationInterval
                                              : std::nullopt,
               view.latency);
  os << "</section>\n";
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
