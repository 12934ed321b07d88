//===- BenchSupport.h - Shared pieces of the benchmark drivers --*- C++ -*-===//

#ifndef SSP_BENCH_BENCHSUPPORT_H
#define SSP_BENCH_BENCHSUPPORT_H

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

} // namespace ssp_bench

#endif // SSP_BENCH_BENCHSUPPORT_H
