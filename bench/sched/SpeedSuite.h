//===- SpeedSuite.h - Time of every step at growing sizes -------*- C++ -*-===//
//
// The time of parsing, building the view, the input check, every
// scheduler, the verification and writing the solution back, at growing
// sizes, in one run; every schedule is verified.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_BENCH_SCHED_SPEEDSUITE_H
#define SSP_BENCH_SCHED_SPEEDSUITE_H

#include "../SchedInstanceGenerators.h"
#include "Options.h"

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/raw_ostream.h"

#include <string>
#include <vector>

namespace orvane::ssp::schedbench {

/// One shape of instance and the schedulers timed on it.
struct SpeedFamily {
  const char *name;
  sched::ProblemKind kind;
  std::vector<std::string> schedulers;
  /// Largest size of the family.
  unsigned maxSize;
};

llvm::ArrayRef<SpeedFamily> getSpeedFamilies();

/// An instance of `family` with `n` operations.
bench::GenInstance makeSpeedInstance(const SpeedFamily &family, unsigned n);

/// An affine function of `loops` innermost loops, each a small stencil with
/// a loop-carried accumulation, for the extraction pass.
std::string makeAffineFunction(unsigned loops);

struct SpeedRow {
  std::string family, step;
  unsigned size;
  double seconds;
};

struct SpeedData {
  std::vector<SpeedRow> rows;
  std::vector<std::string> failures;
  std::vector<std::string> notes;
  unsigned schedules = 0;
};

void runSpeed(const Options &o, SpeedData &data, llvm::raw_ostream &out);

/// The tables and, into `targets`, the target lines.
void printSpeed(const Options &o, const SpeedData &data, llvm::raw_ostream &out,
                std::vector<std::string> &targets);
llvm::json::Value speedJson(const SpeedData &data,
                            const std::vector<std::string> &targets);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_SPEEDSUITE_H
