//===- SpeedReport.cpp - The speed suite's report and JSON ----------------===//

#include "Measure.h"
#include "SpeedSuite.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringRef.h"

#include <algorithm>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

// Renders the measured rows as Markdown tables and target lines, and as JSON. `printSpeed` writes
// the notes, one table per family and then the targets, which it appends to the caller's vector;
// `speedJson` only copies that vector, so it has to run later to include them. Times are found by
// a linear search over the rows that returns -1 when nothing was measured. The ratios pass this
// marker on, so a gap shows as a dash or as "not measured" and never as a number.
static double lookupSpeed(const SpeedData &data, StringRef family,
                          StringRef step, unsigned n) {
  for (const SpeedRow &row : data.rows)
    if (row.family == family && row.step == step && row.size == n)
      return row.seconds;
  return -1;
}

/// The table of one family: each step's time, against parse+verify, and
/// its growth between sizes.
static void printSpeedTable(const SpeedData &data, const std::string &family,
                            llvm::raw_ostream &out) {
  std::vector<unsigned> sizes;
  std::vector<std::string> steps;
  for (const SpeedRow &row : data.rows)
    if (row.family == family) {
      if (!llvm::is_contained(sizes, row.size))
        sizes.push_back(row.size);
      if (!llvm::is_contained(steps, row.step))
        steps.push_back(row.step);
    }
  // The columns follow this ascending order, whatever order the sizes were measured in.
  std::sort(sizes.begin(), sizes.end());
  // parse first, then the rest in pipeline order.
  const char *order[] = {"parse+verify",   "view",
                         "check",          "asap",
                         "list",           "ims",
                         "sdc/clp",        "sdc/lemon",
                         "verify",         "writeback",
                         "bounds",         "explain",
                         "asap+writeback", "list+writeback",
                         "ims+writeback",  "sdc/clp+writeback",
                         "extract-loops"};
  // Steps missing from `order`, such as "registers", all share the rank one past its end. They
  // come last, and the stable sort keeps them in the order in which their rows were found.
  std::stable_sort(steps.begin(), steps.end(), [&](auto &a, auto &b) {
    auto rank = [&](const std::string &s) {
      for (unsigned i = 0; i < std::size(order); ++i)
        if (s == order[i])
          return i;
      return unsigned(std::size(order));
    };
    return rank(a) < rank(b);
  });
  out << "## " << family << "\n\n| step |";
  for (unsigned n : sizes)
    out << " ms " << sizeLabel(n) << " |";
  for (unsigned n : sizes)
    out << " /parse " << sizeLabel(n) << " |";
  // A growth column exists only if the tenfold size was measured too: sizes 1000, 10000 and 100000
  // give two of them. The separator line and each row repeat this test, and all three must agree
  // or the table's columns shift.
  for (unsigned n : sizes)
    if (llvm::is_contained(sizes, n * 10))
      out << " t(" << sizeLabel(n * 10) << ")/t(" << sizeLabel(n) << ") |";
  out << "\n|---|";
  // Two number columns per size, one for milliseconds and one for the ratio to parsing.
  for (size_t i = 0; i < sizes.size() * 2; ++i)
    out << "---:|";
  for (unsigned n : sizes)
    if (llvm::is_contained(sizes, n * 10))
      out << "---:|";
  out << "\n";
  for (const std::string &step : steps) {
    out << "| " << step << " |";
    for (unsigned n : sizes) {
      double t = lookupSpeed(data, family, step, n);
      // Rows hold seconds, so 0.0125 is printed as 12.500. A negative time is the marker for a
      // missing row.
      out << ' ' << (t < 0 ? "-" : fmt(t * 1e3, "%.3f")) << " |";
    }
    for (unsigned n : sizes) {
      double t = lookupSpeed(data, family, step, n);
      double p = lookupSpeed(data, family, "parse+verify", n);
      // Testing `p <= 0` covers both a missing parse time and one of zero, which cannot be a
      // divisor.
      out << ' ' << (t < 0 || p <= 0 ? "-" : fmt(t / p, "%.3f")) << " |";
    }
    for (unsigned n : sizes) {
      if (!llvm::is_contained(sizes, n * 10))
        continue;
      // The smaller size is the divisor and so must be above zero, while the larger one only has
      // to exist. Times of 0.02 s and 0.25 s give 12.50.
      double a = lookupSpeed(data, family, step, n);
      double b = lookupSpeed(data, family, step, n * 10);
      out << ' ' << (a <= 0 || b < 0 ? "-" : fmt(b / a, "%.2f")) << " |";
    }
    out << "\n";
  }
  out << "\n";
}

/// The target lines of the speed suite.
static void addSpeedTargets(const Options &o, const SpeedData &data,
                            std::vector<std::string> &targets) {
  // Uses the same rules as the table's parse column, but hands back -1 so that `show` can put the
  // gap into words.
  auto ratio = [&](StringRef family, StringRef step, unsigned n) {
    double t = lookupSpeed(data, family, step, n);
    double p = lookupSpeed(data, family, "parse+verify", n);
    return t < 0 || p <= 0 ? -1.0 : t / p;
  };
  // `n` is the smaller of the two sizes: passing 10000 compares 10^5 operations with 10^4.
  auto growth = [&](StringRef family, StringRef step, unsigned n) {
    double a = lookupSpeed(data, family, step, n);
    double b = lookupSpeed(data, family, step, n * 10);
    return a <= 0 || b < 0 ? -1.0 : b / a;
  };
  auto show = [](double v, const char *format = "%.2f") {
    return v < 0 ? std::string("not measured") : fmt(v, format);
  };
  // The sizes in these lines are fixed and do not follow the options. A run without 10^6
  // operations still prints the line, with "not measured" in place of the figure.
  for (const char *step : {"view", "check", "verify"})
    targets.push_back(std::string(step) + " at 10^6 / parse+verify (dag): " +
                      show(ratio("dag", step, 1000000)) +
                      " (target <= 0.3); t(10^6)/t(10^5): " +
                      show(growth("dag", step, 100000)) + " (target <= 11)");
  targets.push_back("ASAP + write-back at 10^6 / parse+verify (dag): " +
                    show(ratio("dag", "asap+writeback", 1000000)) +
                    " (target <= 0.5); ASAP t(10^5)/t(10^4): " +
                    show(growth("dag", "asap", 10000)));
  targets.push_back("list scheduling t(10^5)/t(10^4): " +
                    show(growth("shared", "list", 10000)));
  // The heuristics grow at most as n^2 log n on every shape: within 10x from
  // 10^4 to 10^5 operations. Beside each, the growth of parse+verify of the
  // same instances, which is linear: what the machine's caches add.
  for (const SpeedFamily &family : getSpeedFamilies())
    for (const std::string &label : family.schedulers)
      if (label == "asap" || label == "list" || label == "ims")
        targets.push_back(
            label + " on " + family.name +
            " t(10^5)/t(10^4): " + show(growth(family.name, label, 10000)) +
            " (target <= 10; parse+verify " +
            show(growth(family.name, "parse+verify", 10000)) + ")");
  // This target is an absolute time in seconds, not a ratio, hence the four decimals.
  targets.push_back("IMS on the 1000-operation loop: " +
                    show(lookupSpeed(data, "loop", "ims", 1000), "%.4f") +
                    " s (target < 1 s); t(10^4)/t(10^3): " +
                    show(growth("loop", "ims", 1000)));
  // The target is attached to the largest size only; the two smaller ones are printed for
  // comparison.
  for (unsigned n : {1000u, 10000u, 100000u})
    targets.push_back("SDC at " + sizeLabel(n) + " / parse+verify: CLP " +
                      show(ratio("dag", "sdc/clp", n)) + ", LEMON " +
                      show(ratio("dag", "sdc/lemon", n)) +
                      (n == 100000 ? " (target: the faster <= 2)" : ""));
  // The many-loops rows are stored under their total of 1000 * 100 operations, so they are looked
  // up at the same size as the single loop.
  targets.push_back("explain at 10^5 / parse+verify: one loop " +
                    show(ratio("loop", "explain", 100000), "%.3f") +
                    ", 10^3 loops of 100 " +
                    show(ratio("loop x1000", "explain", 100000), "%.3f") +
                    " (target <= 0.1); dag at 10^6 " +
                    show(ratio("dag", "explain", 1000000), "%.3f"));
  // For the "affine" family the size is a number of loops, not of operations. Without such a row
  // the line is left out altogether, unlike the targets above.
  if (lookupSpeed(data, "affine", "extract-loops", o.extractLoops) >= 0)
    targets.push_back("extracting " + std::to_string(o.extractLoops) +
                      " loops / parsing their function: " +
                      show(ratio("affine", "extract-loops", o.extractLoops)) +
                      " (target <= 1)");
}

void schedbench::printSpeed(const Options &o, const SpeedData &data,
                            llvm::raw_ostream &out,
                            std::vector<std::string> &targets) {
  for (const std::string &note : data.notes)
    out << "note: " << note << "\n";
  // Families keep the order of their first row, so the tables follow the order of measurement.
  std::vector<std::string> families;
  for (const SpeedRow &row : data.rows)
    if (!llvm::is_contained(families, row.family))
      families.push_back(row.family);
  for (const std::string &family : families)
    printSpeedTable(data, family, out);
  // Must come before the loop below, which prints whatever the vector holds, including lines the
  // caller had already put there.
  addSpeedTargets(o, data, targets);
  out << "## Speed targets\n\n";
  for (const std::string &t : targets)
    out << "- " << t << "\n";
  out << "\nschedules verified: " << data.schedules
      << "; failures: " << data.failures.size() << "\n";
  for (const std::string &failure : data.failures)
    out << "FAILURE: " << failure << "\n";
  out << "\n";
}

llvm::json::Value
schedbench::speedJson(const SpeedData &data,
                      const std::vector<std::string> &targets) {
  // Notes and the count of schedules appear only in the text report. Seconds are stored unrounded
  // here.
  llvm::json::Array rows, failures, lines;
  for (const SpeedRow &row : data.rows)
    rows.push_back(llvm::json::Object{{"family", row.family},
                                      {"step", row.step},
                                      {"size", int64_t(row.size)},
                                      {"seconds", row.seconds}});
  for (const std::string &failure : data.failures)
    failures.push_back(failure);
  for (const std::string &line : targets)
    lines.push_back(line);
  return llvm::json::Object{{"rows", std::move(rows)},
                            {"failures", std::move(failures)},
                            {"targets", std::move(lines)}};
}
