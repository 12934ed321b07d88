//===- HtmlIterations.cpp - Overlapped iterations -------------------------===//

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

/// Consecutive iterations, one row each, started II apart, as blocks of
/// their stages: while iterations are still starting the pipeline fills
/// (prologue), then every stage runs for some iteration (kernel), then it
/// drains (epilogue). With S stages, S + 1 iterations show a kernel of
/// two initiations.
void htmlreport::writeIterations(raw_ostream &os,
                                 const InstanceReport &report) {
  // Needs an initiation interval and at least one stage: `stages - 1` below is unsigned and would
  // wrap around at 0.
  unsigned ii = *report.ii, stages = report.numStages;
  unsigned iterations = std::min<unsigned>(stages + 1, kMaxIterationRows);
  // Time in units of II: iteration i runs stages k at i + k.
  uint64_t prologueEnd = stages - 1, kernelEnd = iterations;
  // The last iteration starts at iterations - 1 and runs for `stages` units. With 3 stages, 4
  // iterations are drawn: prologue 0 to 2, kernel 2 to 4, epilogue 4 to 6, so the span is 6.
  uint64_t span = uint64_t(iterations) + stages - 1;
  const double labelWidth = 96, top = 40;
  double rowHeight = iterations > 16 ? 12 : 22;
  // Pixels per II, not per step. A span of 6 would give about 127 and is held at 120; a long one
  // stops shrinking at 4 and the picture scrolls.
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
  // True only when kMaxIterationRows cut the number of iterations.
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
  // When the row limit leaves fewer iterations than stages, `kernelEnd` can lie before
  // `prologueEnd`. The max then makes the kernel empty and lets the epilogue begin where the
  // prologue ends, so the phases never overlap.
  for (const Phase &phase :
       {Phase{"prologue", 0, prologueEnd},
        Phase{"kernel", prologueEnd, std::max(prologueEnd, kernelEnd)},
        Phase{"epilogue", std::max(prologueEnd, kernelEnd), span}}) {
    // Drops empty phases: with one stage the prologue and epilogue are both empty, and the kernel
    // fills the span of 2.
    if (phase.begin >= phase.end)
      continue;
    double x = labelWidth + step * double(phase.begin);
    double w = step * double(phase.end - phase.begin);
    // Drawn before the iterations, so the phases form the background of the blocks. The label
    // turns units of II into inclusive steps: a kernel from 2 to 4 with II 4 reads t 8 to 15.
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
      // Each iteration sits one unit further right than the one above it, so the blocks in one
      // column are the stages that run at the same time.
      double x = labelWidth + step * double(i + k);
      // Half a pixel off on each side leaves a gap of one pixel between neighboring blocks; the
      // smallest step, 4, still shows 3 pixels.
      os << "<rect class=\"stage-block stage-" << (k % 2 ? "odd" : "even")
         << "\" x=\"" << formatNumber(x + 0.5) << "\" y=\""
         << formatNumber(y + 1) << "\" width=\"" << formatNumber(step - 1)
         << "\" height=\"" << formatNumber(rowHeight - 2)
         << "\"><title>iteration " << i << ", stage " << k << ": steps "
         << uint64_t(i + k) * ii << "&#8211;" << uint64_t(i + k + 1) * ii - 1
         << ", " << report.stageSizes[k]
         << (report.stageSizes[k] == 1 ? " operation" : " operations")
         << "</title></rect>";
      // Labels appear only where they fit. Beyond 16 iterations the rows are 12 high and have
      // none, and the tooltip alone names the stage.
      if (step >= 22 && rowHeight >= 18)
        os << "<text class=\"stage-label\" x=\"" << formatNumber(x + step / 2)
           << "\" y=\"" << formatNumber(y + rowHeight * 0.7)
           << "\" text-anchor=\"middle\">S" << k << "</text>";
    }
    os << "</g>\n";
  }
  os << "</svg></div>\n";
}
