//===- HtmlGantt.cpp - The Gantt chart ------------------------------------===//

#include "HtmlReport.h"

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/Registers.h"

#include "llvm/ADT/StringMap.h"

#include <cmath>
#include <tuple>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::htmlreport;
using llvm::StringRef;

/// The tooltip of an operation's bar: all there is to know about it.
static void writeTooltip(raw_ostream &os, const InstanceReport &report,
                         unsigned op) {
  // Reads the start time without a test, so the operation must have one. The caller must still
  // have the bar's element open, since an SVG title belongs to its parent.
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
  // An empty text means that no source location is known, and the tooltip then ends without one.
  std::string location = describeSourceLocation(report.view, op);
  if (!location.empty())
    os << ", at " << html(location);
  os << "</title>";
}

/// One row per operation from t to t + latency, by stage and start time; a
/// zero-latency operation is a diamond at its start. Columns on the left:
/// the stage (modulo schedules), the name, the resources.
namespace {
/// Where the Gantt chart draws: the label columns, the rows and the scale.
struct GanttLayout {
  // Widths in pixels. The stage and resource columns are 0 wide when they are not drawn;
  // `labelWidth` is the sum of the three and so the x of step 0.
  double stageWidth, nameWidth, resourceWidth, labelWidth;
  // Row r covers y from top + r * rowHeight; the space above `top` holds the column heads and tick
  // labels.
  double rowHeight, top;
  /// Pixels per step, the steps drawn and the picture's size.
  double step;
  // Steps on the time axis, at least 1, so the scale can divide by it.
  uint64_t span;
  double width, height;
};
} // namespace

/// The bands of the odd stages, the column heads, the time axis with its
/// grid, and where each initiation starts.
static void writeGanttAxis(raw_ostream &os, const InstanceReport &report,
                           const GanttLayout &g,
                           const std::vector<unsigned> &rows) {
  const double stageWidth = g.stageWidth, nameWidth = g.nameWidth;
  const double labelWidth = g.labelWidth, rowHeight = g.rowHeight, top = g.top;
  double step = g.step, width = g.width, height = g.height;
  uint64_t span = g.span;
  // A band behind the rows of each odd stage.
  if (report.ii) {
    os << "<g class=\"stage-bands\">";
    // Relies on `rows` being sorted by stage, so that each stage is one unbroken run. With stages
    // 0, 0, 1, 1, 1 the band of stage 1 begins at row 2, at y = 26 + 2 * 18 = 62, and is 54 high.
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
      // The row at `begin` always matches its own stage, so `end` has moved by at least one row
      // and the loop ends.
      begin = end;
    }
    os << "</g>\n";
  }

  // Column heads, the time axis and its grid.
  os << "<g class=\"axis\">";
  if (report.ii)
    os << "<text x=\"4\" y=\"" << formatNumber(top - 10) << "\">stage</text>";
  // Without a stage column `stageWidth` is 0, and this head moves to the left edge.
  os << "<text x=\"" << formatNumber(stageWidth + 4) << "\" y=\""
     << formatNumber(top - 10) << "\">operation</text>";
  if (report.hasResources)
    os << "<text x=\"" << formatNumber(stageWidth + nameWidth + 4) << "\" y=\""
       << formatNumber(top - 10) << "\">resource</text>";
  // The loop below needs a tick of at least 1 to end. It includes t == span, so the end of the
  // axis gets a line when it falls on a tick.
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
    // Begins at II, since step 0 is already the left edge of the chart. II 4 with a span of 10
    // gives lines at 4 and 8.
    for (uint64_t t = *report.ii; t < span; t += *report.ii) {
      double x = labelWidth + step * double(t);
      os << "<line class=\"ii-line\" x1=\"" << formatNumber(x) << "\" y1=\""
         << formatNumber(top - 4) << "\" x2=\"" << formatNumber(x) << "\" y2=\""
         << formatNumber(height) << "\"/>";
    }
    os << "</g>\n";
  }
}

/// Row `row` of the chart: operation `op`'s stage, name, resources and bar.
static void writeGanttRow(raw_ostream &os, const InstanceReport &report,
                          const GanttLayout &g, size_t row, unsigned op,
                          bool onChain) {
  const Problem &problem = report.problem;
  const double stageWidth = g.stageWidth, nameWidth = g.nameWidth;
  const double labelWidth = g.labelWidth, rowHeight = g.rowHeight, top = g.top;
  double step = g.step;
  auto start = [&](unsigned op) { return *problem.operations[op].startTime; };
  // `start` dereferences the start time, so only scheduled operations may be given a row.
  unsigned begin = start(op), latency = problem.getLatency(op);
  double y = top + rowHeight * double(row);
  // "critical" and "chain" are independent marks from two analyses, and a row can carry both. The
  // data attributes hold steps, not pixels.
  os << "<g class=\"op-row"
     << (report.critical.onOperation[op] ? " critical" : "")
     << (onChain ? " chain" : "") << "\" data-start=\"" << begin
     << "\" data-latency=\"" << latency << '"';
  if (report.ii)
    os << " data-stage=\"" << report.getStage(op) << '"';
  os << ">";
  // SVG places text by its baseline, so y + 13 sets it near the middle of an 18 pixel row.
  if (report.ii)
    os << "<text class=\"stage\" x=\"4\" y=\"" << formatNumber(y + 13) << "\">"
       << report.getStage(op) << "</text>";
  os << "<text x=\"" << formatNumber(stageWidth + 4) << "\" y=\""
     << formatNumber(y + 13) << "\">" << html(getLabel(problem, op))
     << "</text>";
  // The list is cut before it is escaped, so no entity is split; the tooltip still has the full
  // list.
  if (report.hasResources)
    os << "<text class=\"resource\" x=\""
       << formatNumber(stageWidth + nameWidth + 4) << "\" y=\""
       << formatNumber(y + 13) << "\">"
       << html(truncateText(getResourceList(problem, op, ""), 16)) << "</text>";
  // The left edge of a bar, but the center of a diamond, which reaches 5 pixels to either side.
  double x = labelWidth + step * begin;
  StringRef fill = getOperationColor(report.view, op);
  if (latency == 0) {
    // A diamond, visible however small a step is.
    os << "<path class=\"bar zero-latency\" d=\"M" << formatNumber(x) << ','
       << formatNumber(y + 2) << " l5,7 l-5,7 l-5,-7 z\" fill=\"" << fill
       << "\" stroke=\"#333\" stroke-width=\"0.8\">";
  } else {
    // At least 2 pixels wide, since a step can shrink to 0.02 pixels: a latency of 10 would then
    // be only 0.2 pixels wide.
    os << "<rect class=\"bar\" x=\"" << formatNumber(x) << "\" y=\""
       << formatNumber(y + 2) << "\" width=\""
       << formatNumber(std::max(step * latency, 2.0)) << "\" height=\""
       << formatNumber(rowHeight - 4) << "\" rx=\"2\" fill=\"" << fill
       << "\" stroke=\"#555\" stroke-width=\"0.5\">";
  }
  // Written before the closing tag, so the title becomes a child of the bar and shows when the
  // pointer is over it.
  writeTooltip(os, report, op);
  os << (latency == 0 ? "</path>" : "</rect>") << "</g>\n";
}

/// The steps each operation of the latency chain waited, as dashed lines
/// on its row.
static void writeChainWaits(raw_ostream &os, const InstanceReport &report,
                            const GanttLayout &g,
                            const std::vector<unsigned> &rows,
                            const sched::Explanation &why) {
  const Problem &problem = report.problem;
  size_t n = problem.size();
  const double labelWidth = g.labelWidth, rowHeight = g.rowHeight, top = g.top;
  double step = g.step;
  // Indexed by operation, the reverse of `rows`. SIZE_MAX stays for operations that the row limit
  // cut from the chart.
  std::vector<size_t> rowOf(n, SIZE_MAX);
  for (size_t row = 0; row < rows.size(); ++row)
    rowOf[rows[row]] = row;
  os << "<g class=\"chain-waits\">";
  for (const sched::LatencyLink &link : why.links) {
    using Kind = sched::LatencyLink::Kind;
    // Links of kind Dependence and Runs are not waits and get no line. Operations without a row
    // are passed over too, as are links whose shifted begin lies before step 0, which would run
    // into the label columns.
    if (link.kind == Kind::Dependence || link.kind == Kind::Runs ||
        rowOf[link.operation] == SIZE_MAX || link.begin + link.shift < 0)
      continue;
    // The middle of the row: row 2 gives 26 + 36 + 9 = 71.
    double y = top + rowHeight * double(rowOf[link.operation]) + rowHeight / 2;
    os << "<line class=\"chain-wait\" x1=\""
       << formatNumber(labelWidth + step * double(link.begin + link.shift))
       << "\" y1=\"" << formatNumber(y) << "\" x2=\""
       << formatNumber(labelWidth + step * double(link.end + link.shift))
       << "\" y2=\"" << formatNumber(y) << "\"><title>"
       << html(sched::describeLink(problem, why, link)) << "</title></line>";
  }
  os << "</g>\n";
}

// Needs a start time on every operation. Sorts and cuts the rows, derives the scale from what is
// left, then draws the axis, the rows and the waits. SVG paints in document order, so the bands
// and grid lie behind the bars and the wait lines on top of them.
void htmlreport::writeGantt(raw_ostream &os, const InstanceReport &report) {
  const Problem &problem = report.problem;
  size_t n = problem.size();
  std::vector<unsigned> rows(n);
  for (unsigned i = 0; i < n; ++i)
    rows[i] = i;
  auto start = [&](unsigned op) { return *problem.operations[op].startTime; };
  // Stage comes first in the key because the stage bands need each stage's rows next to each
  // other. The sort is stable, so operations with equal stage and start keep the problem's order.
  std::stable_sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
    return std::make_pair(report.getStage(a), start(a)) <
           std::make_pair(report.getStage(b), start(b));
  });
  // The cut has to follow the sort; otherwise the rows kept would not be the first ones in time.
  if (rows.size() > kMaxGanttRows) {
    os << "<p class=\"note gantt-cap\">The chart shows the first "
       << kMaxGanttRows << " of " << n << " operations by "
       << (report.ii ? "stage and " : "") << "start time; the chart stops at "
       << kMaxGanttRows << " rows so that a browser can open the page.</p>\n";
    rows.resize(kMaxGanttRows);
  }

  // The time axis covers the rows drawn, so that a cut chart stays legible.
  uint64_t span = 1;
  // Widened before the addition, so a large start plus latency does not wrap around at 32 bits.
  // Starting from 1 keeps the span above zero for an empty chart or one with only zero-latency
  // operations at step 0.
  for (unsigned op : rows)
    span =
        std::max<uint64_t>(span, uint64_t(start(op)) + problem.getLatency(op));
  const double stageWidth = report.ii ? 44 : 0, nameWidth = 180;
  const double resourceWidth = report.hasResources ? 110 : 0;
  const double labelWidth = stageWidth + nameWidth + resourceWidth;
  const double rowHeight = 18, top = 26;
  // Aims at 640 pixels for the axis within limits. A span of 100 gives 6.4 pixels per step; 10
  // would give 64 and is held at 40; 100000 is raised to 0.02, which makes the axis 2000 pixels
  // wide and leaves the rest to scrolling.
  double step = std::clamp(640.0 / double(span), 0.02, 40.0);
  double width = labelWidth + step * double(span) + 20;
  double height = top + rowHeight * double(rows.size()) + 6;

  // Filled by position, so the values have to follow the order of the fields in GanttLayout.
  // Nearly all are doubles, and the compiler would accept two swapped ones.
  GanttLayout layout{stageWidth, nameWidth, resourceWidth, labelWidth,
                     rowHeight,  top,       step,          span,
                     width,      height};
  // Ids are shared by the whole page, so the report's index keeps those of several charts apart.
  os << "<div class=\"scroll\"><svg class=\"gantt\" id=\"gantt-" << report.index
     << "\" xmlns=\"http://www.w3.org/2000/svg\" width=\""
     << formatNumber(width) << "\" height=\"" << formatNumber(height)
     << "\" role=\"img\" aria-label=\"Gantt chart of "
     << html(report.view.title) << "\">\n";

  writeGanttAxis(os, report, layout, rows);

  // The latency chain: its operations' rows, and the steps they waited.
  const sched::Explanation &why = report.view.getExplanation();
  // Indexed by operation and sized for all n, so a chain may include operations whose rows were
  // cut.
  std::vector<char> onChain(n, 0);
  // The path is marked only when it comes from the solution itself. The same test guards the wait
  // lines and the note, so the three appear or stay away together.
  if (why.pathFromSolution)
    for (unsigned op : why.path)
      onChain[op] = 1;

  for (size_t row = 0; row < rows.size(); ++row)
    writeGanttRow(os, report, layout, row, rows[row], onChain[rows[row]]);
  if (why.pathFromSolution)
    writeChainWaits(os, report, layout, rows, why);
  os << "</svg></div>\n";
  if (why.pathFromSolution && !why.path.empty())
    os << "<p class=\"note\">Names in bold: the chain that accounts for the "
          "latency; a dashed line on a row: the steps that operation "
          "waited.</p>\n";
}
