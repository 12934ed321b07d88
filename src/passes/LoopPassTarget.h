//===- LoopPassTarget.h - The loop passes' target library -------*- C++ -*-===//
//
// Private to the passes that model innermost loops: the target library they
// load once, and the check of their memory-ports option against the loops.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_PASSES_LOOPPASSTARGET_H
#define SSP_PASSES_LOOPPASSTARGET_H

#include "ssp/Import/LoopExtraction.h"
#include "ssp/Import/TargetLibrary.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/StringSet.h"

#include <memory>

namespace orvane::ssp::sched {

/// A target library with its model, which refers into it. Loaded once by
/// `initialize` and shared, read-only, by the clones of the pass.
struct LoadedLoopTarget {
  LoadedLoopTarget(mlir::OwningOpRef<mlir::ModuleOp> loaded,
                   import::TargetOptions options)
      : module(std::move(loaded)), target(*module, std::move(options)) {}

  mlir::OwningOpRef<mlir::ModuleOp> module;
  import::TargetModel target;
};

/// The target library at `path` (the default one when empty) with the
/// passes' `memory` and `memory-ports` options; null after a diagnostic
/// when it does not load or an option does not parse.
inline std::shared_ptr<const LoadedLoopTarget>
loadLoopTarget(mlir::MLIRContext *context, llvm::StringRef path,
               llvm::StringRef memory, llvm::StringRef memoryPorts) {
  import::TargetOptions options;
  auto fail = [&](llvm::Error error) {
    mlir::emitError(mlir::UnknownLoc::get(context))
        << llvm::toString(std::move(error));
    return nullptr;
  };
  llvm::Expected<import::MemoryMode> mode = import::parseMemoryMode(memory);
  if (!mode)
    return fail(mode.takeError());
  options.memoryMode = *mode;
  llvm::Expected<llvm::StringMap<unsigned>> ports =
      import::parseMemoryPorts(memoryPorts);
  if (!ports)
    return fail(ports.takeError());
  options.memoryPorts = std::move(*ports);
  mlir::OwningOpRef<mlir::ModuleOp> loaded = loadTargetLibrary(context, path);
  if (!loaded)
    return nullptr;
  return std::make_shared<const LoadedLoopTarget>(std::move(loaded),
                                                  std::move(options));
}

/// Checks the `memory-ports` names against the arrays of `loops`; the
/// error, at `at`, lists the arrays.
inline mlir::LogicalResult
checkMemoryPortNames(mlir::Operation *at, const import::TargetModel &target,
                     llvm::ArrayRef<const import::LoopModel *> loops) {
  llvm::StringSet<> arrays;
  for (const import::LoopModel *model : loops)
    for (const import::Array &array : model->arrays)
      arrays.insert(array.name);
  if (llvm::Error error = target.checkMemoryPortNames(arrays)) {
    at->emitError(llvm::toString(std::move(error)));
    return mlir::failure();
  }
  return mlir::success();
}

} // namespace orvane::ssp::sched

#endif // SSP_PASSES_LOOPPASSTARGET_H
