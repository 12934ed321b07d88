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
  std::string scheduler;
  double limit = 0;
  double seconds = 0;
  /// The run's own peak and its solver children's, added: an upper bound on
  /// what it held at once.
  double peakMiB = 0;
  std::string result;
};

/// Runs every exact scheduler with each of the suite's time limits on
/// instances far too large to solve in them, each in a forked child (so
/// that its peak memory is its own), and reports the wall time against the
/// limit and the peak memory, with the worst of each per scheduler.
std::vector<BoundedRun> runTimeLimit(const Options &o, llvm::raw_ostream &out);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_TIMELIMITSUITE_H
