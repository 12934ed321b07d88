//===- DotExport.cpp - ssp instances as Graphviz digraphs -----------------===//
//
// `--ssp-to-dot`: one digraph per instance. Nodes are the operations (name,
// operator type, start time, resources, source line), solid edges the def-use
// dependences, dashed ones the auxiliary dependences, dotted ones those that
// were assumed rather than proven. A scheduled instance puts the operations of
// one start time into one rank, along an axis of the start times; what binds is
// drawn in red: the critical path (acyclic), the users of the resource that
// sets the II, or the recurrence that gives RecMII (cyclic). Dependences with a
// distance do not constrain the ranks, so a loop-carried edge may point back
// up. A modulo schedule of more than `kMaxRankedOperations` operations is
// drawn as one cluster per stage instead, its nodes named only (the rest in
// their tooltips) and packed closer, which keeps its picture within reach;
// the HTML report draws large loops better.
//
//===----------------------------------------------------------------------===//

#include "CriticalEdges.h"
#include "ExportedInstance.h"

#include "ssp/SSPDialect.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Translate/ExportTranslations.h"

#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/Format.h"

#include <algorithm>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::exporter;

static constexpr llvm::StringLiteral kHighlight = "#d62728";
static constexpr size_t kMaxRankedOperations = 300;

/// The graph's caption, one line each: what the instance is, its bounds, its
/// schedule, what binds the II, what is red.
static std::vector<std::string> getCaption(const ExportedInstance &view,
                                           const CriticalEdges &critical) {
  const sched::Problem &problem = *view.problem;
  std::vector<std::string> lines;
  auto line = [&]() -> llvm::raw_string_ostream {
    lines.emplace_back();
    return llvm::raw_string_ostream(lines.back());
  };
  line() << view.title << ": " << problem.problemName << ", "
         << sched::describeSize(problem);
  SmallVector<std::string, 4> bounds = sched::describeBounds(view.getBounds());
  if (!bounds.empty())
    line() << "bounds: " << llvm::join(bounds, ", ");
  if (!view.scheduled) {
    line() << "unscheduled";
  } else {
    auto schedule = line();
    schedule << "schedule:";
    if (view.getLatency())
      schedule << " latency " << *view.getLatency();
    if (problem.initiationInterval)
      schedule << (view.getLatency() ? ", " : " ") << "II "
               << *problem.initiationInterval;
  }
  std::string ii =
      sched::describeII(problem, view.getExplanation(), view.getAssumed());
  if (!ii.empty())
    line() << ii;
  switch (critical.kind) {
  case CriticalEdges::Kind::CriticalPath:
    line() << "red: critical path (length " << critical.length << ")";
    break;
  case CriticalEdges::Kind::Recurrence:
    line() << "red: recurrence (latency " << critical.latency << ", distance "
           << critical.distance << ")";
    break;
  case CriticalEdges::Kind::Resource:
    line() << "red: the users of @"
           << sched::formatName(problem.resources[critical.resource].name);
    break;
  case CriticalEdges::Kind::None:
    break;
  }
  if (!critical.note.empty())
    lines.push_back(critical.note);
  return lines;
}

namespace {
/// The operations `byStart[begin..end)` start at `time`.
struct TimeGroup {
  unsigned time;
  size_t begin, end;
};
} // namespace

static void writeNodeId(raw_ostream &os, unsigned op) {
  os << "\"op" << op << '"';
}

/// Operation `i` as a node: its name and details (in the tooltip when
/// the picture is drawn by stage), coloured by operator type.
static void writeNode(raw_ostream &os, const ExportedInstance &view,
                      const CriticalEdges &critical, unsigned i, bool byStage) {
  const sched::Problem &problem = *view.problem;
  bool chaining = problem.kind && sched::isChaining(*problem.kind);
  const sched::Operation &operation = problem.operations[i];
  os << "  ";
  writeNodeId(os, i);
  // The details under the name, or (clustered by stage) in its tooltip,
  // which keeps a large picture within reach.
  std::string details;
  llvm::raw_string_ostream detailsOS(details);
  if (operation.operatorType == sched::kNone)
    detailsOS << '?';
  else
    detailsOS << dotText(problem.operatorTypes[operation.operatorType].name);
  detailsOS << " (" << problem.getLatency(i) << ')';
  if (view.scheduled) {
    detailsOS << "\\nt=" << *operation.startTime;
    if (chaining && operation.startTimeInCycle)
      detailsOS << ", z=" << llvm::format("%g", *operation.startTimeInCycle);
  }
  if (!operation.resources.empty())
    detailsOS << "\\n" << dotText(getResourceList(problem, i, ""));
  std::string location = sched::describeLocation(problem, i, /*column=*/false);
  if (!location.empty())
    detailsOS << "\\n" << dotText(location);
  os << " [label=\"" << dotText(problem.describeOperation(i));
  if (byStage)
    os << "\", tooltip=\"" << details;
  else
    os << "\\n" << details;
  os << "\", fillcolor=\"" << getOperationColor(view, i) << '"';
  if (critical.onOperation[i])
    os << ", color=\"" << kHighlight << "\", penwidth=2";
  os << "];\n";
}

/// Dependence `e` as an edge: dotted when assumed, dashed when auxiliary,
/// with its distance and, when it binds, highlighted.
static void
writeEdge(raw_ostream &os, const sched::Problem &problem,
          const CriticalEdges &critical, unsigned e,
          const std::vector<const sched::AssumedDependence *> &assumed) {
  const sched::Dependence &dep = problem.dependences[e];
  os << "  ";
  writeNodeId(os, dep.source);
  os << " -> ";
  writeNodeId(os, dep.target);
  // Attributes as they apply, between brackets when there are any.
  bool first = true;
  auto attribute = [&]() -> raw_ostream & {
    os << (first ? " [" : ", ");
    first = false;
    return os;
  };
  if (assumed[e])
    attribute() << "style=dotted";
  else if (dep.isAuxiliary)
    attribute() << "style=dashed";
  // An external label: dot's layout of labelled edges between nodes of
  // one rank, which loop-carried edges often are, loses edges.
  if (assumed[e])
    attribute() << "xlabel=\"dist " << dep.distance
                << ", assumed\", tooltip=\"assumed: "
                << dotText(assumed[e]->reason) << '"';
  else if (dep.isAuxiliary || dep.distance > 0)
    attribute() << "xlabel=\"dist " << dep.distance << '"';
  if (dep.distance > 0)
    attribute() << "constraint=false";
  if (critical.onEdge[e])
    attribute() << "color=\"" << kHighlight << "\", fontcolor=\"" << kHighlight
                << "\", penwidth=2.5";
  if (!first)
    os << ']';
  os << ";\n";
}

static void writeInstance(raw_ostream &os, const ExportedInstance &view) {
  const sched::Problem &problem = *view.problem;
  CriticalEdges critical = findBindingElements(*view.analysis);
  std::vector<const sched::AssumedDependence *> assumed(
      problem.dependences.size(), nullptr);
  for (const sched::AssumedDependence &dependence : view.getAssumed())
    assumed[dependence.dependence] = &dependence;

  std::optional<unsigned> ii = problem.initiationInterval;
  bool byStage =
      view.scheduled && ii && *ii > 0 && problem.size() > kMaxRankedOperations;
  std::vector<std::string> caption = getCaption(view, critical);
  if (byStage)
    caption.push_back("one box per stage (more than " +
                      std::to_string(kMaxRankedOperations) +
                      " operations); --ssp-to-html draws large loops better");

  os << "digraph " << dotString(view.title) << " {\n"
     << "  graph [label=\"";
  llvm::interleave(
      caption, os, [&](const std::string &line) { os << dotText(line); },
      "\\n");
  os << "\", labelloc=t, fontname=\"Helvetica\", "
     << (byStage ? "nodesep=0.1, ranksep=0.2" : "nodesep=0.3, ranksep=0.4")
     << "];\n"
     << "  node [shape=box, style=\"rounded,filled\", fontname=\"Helvetica\", "
        "fontsize=11];\n"
     << "  edge [fontname=\"Helvetica\", fontsize=9];\n";

  // The axis goes first so that it ends up on the left.
  std::vector<unsigned> byStart;
  std::vector<TimeGroup> groups;
  if (view.scheduled && !byStage) {
    byStart.resize(problem.size());
    for (unsigned i = 0, n = problem.size(); i < n; ++i)
      byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](unsigned a, unsigned b) {
                       return *problem.operations[a].startTime <
                              *problem.operations[b].startTime;
                     });
    for (size_t begin = 0, n = byStart.size(); begin < n;) {
      unsigned time = *problem.operations[byStart[begin]].startTime;
      size_t end = begin;
      while (end < n && *problem.operations[byStart[end]].startTime == time)
        ++end;
      groups.push_back({time, begin, end});
      begin = end;
    }
    for (size_t g = 0; g < groups.size(); ++g) {
      os << "  \"t" << groups[g].time << "\" [label=\"t=" << groups[g].time
         << "\", shape=plaintext, style=\"\", fontcolor=\"#555555\"];\n";
      if (g > 0)
        os << "  \"t" << groups[g - 1].time << "\" -> \"t" << groups[g].time
           << "\" [style=invis];\n";
    }
  }

  for (unsigned i = 0, n = problem.size(); i < n; ++i)
    writeNode(os, view, critical, i, byStage);
  for (unsigned e = 0, m = problem.dependences.size(); e < m; ++e)
    writeEdge(os, problem, critical, e, assumed);

  if (byStage) {
    std::vector<std::vector<unsigned>> stages;
    for (unsigned i = 0, n = problem.size(); i < n; ++i) {
      unsigned stage = *problem.operations[i].startTime / *ii;
      if (stage >= stages.size())
        stages.resize(stage + 1);
      stages[stage].push_back(i);
    }
    for (auto [stage, members] : llvm::enumerate(stages)) {
      if (members.empty())
        continue;
      os << "  subgraph cluster_stage" << stage << " { label=\"stage " << stage
         << "\"; style=rounded; color=\"#999999\"";
      for (unsigned op : members) {
        os << "; ";
        writeNodeId(os, op);
      }
      os << "; }\n";
    }
  }

  // One rank per start time, beside an axis of the start times in use.
  for (const TimeGroup &group : groups) {
    os << "  { rank=same; \"t" << group.time << '"';
    for (size_t k = group.begin; k < group.end; ++k) {
      os << "; ";
      writeNodeId(os, byStart[k]);
    }
    os << "; }\n";
  }
  os << "}\n";
}

static void writeInstances(raw_ostream &os,
                           const std::vector<ExportedInstance> &instances) {
  for (const ExportedInstance &view : instances)
    writeInstance(os, view);
}

void orvane::ssp::registerSSPToDotTranslation() {
  registerExportTranslation("ssp-to-dot",
                            "Draw each ssp.instance as a Graphviz digraph",
                            writeInstances);
}
