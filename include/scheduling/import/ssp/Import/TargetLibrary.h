//===- TargetLibrary.h - A target's operator and resource types -*- C++ -*-===//
//
// A target library describes the hardware the importers map programs onto:
// a module with one `ssp.library` of operator types and one `ssp.resource`
// of resource types. A default one is compiled into the library, so tools
// need no data path; its source is installed to share/ssp/DefaultTarget.mlir.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_TARGETLIBRARY_H
#define SSP_IMPORT_TARGETLIBRARY_H

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "llvm/ADT/StringRef.h"

namespace orvane::ssp {
class OperatorLibraryOp;
class ResourceLibraryOp;
} // namespace orvane::ssp

namespace orvane::ssp::sched {

/// Parses the target library at `path`, or the shipped default when `path`
/// is empty: a module with one `ssp.library` of operator types and one
/// `ssp.resource` of resource types. Null with a diagnostic emitted on
/// failure.
mlir::OwningOpRef<mlir::ModuleOp> loadTargetLibrary(mlir::MLIRContext *context,
                                                    llvm::StringRef path);

/// The text of the shipped default target.
llvm::StringRef getDefaultTargetSource();

/// The `ssp.library` and `ssp.resource` of a module that
/// `loadTargetLibrary` returned.
OperatorLibraryOp getTargetOperatorLibrary(mlir::ModuleOp target);
ResourceLibraryOp getTargetResourceLibrary(mlir::ModuleOp target);

} // namespace orvane::ssp::sched

#endif // SSP_IMPORT_TARGETLIBRARY_H
