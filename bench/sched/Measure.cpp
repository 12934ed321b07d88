//===- Measure.cpp - Timing and formatting of figures ---------------------===//

#include "Measure.h"

#include "../BenchSupport.h"

#include "llvm/Support/Format.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>

#include <unistd.h>

using namespace orvane::ssp::schedbench;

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

std::string orvane::ssp::schedbench::sizeLabel(unsigned n) {
  unsigned exponent = 0, rest = n;
  while (rest % 10 == 0 && rest > 1) {
    rest /= 10;
    ++exponent;
  }
  if (rest == 1 && exponent > 0)
    return "10^" + std::to_string(exponent);
  return std::to_string(n);
}

double orvane::ssp::schedbench::median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
