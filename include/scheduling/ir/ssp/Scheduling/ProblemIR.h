//===- ProblemIR.h - The problem view to and from an instance ---*- C++ -*-===//
//
// The only contact of the problem view with MLIR: reading it from an
// `ssp.instance`, writing a view as an instance, and writing a solution back.
// Dependences an importer could not prove (the accesses may alias, the
// distance is unknown) are recorded on the operation op they lead to, as a
// discardable attribute that maps the name of each source operation to the
// reason:
//
//   operation<@load> @load0(...) {ssp.assumed = {store0 = "the arrays may
//   alias"}}
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_PROBLEMIR_H
#define SSP_SCHEDULING_PROBLEMIR_H

#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/LoopNest.h"
#include "ssp/Scheduling/Problem.h"

#include "mlir/IR/Location.h"
#include "mlir/Support/LLVM.h"
#include "llvm/ADT/StringRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mlir {
class OpBuilder;
} // namespace mlir

namespace orvane::ssp {
class InstanceOp;
class OperationOp;
class OperatorTypeOp;
class ResourceTypeOp;
} // namespace orvane::ssp

namespace orvane::ssp::sched {

/// Reads the view of `instance`, finalized. Operator and resource types are
/// resolved like the dialect's verifier resolves linked operator types;
/// references that do not resolve are recorded in `unresolved`. Linear in the
/// size of the instance.
std::unique_ptr<Problem> buildProblem(InstanceOp instance);

/// The operator type an `ssp.operator_type` defines, as `buildProblem`
/// reads it; `op` is set. The names refer into the op's attributes.
OperatorType readOperatorType(OperatorTypeOp op);
/// Likewise for an `ssp.resource_type`.
Resource readResourceType(ResourceTypeOp op);

/// What `materializeProblem` writes besides the problem itself.
struct MaterializeOptions {
  /// Names of the operator and resource libraries; none when empty.
  llvm::StringRef operatorLibraryName, resourceLibraryName;
  /// Locations of the libraries; the instance's when unset.
  std::optional<mlir::Location> operatorLibraryLocation,
      resourceLibraryLocation;
  /// Write a resource library even without resource types.
  bool alwaysWriteResourceLibrary = false;
  /// One location per operation; the instance's location when empty.
  llvm::ArrayRef<mlir::Location> operationLocations;
  /// Whether operation i has an SSA result (a value unused in the instance,
  /// say); by default, when it is the source of a dependence that is not
  /// auxiliary, which it must then be.
  std::function<bool(unsigned operation)> operationHasResult;
  /// Called with each operation as written, for extras the problem does not
  /// hold (discardable attributes such as a note or the provenance of its
  /// dependences).
  std::function<void(unsigned operation, OperationOp op)> decorateOperation;
};

/// Writes `problem` as an `ssp.instance` at the builder's insertion point:
/// an operator library with every operator type (latency, delays, limit), a
/// resource library with every resource type when there is one, and one
/// `ssp.operation` per operation with its operator type, resources and
/// solution; dependences that are not auxiliary become SSA operands (first,
/// in order) where their source comes before their target, the others symbol
/// references, each with its distance. The
/// instance's `II` is written for the cyclic models when set. The inverse of
/// `buildProblem` for a finalized view whose operations are all named.
InstanceOp materializeProblem(mlir::OpBuilder &builder, mlir::Location loc,
                              const Problem &problem,
                              const MaterializeOptions &options = {});

/// Writes the solution of `problem` into the instance it was read from:
/// `t` and (for chaining models) `z` on each operation that has one, `II` on
/// the instance when set. An existing property is replaced in place; all
/// other properties keep their order.
void writeSolution(InstanceOp instance, const Problem &problem);

/// The discardable attribute that records assumed dependences on the
/// operation op they lead to.
constexpr llvm::StringLiteral kAssumedDependencesAttr = "ssp.assumed";

/// The assumed dependences recorded on the operation ops of `problem`, in
/// the order of `dependences`. An entry that names no dependence into its
/// operation is ignored.
std::vector<AssumedDependence> readAssumedDependences(const Problem &problem);

/// The discardable attribute on an instance that names its source loop
/// (docs/import.md).
constexpr llvm::StringLiteral kLoopAttr = "ssp.loop";

/// The loop of the instance's `ssp.loop`; none without one, or when it
/// lacks a function or name.
std::optional<SourceLoop> readSourceLoop(const Problem &problem);

/// "gemm.c:23:5" (or "gemm.c:23" without `column`) for an operation whose
/// op has a file location, the file without its directory; empty otherwise.
std::string describeLocation(const Problem &problem, unsigned operation,
                             bool column = true);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_PROBLEMIR_H
