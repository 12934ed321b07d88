//===- TimeLimitSuite.h - Exact runs against their time limit ---*- C++ -*-===//

#ifndef SSP_BENCH_SCHED_TIMELIMITSUITE_H
#define SSP_BENCH_SCHED_TIMELIMITSUITE_H

#include "Options.h"

#include "llvm/Support/raw_ostream.h"

#include <string>
#include <vector>

namespace orvane::ssp::schedbench {

struct BoundedRun {
  std::string instance;
  double seconds = 0;
  double peakMiB = 0;
  std::string result;
};

/// Runs the exact scheduler with the suite's time limit on instances far
/// too large to solve in it, each in a forked child (so that its peak
/// memory is its own), and reports the wall time against the limit.
std::vector<BoundedRun> runTimeLimit(const Options &o, llvm::raw_ostream &out);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_TIMELIMITSUITE_H
