//===- Parsing.h - Contexts and parsing -------------------------*- C++ -*-===//

#ifndef SSP_BENCH_SCHED_PARSING_H
#define SSP_BENCH_SCHED_PARSING_H

#include "Measure.h"

#include "ssp/SSPOps.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/OwningOpRef.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::ssp::schedbench {

/// A single-threaded context with the dialects the instances and the
/// examples use.
std::unique_ptr<mlir::MLIRContext> makeContext();

/// Parses (and verifies) `text`; errors are printed with `name`.
mlir::OwningOpRef<mlir::ModuleOp> parseText(llvm::StringRef text,
                                            mlir::MLIRContext &ctx,
                                            llvm::StringRef name,
                                            bool verify = true);

/// Parses and verifies `text`, adding the time it took to `times`; `what`
/// names the input if it does not parse.
mlir::OwningOpRef<mlir::ModuleOp>
parseTimed(llvm::StringRef text, mlir::MLIRContext &ctx, llvm::StringRef name,
           std::vector<double> &times, const std::string &what);

std::vector<InstanceOp> collectInstances(mlir::ModuleOp module);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_PARSING_H
