//===- ReportText.h - Text both benchmark reports print ---------*- C++ -*-===//

#ifndef SSP_BENCH_REPORTTEXT_H
#define SSP_BENCH_REPORTTEXT_H

#include "llvm/ADT/StringRef.h"

#include <fstream>
#include <string>

namespace ssp_bench {

/// The CPU model as /proc/cpuinfo names it, for the machine line of a report.
inline std::string cpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (llvm::StringRef(line).starts_with("model name"))
      return llvm::StringRef(line).split(':').second.trim().str();
  return "unknown";
}

/// "10^4" for a power of ten, else the number.
inline std::string sizeLabel(unsigned n) {
  unsigned exponent = 0, rest = n;
  while (rest % 10 == 0 && rest > 1) {
    rest /= 10;
    ++exponent;
  }
  if (rest == 1 && exponent > 0)
    return "10^" + std::to_string(exponent);
  return std::to_string(n);
}

} // namespace ssp_bench

#endif // SSP_BENCH_REPORTTEXT_H
