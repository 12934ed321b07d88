//===- LoopExtraction.h - Modulo problems from MLIR loops -------*- C++ -*-===//
//
// Turns an innermost `affine.for` or `scf.for` into a ModuloProblem: one
// operation per op of the body, def-use dependences from SSA, loop-carried
// dependences from `iter_args`, memory dependences from MLIR's affine
// dependence analysis (conservative where it cannot tell). The analysis
// (`analyzeLoop`) reads the loop and builds nothing; `buildInstance` writes
// the result as an `ssp.instance`. The passes are thin wrappers around both.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_LOOPEXTRACTION_H
#define SSP_IMPORT_LOOPEXTRACTION_H

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Problem.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringMap.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched {

/// The operator type and resources of each MLIR op the extraction models,
/// resolved against one target library (see TargetLibrary.h). Read-only once
/// built, so loops may be analysed in parallel.
class LoopTarget {
public:
  struct OpClass {
    llvm::StringRef operatorType;
    /// Empty when the target has no such resource type.
    llvm::StringRef resource;
  };

  /// `target` must outlive this object and hold one `ssp.library` and one
  /// `ssp.resource`, as `loadTargetLibrary` guarantees.
  explicit LoopTarget(mlir::ModuleOp target);

  /// The class of an op by its name, or nothing when the target has no
  /// operator type for it.
  std::optional<OpClass> lookup(mlir::Operation *op) const;
  /// The operator types of the if-conversion: the condition and the merge.
  std::optional<OpClass> getConditionClass() const { return condition; }
  std::optional<OpClass> getMergeClass() const { return merge; }

  OperatorLibraryOp getOperatorLibrary() const { return operatorLibrary; }
  ResourceLibraryOp getResourceLibrary() const { return resourceLibrary; }

private:
  OperatorLibraryOp operatorLibrary;
  ResourceLibraryOp resourceLibrary;
  llvm::StringMap<OpClass> classOfOp;
  std::optional<OpClass> condition, merge;
};

/// The dependence graph of one loop, in terms of its body ops.
struct LoopGraph {
  struct Node {
    /// The body op this operation stands for. For the merge of a flattened
    /// `affine.if` result, the `affine.if`.
    mlir::Operation *op = nullptr;
    /// The result an `affine.if` merge selects; nothing for other nodes.
    std::optional<unsigned> mergedResult;
    llvm::StringRef operatorType;
    llvm::StringRef resource;
    /// Unique within the graph: the op's name without dialect and the
    /// node's index, e.g. "mulf_2"; "merge_5" for a merge.
    std::string name;
  };
  enum class EdgeKind {
    /// An SSA value of the same iteration: an operand of the operation.
    DefUse,
    /// An SSA value carried through `iter_args`.
    LoopCarried,
    /// Two accesses that may touch the same element.
    Memory,
  };
  struct Edge {
    unsigned source;
    unsigned target;
    unsigned distance;
    EdgeKind kind;
  };

  mlir::Operation *loop = nullptr;
  /// In program order; if-converted branches in place of their `affine.if`.
  std::vector<Node> nodes;
  /// At most one def-use and one other edge (of the smallest distance) per
  /// pair of nodes, in the order found.
  std::vector<Edge> edges;
};

/// Why a loop was not modelled: the op at fault and a phrase about it.
struct UnmodelledOp {
  mlir::Operation *op = nullptr;
  std::string reason;
};

/// The innermost loops under `root` (not `root` itself), in program order:
/// each `affine.for` and `scf.for` with no loop of any kind inside it.
void collectInnermostLoops(mlir::Operation *root,
                           llvm::SmallVectorImpl<mlir::Operation *> &loops);

/// The graph of an innermost loop, or the op that cannot be modelled: a
/// call, an op with regions other than an `affine.if` made only of
/// modellable ops, or an op the target has no operator type for; the loop
/// itself when its body has no op to schedule. Only reads
/// the IR; thread-safe for distinct loops.
std::optional<LoopGraph> analyzeLoop(mlir::Operation *loop,
                                     const LoopTarget &target,
                                     UnmodelledOp &unmodelled);

/// The ModuloProblem view of `graph`, named `name`: copies of the operator
/// and resource types the graph uses, in the target's order, then one
/// operation per node, named after it; loop-carried and memory dependences
/// are auxiliary dependences with their distance. Builds no IR.
std::unique_ptr<Problem> buildLoopProblem(llvm::StringRef name,
                                          const LoopGraph &graph,
                                          const LoopTarget &target);

/// Builds the ModuloProblem instance of `graph` at the builder's insertion
/// point: libraries of the target's names holding copies of the operator
/// and resource types the graph uses, then one `ssp.operation` per
/// node, named after it; loop-carried and memory dependences are auxiliary
/// dependences with their distance.
InstanceOp buildInstance(mlir::OpBuilder &builder, mlir::Location loc,
                         llvm::StringRef name, const LoopGraph &graph,
                         const LoopTarget &target);

/// Instance names for the innermost loops under `root`: "<f>_loop<k>" for
/// the k-th innermost loop (counted from 0, extracted or not) of the
/// function or other symbol `f` around it; "loop<k>" outside any symbol.
std::vector<std::string> nameLoops(llvm::ArrayRef<mlir::Operation *> loops);

} // namespace orvane::ssp::sched

#endif // SSP_IMPORT_LOOPEXTRACTION_H
