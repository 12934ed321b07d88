//===- InstanceDiagnostics.h - What a diagnostic is about -------*- C++ -*-===//
//
// Private to the passes. A diagnostic at an operation names the operation;
// this names the instance (the loop, for imported ones) it belongs to.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_PASSES_INSTANCEDIAGNOSTICS_H
#define SSP_PASSES_INSTANCEDIAGNOSTICS_H

#include "ssp/SSPOps.h"

#include "mlir/IR/Location.h"
#include "llvm/Support/Path.h"

#include <string>

namespace orvane::ssp::sched {

/// " (in @saxpy_l5)" for a diagnostic at `at` about `instance`; at an op
/// inside it, with the instance's source line where its location has one:
/// " (in @saxpy_l5 at saxpy.c:5)". Empty for an unnamed instance.
inline std::string describeEnclosingInstance(InstanceOp instance,
                                             mlir::Operation *at) {
  std::optional<llvm::StringRef> name = instance.getSymName();
  if (!name)
    return "";
  std::string text = " (in @" + name->str();
  if (at && at != instance.getOperation())
    if (auto loc = instance->getLoc()->findInstanceOf<mlir::FileLineColLoc>();
        loc && loc.getLine() != 0)
      text += " at " +
              llvm::sys::path::filename(loc.getFilename().strref()).str() +
              ":" + std::to_string(loc.getLine());
  return text + ")";
}

} // namespace orvane::ssp::sched

#endif // SSP_PASSES_INSTANCEDIAGNOSTICS_H
