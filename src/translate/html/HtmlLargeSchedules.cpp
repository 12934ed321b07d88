//===- HtmlLargeSchedules.cpp - Summaries of large schedules --------------===//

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

/// "add 12, load 9, +3 more" for the operator types of `ops`.
static std::string describeTypes(const InstanceReport &report,
                                 llvm::ArrayRef<unsigned> counts) {
  // The count comes first in the pair so that the sort below can order by it. Types with a count
  // of 0 are left out and so do not use up one of the few places in the cell.
  std::vector<std::pair<unsigned, unsigned>> used; // (count, type)
  for (unsigned type = 0, n = counts.size(); type < n; ++type)
    if (counts[type])
      used.emplace_back(counts[type], type);
  // A stable sort keeps types with equal counts in index order, so the text is the same on each
  // run: counts of 3, 9, 3 list type 1, then 0, then 2.
  std::stable_sort(used.begin(), used.end(),
                   [](auto a, auto b) { return a.first > b.first; });
  std::string text;
  llvm::raw_string_ostream os(text);
  for (size_t k = 0; k < used.size() && k < kMaxTypesPerCell; ++k) {
    unsigned type = used[k].second;
    // The last column of `counts` stands for operations without a type and has no entry in
    // `operatorTypes`, so it must be caught before the lookup.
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
void htmlreport::writeTimeSummary(raw_ostream &os,
                                  const InstanceReport &report) {
  const Problem &problem = report.problem;
  // An unknown or zero latency counts as 1, which keeps `period` at 1 or more without an II and so
  // the divisions below defined.
  uint64_t latency =
      std::max<uint64_t>(report.view.getLatency().value_or(1), 1);
  // Both divisions round up, so without an II there are at most `kTimeWindows` rows: a latency of
  // 130 gives windows of 149 / 20 = 7 steps and 136 / 7 = 19 rows.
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
  // Start times are read unchecked, so the instance must be scheduled completely before this is
  // called.
  for (unsigned op = 0, n = problem.size(); op < n; ++op) {
    // With an II of 4, an operation that starts at 9 counts in row 2. Rows past `shown` have no
    // vector to count in and are skipped.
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
  // The range of steps includes both ends: with a period of 7, row 1 reads 7 to 13.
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
void htmlreport::writeResourceSummary(raw_ostream &os,
                                      const InstanceReport &report) {
  const Problem &problem = report.problem;
  // Each entry in an operation's resource list is one unit, so a resource listed twice by one
  // operation counts twice.
  std::vector<uint64_t> units(problem.resources.size(), 0);
  for (const sched::Operation &operation : problem.operations)
    for (unsigned resource : operation.resources)
      ++units[resource];
  // This also holds for a problem without resources, where `units` is empty, so no table with only
  // a header is written.
  if (llvm::all_of(units, [](uint64_t u) { return u == 0; }))
    return;
  // The span that the units are spread over. A modulo schedule starts an iteration every II steps,
  // so one iteration's units are set against II steps and not against its latency.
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
    // Without a limit, or with a limit of 0, there is nothing to divide by and the cell stays
    // empty. Otherwise 6 units at limit 2 and II 4 give 6 / (2 * 4), shown as 75 %.
    if (resource.limit && *resource.limit)
      os << llvm::format("%.0f %%", 100.0 * double(units[r]) /
                                        (double(*resource.limit) * period));
    os << "</td></tr>\n";
  }
  os << "</table>\n";
}
