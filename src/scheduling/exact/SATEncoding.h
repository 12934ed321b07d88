//===- SATEncoding.h - Which operations the SAT formulas hold ---*- C++ -*-===//
//
// Private to the exact schedulers and their tests: the SAT scheduler with
// the formulas over every operation, beside the default that projects out
// the operations without a binding demand, so that tests can check both
// against each other.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SATENCODING_H
#define SSP_SCHEDULING_SATENCODING_H

#include "ssp/Scheduling/ExactSchedulers.h"

#include "llvm/Support/Error.h"

namespace orvane::ssp::sched {

enum class SatEncoding {
  /// Only the operations with binding demands, wherever that is smaller;
  /// at first only the users of nearly full resources, the others joining
  /// where a model overloads their slots.
  Projected,
  /// Every operation of the loop (of its limited components, for an II).
  Whole,
};

/// `scheduleSAT` with the given encoding (it uses `Projected`).
llvm::Expected<ScheduleOutcome> scheduleSATWith(Problem &problem,
                                                const SchedulerOptions &options,
                                                SeedScheduler seed,
                                                SatEncoding encoding);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_SATENCODING_H
