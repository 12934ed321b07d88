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

/// Floats (`z`, delays, the cycle time) are compared with this slack: delays
/// and `z` are stored as f32, so a sum of delays that reaches the cycle time
/// exactly may come out a little above or below it.
constexpr double kChainingTolerance = 1e-5;

/// How an operation that starts at `start` within its cycle fares against
/// the chaining rule.
enum class ChainingFit {
  Fits,
  /// The start is not within [0, C).
  OutsideCycle,
  /// The inputs pass the incoming delay after C.
  IncomingTooLate,
  /// The result (after the outgoing delay, from `start` for latency 0) is
  /// ready after C.
  ResultTooLate,
};

/// The chaining rule of the chaining models, which their schedulers and the
/// verification share: an operation fits into a cycle of time `cycleTime`
/// when it starts inside the cycle, its inputs pass its incoming delay by the
/// cycle's end and its result is ready by then. Each bound allows
/// kChainingTolerance, so a start that reaches the cycle's end within it
/// belongs to the next cycle, and a delay that ends there still fits.
ChainingFit checkChainingFit(double start, unsigned latency,
                             double incomingDelay, double outgoingDelay,
                             double cycleTime);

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

/// For a scheduler's result: the first part of the solution it left unset,
/// an operation without a start time or, on a cyclic instance, the II.
std::optional<Violation> checkSolutionComplete(const Problem &problem);

/// Does the solution meet every constraint of the model. Runs the input
/// check first.
std::optional<Violation> verifySolution(const Problem &problem,
                                        const CheckOptions &options = {});

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODELS_H
