//===- HtmlGraph.cpp - The dependence graph drawing -----------------------===//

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

/// Room above the graph for the arcs of backward edges.
static constexpr double kArcLift = 36;
/// Room on the left for edges within the first column.
static constexpr double kLeftMargin = 30;

/// A cubic Bezier curve, as an SVG path.
static void writePath(raw_ostream &os, std::pair<double, double> from,
                      std::pair<double, double> control1,
                      std::pair<double, double> control2,
                      std::pair<double, double> to) {
  // Writes only the path data: the caller has already opened the `d` attribute and closes it
  // afterwards.
  os << 'M' << formatNumber(from.first) << ',' << formatNumber(from.second)
     << " C";
  for (auto [px, py] : {control1, control2, to})
    os << formatNumber(px) << ',' << formatNumber(py) << ' ';
}

// Places operations in columns by depth, then draws the edges and after them the nodes. No start
// times are read, so an unscheduled instance can be drawn as well.
void htmlreport::writeGraph(raw_ostream &os, const ExportedInstance &view,
                            const CriticalEdges &critical, unsigned index) {
  const Problem &problem = *view.problem;
  size_t n = problem.size();
  bool cyclic = problem.kind && sched::isCyclic(*problem.kind);
  // Depth in edges over the forward edges; the input check rules out a
  // cycle of them, on which the operations keep what their predecessors
  // before it give.
  std::vector<unsigned> order =
      view.analysis->getOrder().value_or(std::vector<unsigned>());
  // Borrows the earliest start computation with a latency of 1 for every operation, which makes
  // the result the longest chain of edges leading to it. With a to b, b to c and a to c, operation
  // c gets depth 2.
  std::vector<uint64_t> depth;
  sched::graph::computeEarliestStarts(problem, order,
                                      /*ignoreDistances=*/!cyclic, depth,
                                      [](unsigned) { return 1; });

  std::vector<unsigned> nodes(n);
  for (unsigned i = 0; i < n; ++i)
    nodes[i] = i;
  // Operations of one depth end up next to each other, which the row counter below depends on;
  // within a depth they keep the problem's order.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&](unsigned a, unsigned b) { return depth[a] < depth[b]; });
  if (nodes.size() > kMaxGraphNodes) {
    os << "<p class=\"note graph-cap\">The drawing shows the first "
       << kMaxGraphNodes << " of " << n << " operations by depth.</p>\n";
    nodes.resize(kMaxGraphNodes);
  }
  // Position of each drawn operation: column by depth, row within it.
  const double nodeWidth = 150, nodeHeight = 24, columnGap = 60, rowGap = 12;
  // -1 marks an operation that is not drawn. Drawn ones have x of at least kLeftMargin, so a test
  // for a negative x is enough.
  std::vector<double> x(n, -1), y(n, -1);
  double width = 0, height = 0;
  unsigned row = 0;
  for (size_t k = 0; k < nodes.size(); ++k) {
    unsigned v = nodes[k];
    // A new depth starts a new column, whose rows count from the top again.
    if (k > 0 && depth[v] != depth[nodes[k - 1]])
      row = 0;
    // Depth 2 gives x = 30 + 2 * 210 = 450, and the second row of a column gives y = 36 + 10 + 36
    // = 82.
    x[v] = kLeftMargin + depth[v] * (nodeWidth + columnGap);
    y[v] = kArcLift + 10 + row++ * (nodeHeight + rowGap);
    width = std::max(width, x[v] + nodeWidth + 10);
    height = std::max(height, y[v] + nodeHeight + 10);
  }

  // The arrowhead's id carries the instance's index because ids are shared by the whole page; the
  // edges refer to it by the same index.
  os << "<div class=\"scroll\"><svg class=\"graph\" "
        "xmlns=\"http://www.w3.org/2000/svg\" width=\""
     << formatNumber(width) << "\" height=\"" << formatNumber(height)
     << "\" role=\"img\" aria-label=\"Dependence graph of " << html(view.title)
     << "\">\n<defs><marker id=\"arrow-" << index
     << "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"6\" "
        "markerHeight=\"6\" orient=\"auto-start-reverse\"><path d=\"M0,0 "
        "L10,5 L0,10 z\" fill=\"#777\"/></marker></defs>\n";
  // Looked up by dependence index, with null for a dependence that was not assumed. The entries
  // point into the list from `getAssumed`, which has to outlive the loop below.
  std::vector<const sched::AssumedDependence *> assumedOf(
      problem.dependences.size(), nullptr);
  for (const sched::AssumedDependence &assumed : view.getAssumed())
    assumedOf[assumed.dependence] = &assumed;
  size_t drawnEdges = 0, skippedEdges = 0;
  for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e) {
    const sched::Dependence &dep = problem.dependences[e];
    if (x[dep.source] < 0 || x[dep.target] < 0)
      continue;
    // Tested after the check for drawn ends, so `skippedEdges` counts only dependences between
    // drawn operations, as the note at the end says.
    if (drawnEdges == kMaxGraphEdges) {
      ++skippedEdges;
      continue;
    }
    ++drawnEdges;
    const sched::AssumedDependence *assumed = assumedOf[e];
    os << "<path class=\"edge" << (dep.isAuxiliary ? " aux" : "")
       << (assumed ? " assumed" : "") << (critical.onEdge[e] ? " critical" : "")
       << "\" d=\"";
    // Depth decides the shape: a later column gets a direct curve, the same column a bow, and an
    // earlier column or the operation itself an arc.
    if (depth[dep.target] > depth[dep.source]) {
      // Forward: from the right side of the source to the left of the target.
      double x1 = x[dep.source] + nodeWidth,
             y1 = y[dep.source] + nodeHeight / 2;
      double x2 = x[dep.target], y2 = y[dep.target] + nodeHeight / 2;
      // The control points lie level with the ends, half a column gap (30) away, so the curve
      // leaves and enters the boxes horizontally.
      writePath(os, {x1, y1}, {x1 + columnGap / 2, y1},
                {x2 - columnGap / 2, y2}, {x2, y2});
    } else if (depth[dep.target] == depth[dep.source] &&
               dep.source != dep.target) {
      // Within a column (loop-carried): a bow on the left.
      double x1 = x[dep.source], y1 = y[dep.source] + nodeHeight / 2;
      double x2 = x[dep.target], y2 = y[dep.target] + nodeHeight / 2;
      // Kept below the left margin: in the first column, at x = 30, the control points land at x =
      // 4, still inside the picture.
      double bow = kLeftMargin - 4;
      writePath(os, {x1, y1}, {x1 - bow, y1}, {x2 - bow, y2}, {x2, y2});
    } else {
      // Backward, or onto itself (loop-carried): an arc over the top.
      double x1 = x[dep.source] + nodeWidth * 0.6, y1 = y[dep.source];
      double x2 = x[dep.target] + nodeWidth * 0.4, y2 = y[dep.target];
      // The top row lies at y = 46, so the control points reach y = 10 at the highest and the arc
      // is not clipped.
      double lift = std::min(y1, y2) - kArcLift;
      writePath(os, {x1, y1}, {x1 + 10, lift}, {x2 - 10, lift}, {x2, y2});
    }
    os << "\" marker-end=\"url(#arrow-" << index << ")\">";
    // A plain edge of distance 0 gets no tooltip.
    if (dep.distance > 0 || dep.isAuxiliary) {
      os << "<title>distance " << dep.distance;
      if (assumed)
        os << ", assumed: " << html(assumed->reason);
      os << "</title>";
    }
    os << "</path>\n";
  }
  // Drawn after the edges, so the boxes cover curves that pass behind them. The label shortens the
  // description to 14 characters and the type to 8 to fit the box; the title has both in full.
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
