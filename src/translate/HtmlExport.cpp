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

#include "html/HtmlReport.h"

#include "ssp/SSPDialect.h"
#include "ssp/Scheduling/LoopNest.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Translate/ExportTranslations.h"

#include "mlir/IR/BuiltinOps.h"

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::htmlreport;
using llvm::StringRef;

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

static void writeInstance(raw_ostream &os, const ExportedInstance &view,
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
                           const std::vector<ExportedInstance> &instances) {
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
                        const std::vector<ExportedInstance> &instances) {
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
  registerExportTranslation(
      "ssp-to-html", "Write an HTML schedule report of the ssp.instance ops",
      writeReport);
}
