//===- Problem.h - Typed view of one problem instance -----------*- C++ -*-===//
//
// A scheduling problem as plain data: operator types, resources, operations,
// dependence edges and the solution. Schedulers, checks and bounds work on
// this view only; `buildProblem` (ProblemIR.h) reads it from an
// `ssp.instance` and `writeSolution` puts the solution back. A view can also
// be filled by hand (unit tests, generators), with no MLIR involved: the ops
// it was read from are kept as opaque pointers.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_PROBLEM_H
#define SSP_SCHEDULING_PROBLEM_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/StringSaver.h"

#include <optional>
#include <string>
#include <vector>

namespace mlir {
class Operation;
} // namespace mlir

namespace orvane::ssp::sched {

/// The problem models, named by an instance's `problemName`.
enum class ProblemKind {
  /// "Problem": acyclic, operators without limits.
  Basic,
  CyclicProblem,
  SharedOperatorsProblem,
  ModuloProblem,
  ChainingProblem,
  ChainingCyclicProblem,
};

/// The model of a problem name, or nothing for an unknown name.
std::optional<ProblemKind> parseProblemKind(llvm::StringRef name);
llvm::StringRef getProblemKindName(ProblemKind kind);

/// A name as messages and reports write it: unchanged when it is valid
/// UTF-8 without control characters and does not start with `"`; otherwise
/// quoted with the escapes MLIR prints such a symbol with (`"\FFx"` for the
/// bytes FF 78, `"a\0Ab"` for a newline). Distinct names stay distinct, and
/// each fits on one line.
std::string formatName(llvm::StringRef name);
/// "Problem, CyclicProblem, ...": for the message about an unknown name.
std::string getKnownProblemNames();

/// Dependences may carry distances and the solution has an II.
bool isCyclic(ProblemKind kind);
/// Resource limits bind.
bool hasResources(ProblemKind kind);
/// Operator types have delays, operations a start time within the cycle.
bool isChaining(ProblemKind kind);

/// Sentinel for "no index".
constexpr unsigned kNone = ~0u;

struct OperatorType {
  llvm::StringRef name;
  std::optional<unsigned> latency;
  std::optional<double> incomingDelay;
  std::optional<double> outgoingDelay;
  /// Set when the operator type itself is a limited resource.
  std::optional<unsigned> limit;
  /// The mnemonic of a property the type gives more than once (the input
  /// check rejects it), when read from IR.
  llvm::StringRef repeatedProperty;
  /// The `ssp.operator_type`, when read from IR.
  mlir::Operation *op = nullptr;
};

struct Resource {
  llvm::StringRef name;
  std::optional<unsigned> limit;
  /// The operator type this resource stands for, or kNone for an
  /// `ssp.resource_type`.
  unsigned operatorType = kNone;
  /// As for operator types.
  llvm::StringRef repeatedProperty;
  /// The `ssp.resource_type` (or `ssp.operator_type`), when read from IR.
  mlir::Operation *op = nullptr;
};

struct Operation {
  /// Empty for an unnamed operation.
  llvm::StringRef name;
  /// Index into `Problem::operatorTypes`, or kNone when not linked.
  unsigned operatorType = kNone;
  /// Indices into `Problem::resources`, one per unit used: a resource named
  /// twice in `uses[...]` appears twice. Operator types with a limit come
  /// last.
  llvm::SmallVector<unsigned, 2> resources;
  /// The solution: start step and, for chaining, start within the step.
  std::optional<unsigned> startTime;
  std::optional<double> startTimeInCycle;
  /// The `ssp.operation`, when read from IR.
  mlir::Operation *op = nullptr;
};

struct Dependence {
  unsigned source;
  unsigned target;
  /// Iterations crossed; 0 when the dependence has no `dist`.
  unsigned distance = 0;
  /// An edge named by symbol (`@x`) rather than an SSA operand.
  bool isAuxiliary = false;
};

/// One reference in the instance that could not be resolved, or a property
/// of an unexpected kind; kept for the input check, which reports it.
struct UnresolvedReference {
  /// The op that holds the reference.
  mlir::Operation *op = nullptr;
  /// Index of the operation in `Problem::operations`, or kNone.
  unsigned operation = kNone;
  std::string message;
};

/// Row `row` of a compressed adjacency: `values[offsets[row]]` up to
/// `values[offsets[row + 1]]`.
template <typename T>
llvm::ArrayRef<T> getAdjacencyRow(const std::vector<T> &values,
                                  const std::vector<unsigned> &offsets,
                                  unsigned row) {
  return llvm::ArrayRef(values).slice(offsets[row],
                                      offsets[row + 1] - offsets[row]);
}

/// The typed view. Indices are positions in the vectors; operations keep the
/// order of the graph. Call `finalize` after filling the vectors by hand.
class Problem {
public:
  std::string instanceName;
  /// The instance's `problemName` as written; `kind` is unset when unknown.
  std::string problemName;
  std::optional<ProblemKind> kind;

  std::vector<OperatorType> operatorTypes;
  std::vector<Resource> resources;
  std::vector<Operation> operations;
  /// In order of their targets, and for one target in entry order.
  std::vector<Dependence> dependences;
  std::vector<UnresolvedReference> unresolved;

  /// The solution's initiation interval (cyclic models).
  std::optional<unsigned> initiationInterval;

  /// The `ssp.instance`, when read from IR.
  mlir::Operation *instanceOp = nullptr;

  /// Storage for names added by hand.
  llvm::StringRef save(llvm::StringRef text) { return saver.save(text); }

  unsigned addOperatorType(llvm::StringRef name,
                           std::optional<unsigned> latency,
                           std::optional<double> incomingDelay = std::nullopt,
                           std::optional<double> outgoingDelay = std::nullopt);
  unsigned addResource(llvm::StringRef name, std::optional<unsigned> limit);
  unsigned addOperation(llvm::StringRef name, unsigned operatorType,
                        llvm::ArrayRef<unsigned> resources = {});
  void addDependence(unsigned source, unsigned target, unsigned distance = 0,
                     bool isAuxiliary = false);

  /// Makes operator types with a limit into resources used by their
  /// operations (once) and builds the adjacency lists. Idempotent.
  void finalize();

  /// Fills `out`, a fresh view, with this one's operations renumbered:
  /// operation order[i] becomes i. The dependences follow, sorted by
  /// source, target and distance; the solution is left out. `out` refers to
  /// the same ops and keeps its own copies of the names.
  void copyRenumbered(llvm::ArrayRef<unsigned> order, Problem &out) const;

  /// Edges into and out of an operation, as indices into `dependences`.
  llvm::ArrayRef<unsigned> getInEdges(unsigned operation) const {
    return getAdjacencyRow(inEdges, inOffsets, operation);
  }
  llvm::ArrayRef<unsigned> getOutEdges(unsigned operation) const {
    return getAdjacencyRow(outEdges, outOffsets, operation);
  }

  /// The latency of an operation's operator type; 0 when unknown.
  unsigned getLatency(unsigned operation) const {
    unsigned type = operations[operation].operatorType;
    return type == kNone ? 0 : operatorTypes[type].latency.value_or(0);
  }
  double getIncomingDelay(unsigned operation) const;
  double getOutgoingDelay(unsigned operation) const;

  /// "@name" (written by `formatName`) or "#i" for messages and reports.
  std::string describeOperation(unsigned operation) const;

  /// Clears the solution (start times, in-cycle starts, II).
  void clearSolution();

  size_t size() const { return operations.size(); }

private:
  llvm::BumpPtrAllocator allocator;
  llvm::UniqueStringSaver saver{allocator};
  std::vector<unsigned> inOffsets, inEdges, outOffsets, outEdges;
  bool operatorResourcesAdded = false;
};

/// Some of a solution is present: a start time, or an II on a cyclic
/// instance.
bool hasSolution(const Problem &problem);

/// The solution is complete: every operation has a start time, and a cyclic
/// instance has an II.
bool isSolutionComplete(const Problem &problem);

/// The number of operations with a start time.
unsigned getNumScheduled(const Problem &problem);

/// "3 operations, 1 dependence": the size, for summaries.
std::string describeSize(const Problem &problem);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_PROBLEM_H
