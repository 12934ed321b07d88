//===- LoopPassSupport.h - What the loop passes share -----------*- C++ -*-===//
//
// Private to the passes that model innermost loops.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_PASSES_LOOPPASSSUPPORT_H
#define SSP_PASSES_LOOPPASSSUPPORT_H

#include "ssp/Import/LoopExtraction.h"
#include "ssp/Import/TargetLibrary.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"

#include <memory>

namespace orvane::ssp::sched {

/// A target library with its view for loops, which refers into it. Loaded
/// once by `initialize` and shared, read-only, by the clones of the pass.
struct LoadedLoopTarget {
  explicit LoadedLoopTarget(mlir::OwningOpRef<mlir::ModuleOp> loaded)
      : module(std::move(loaded)), target(*module) {}

  mlir::OwningOpRef<mlir::ModuleOp> module;
  LoopTarget target;
};

/// The target library at `path` (the default one when empty); null after a
/// diagnostic when it does not load.
inline std::shared_ptr<const LoadedLoopTarget>
loadLoopTarget(mlir::MLIRContext *context, llvm::StringRef path) {
  mlir::OwningOpRef<mlir::ModuleOp> loaded = loadTargetLibrary(context, path);
  if (!loaded)
    return nullptr;
  return std::make_shared<const LoadedLoopTarget>(std::move(loaded));
}

/// The remark for a loop left out because `unmodelled` cannot be modelled.
inline void reportSkippedLoop(mlir::Operation *loop,
                              const UnmodelledOp &unmodelled) {
  mlir::InFlightDiagnostic remark =
      loop->emitRemark() << "loop skipped: '" << unmodelled.op->getName()
                         << "' " << unmodelled.reason;
  if (unmodelled.op != loop)
    remark.attachNote(unmodelled.op->getLoc()) << "the op is here";
}

} // namespace orvane::ssp::sched

#endif // SSP_PASSES_LOOPPASSSUPPORT_H
