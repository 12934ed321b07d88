//===- HtmlSummary.cpp - The summary and legend ---------------------------===//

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

// Writes the table of key figures of one instance and the colour legend of its operator types as
// HTML, straight to the stream. The table runs from the size of the problem through its source
// loop and lower bounds to the results of the schedule, and ends with the dependences that were
// assumed. Figures that are not known get no row: this helper drops an empty optional, and the
// other optional rows are guarded where they are written. Names and descriptions taken from the
// instance go through `html`, while labels, class names and colours are written as they are.
static void writeSummaryRow(raw_ostream &os, StringRef label, StringRef cls,
                            const std::optional<unsigned> &value) {
  if (!value)
    return;
  os << "<tr><th>" << label << "</th><td class=\"" << cls << "\">" << *value
     << "</td></tr>\n";
}

void htmlreport::writeSummary(raw_ostream &os, const InstanceReport &report) {
  const ExportedInstance &view = report.view;
  const CriticalEdges &critical = report.critical;
  const Problem &problem = *view.problem;
  unsigned auxiliary = 0, carried = 0;
  for (const sched::Dependence &dep : problem.dependences) {
    // The flags are added as 0 or 1. A dependence can be both auxiliary and carried, so the two
    // numbers may overlap and need not add up to the total.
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
    // The count depends on the II and the latency, so the row needs a schedule as well as a known
    // count. For a trip count of 10, II 2 and latency 5, the formula in the row gives 9 * 2 + 5 =
    // 23.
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
  // The II can be set on a problem before it is scheduled, as a request to the scheduler, so it is
  // shown as a result only once there is a schedule.
  if (view.scheduled) {
    writeSummaryRow(os, "Latency", "latency", view.getLatency());
    writeSummaryRow(os, "II", "ii", problem.initiationInterval);
  }
  // The stage count of the bounds report; the pictures below also show
  // where an iteration's last results arrive.
  const std::optional<sched::RegisterPressure> &registers =
      view.analysis->getRegisters();
  // `report.numStages` is only the fallback because it is the larger of the stage count and
  // ceil(latency / II): latency 7 at II 2 makes it 4 even where the stage count is 3.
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
      // `assumed.dependence` is an index into the dependences of this same problem.
      const sched::Dependence &dep = problem.dependences[assumed.dependence];
      std::string location = describeSourceLocation(view, dep.target);
      // The first entry follows the total after a colon and later ones follow a semicolon. The
      // total counts the entries past `kShown` too, which the ellipsis below stands for.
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
  // The note is set into a sentence that adds its own full stop, so its text should come without
  // one.
  if (!critical.note.empty())
    os << "<p class=\"note\">Nothing drawn in red: " << html(critical.note)
       << ".</p>\n";
}

void htmlreport::writeLegend(raw_ostream &os, const ExportedInstance &view) {
  const Problem &problem = *view.problem;
  // Looked up before the list is written, since operations without a type share one entry at its
  // end however many there are.
  bool unknown = llvm::any_of(problem.operations, [](const auto &operation) {
    return operation.operatorType == kNone;
  });
  os << "<ul class=\"legend\">";
  for (unsigned t = 0, n = problem.operatorTypes.size(); t < n; ++t) {
    // `typeColors` runs parallel to `operatorTypes` and needs an entry for each type. An empty
    // colour keeps the type out of the legend.
    if (view.typeColors[t].empty())
      continue;
    const sched::OperatorType &type = problem.operatorTypes[t];
    // A type without a latency is listed with latency 0.
    os << "<li><span class=\"swatch\" style=\"background:" << view.typeColors[t]
       << "\"></span>" << html(type.name) << " (latency "
       << type.latency.value_or(0) << ")</li>";
  }
  if (unknown)
    os << "<li><span class=\"swatch\"></span>no operator type</li>";
  os << "</ul>\n";
}
