//===- Options.h - The benchmark's command line -----------------*- C++ -*-===//

#ifndef SSP_BENCH_SCHED_OPTIONS_H
#define SSP_BENCH_SCHED_OPTIONS_H

#include "llvm/ADT/Twine.h"

#include <map>
#include <string>
#include <vector>

namespace orvane::ssp::schedbench {

struct Options {
  bool quality = true, speed = true, timeLimitSuite = false;
  /// Part of the quality suite, or alone; on this many loops.
  bool determinism = true;
  unsigned determinismLoops = 8;
  /// The limits of the time-limit suite, in seconds.
  std::vector<double> boundedLimits = {1, 2, 5};
  std::string boundedOnly, boundedDump;
  std::vector<unsigned> sizes = {1000, 10000, 100000, 1000000};
  unsigned reps = 3;
  unsigned seeds = 4;
  unsigned maxDag = 10000, maxLoop = 1000, maxHls = 3000;
  double timeLimit = 10;
  unsigned exactDagMax = 50, exactLoopMax = 3000;
  unsigned jobs = 1;
  std::string jsonFile;
  std::vector<std::string> instanceFiles;
  std::string examplesDir = SSP_BENCH_SOURCE_DIR "/examples";
  bool import = true;
  std::string clang = "clang-22", translate, opt;
  std::vector<std::string> schedulers; // empty: all
  /// Only the instances whose name contains one of these (empty: all).
  std::vector<std::string> match;
  /// Largest speed-suite size per scheduler.
  std::map<std::string, unsigned> maxSize = {
      {"asap", 1000000},     {"list", 1000000}, {"sdc/clp", 100000},
      {"sdc/lemon", 100000}, {"ims", 100000},   {"chain:sdc/clp", 10000}};
  unsigned extractLoops = 1000;
  /// Largest quality-suite instance per scheduler.
  std::map<std::string, unsigned> qualityMax = {{"sdc/clp", 1000},
                                                {"ilp/registers", 50}};
  bool perInstance = true;
};

/// The options of the command line; prints the usage and exits on an
/// unknown one.
Options parseOptions(int argc, char **argv);

/// Prints `message` and exits with 1.
[[noreturn]] void fatal(const llvm::Twine &message);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_OPTIONS_H
