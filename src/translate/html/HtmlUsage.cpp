//===- HtmlUsage.cpp - Resource usage per step or slot --------------------===//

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

/// The use of each resource per step, or per modulo slot when `ii` is set:
/// a table with one row per resource (its limit in the second column) and
/// one column per step. Counting is one sort of the uses.
void htmlreport::writeUsage(raw_ostream &os, const Problem &problem,
                            std::optional<unsigned> ii,
                            std::optional<unsigned> latency) {
  // (resource, slot, operation) for every unit used.
  std::vector<std::tuple<unsigned, uint64_t, unsigned>> uses;
  // Needs a start time on each operation and, if `ii` is set, a value above 0, as it is the
  // divisor below.
  for (unsigned op = 0, n = problem.size(); op < n; ++op) {
    uint64_t start = *problem.operations[op].startTime;
    // A unit counts only in the step where its operation starts, whatever the latency. With an II
    // of 4, a start at 9 falls into slot 1.
    uint64_t slot = ii ? start % *ii : start;
    for (unsigned resource : problem.operations[op].resources)
      uses.emplace_back(resource, slot, op);
  }
  if (uses.empty())
    return;
  // Sorting puts uses of the same resource and slot next to each other, with the operations of a
  // cell in index order. The counting loop and the pass that fills the cells both depend on this.
  std::sort(uses.begin(), uses.end());

  size_t numResources = problem.resources.size();
  std::vector<size_t> total(numResources, 0), peak(numResources, 0);
  // Each round takes one run of equal resource and slot, from i up to j. Two uses of resource 0 in
  // slot 0 and one in slot 3 give a total of 3 and a peak of 2.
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
  // Without an II, an operation may start at or past the latency, such as a zero-latency one at
  // the very end: a start at step 4 with latency 4 needs 5 columns. Slots of a modulo schedule are
  // below the II and never widen the table.
  for (const auto &use : uses)
    columns = std::max(columns, std::get<1>(use) + 1);
  uint64_t shownColumns = std::min<uint64_t>(columns, kMaxUsageColumns);
  // Collected in ascending order, the order of the sorted uses, so that `next` below only ever
  // moves forward.
  std::vector<unsigned> shownResources;
  for (unsigned r = 0; r < numResources; ++r)
    if (total[r] > 0)
      shownResources.push_back(r);
  // Taken before the list is cut, as the note compares it with the number of rows shown.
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
    // Skips what the row before left behind: its uses in columns past the last one shown, which
    // the column loop never reaches.
    while (next < uses.size() && std::get<0>(uses[next]) < resource)
      ++next;
    for (uint64_t c = 0; c < shownColumns; ++c) {
      size_t begin = next;
      // Columns and sorted slots both ascend, so the uses of this cell are exactly those from
      // `begin` up to `next`.
      while (next < uses.size() && std::get<0>(uses[next]) == resource &&
             std::get<1>(uses[next]) == c)
        ++next;
      size_t count = next - begin;
      if (count == 0) {
        os << "<td></td>";
        continue;
      }
      // With a limit of 2, one unit is "used", two are "full" and three are "over". A resource
      // without a limit stays "used".
      const char *cls = "used";
      if (info.limit && count > *info.limit)
        cls = "over";
      else if (info.limit && count == *info.limit)
        cls = "full";
      os << "<td class=\"" << cls << "\">" << count;
      // Only the modulo table names operations, up to `kMaxNamesPerCell` of them; a cell with 6
      // ends in ", +2".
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
