//===- Models.h - Input checks and solution verification --------*- C++ -*-===//
//
// Each problem model says which properties an instance must have (the input
// check) and which constraints a solution must meet (the verification).
// Both stop at the first problem and describe it; the caller reports it at
// the op it names.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODELS_H
#define SSP_SCHEDULING_MODELS_H

#include "ssp/Scheduling/Problem.h"

#include <optional>
#include <string>

namespace orvane::ssp::sched {

/// Floats (`z`, delays, the cycle time) are compared with this slack: `z` is
/// stored as f32, so a chained start computed in double may round down.
constexpr double kChainingTolerance = 1e-5;

struct CheckOptions {
  /// The cycle time C of the chaining models; required to verify them.
  std::optional<double> cycleTime;
};

/// What is wrong, and where: at an operation (index into
/// `Problem::operations`), an operator type, a resource, or the instance.
struct Violation {
  enum class Where { Instance, Operation, OperatorType, Resource };
  Where where = Where::Instance;
  unsigned index = kNone;
  std::string message;
  /// The op holding a reference that did not resolve, when it is not one of
  /// the indexed elements; overrides `where` and `index` in `getOp`.
  mlir::Operation *op = nullptr;

  /// The op to report the violation at; the instance op when the element
  /// was not read from IR. Null for views filled by hand.
  mlir::Operation *getOp(const Problem &problem) const;
};

/// Is the instance complete for its model: known problem name, linked and
/// resolved operator types with latencies, limits on the resources that
/// bind, delays for chaining, no cycle of zero distance (no cycle at all for
/// the acyclic models). With a cycle time, also that every delay fits in it.
std::optional<Violation> checkInput(const Problem &problem,
                                    const CheckOptions &options = {});

/// Does the solution meet every constraint of the model. Runs the input
/// check first.
std::optional<Violation> verifySolution(const Problem &problem,
                                        const CheckOptions &options = {});

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODELS_H
