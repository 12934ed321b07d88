//===- LoopExtraction.h - The MLIR front end of the importers ---*- C++ -*-===//
//
// Maps an innermost `affine.for` or `scf.for` onto the import core's loop
// model (LoopModel.h): one operation per op of the body, def-use
// dependences from SSA, loop-carried dependences from `iter_args`, memory
// dependences from MLIR's affine dependence analysis with their provenance
// (proven by it, or assumed with the reason where it cannot analyse), a
// memory per memref. The analysis (`analyzeLoop`) reads the loop and builds
// nothing; the core's builder writes instances. The passes are thin
// wrappers around both.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_LOOPEXTRACTION_H
#define SSP_IMPORT_LOOPEXTRACTION_H

#include "ssp/Import/LoopModel.h"

#include "mlir/IR/Operation.h"
#include "llvm/ADT/SmallVector.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::import {

/// An innermost loop as the loop model has it, with the body op each model
/// operation stands for.
struct ExtractedLoop {
  struct Origin {
    /// The body op; for the merge of an if-converted `affine.if` result,
    /// the `affine.if`.
    mlir::Operation *op = nullptr;
    /// The result an `affine.if` merge selects; nothing for other
    /// operations.
    std::optional<unsigned> mergedResult;
  };

  mlir::Operation *loop = nullptr;
  LoopModel model;
  /// One per model operation, in the same order: program order, with
  /// if-converted branches in place of their `affine.if`.
  std::vector<Origin> origins;

  explicit ExtractedLoop(mlir::Operation *loop);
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

/// Instance names for the innermost loops under `root`: "<f>_loop<k>" for
/// the k-th innermost loop (counted from 0, extracted or not) of the
/// function or other symbol `f` around it; "loop<k>" outside any symbol.
std::vector<std::string> nameLoops(llvm::ArrayRef<mlir::Operation *> loops);

/// The model of an innermost loop named `name`, or the op that cannot be
/// modelled: a call, an op with regions other than an `affine.if` made only
/// of modellable ops, or an op the target has no operator type for; the
/// loop itself when its body has no op to schedule. Only reads the IR;
/// thread-safe for distinct loops.
std::optional<ExtractedLoop> analyzeLoop(mlir::Operation *loop,
                                         llvm::StringRef name,
                                         const TargetModel &target,
                                         UnmodelledOp &unmodelled);

} // namespace orvane::ssp::import

#endif // SSP_IMPORT_LOOPEXTRACTION_H
