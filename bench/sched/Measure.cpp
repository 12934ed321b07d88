//===- Measure.cpp - Timing and formatting of figures ---------------------===//

#include "Measure.h"

#include "../ReportText.h"

#include "llvm/Support/Format.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>

#include <unistd.h>

using namespace orvane::ssp::schedbench;

// Measures intervals on a monotonic clock and turns figures into the medians and short texts that
// the benchmark prints.
double orvane::ssp::schedbench::secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string orvane::ssp::schedbench::fmt(double value, const char *format) {
  std::string s;
  llvm::raw_string_ostream(s) << llvm::format(format, value);
  return s;
}

std::string orvane::ssp::schedbench::machine() {
  return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " +
         ssp_bench::cpuModel();
}

double orvane::ssp::schedbench::median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  // For 3, 1, 2 the sorted middle is values[1] = 2; for 4, 1, 3, 2 it is (2 + 3) / 2 = 2.5. The
  // caller's vector keeps its order because `values` is a copy.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
