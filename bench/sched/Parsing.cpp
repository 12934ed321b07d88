//===- Parsing.cpp - Contexts and parsing ---------------------------------===//

#include "Parsing.h"
#include "Options.h"

#include "ssp/SSPDialect.h"

#include "mlir/Dialect/Affine/IR/AffineOps.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Dialect/Math/IR/Math.h"
#include "mlir/Dialect/MemRef/IR/MemRef.h"
#include "mlir/Dialect/SCF/IR/SCF.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/raw_ostream.h"

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::schedbench;

// Creates the MLIR context, parses text into modules inside it and lists the instances found
// there. parseTimed wraps parseText with a clock and ends the program on failure, whereas
// parseText leaves a null module for its caller to test. The modules live in the context, and the
// collected instances are handles into their module, so each must outlive what depends on it.
std::unique_ptr<MLIRContext> schedbench::makeContext() {
  DialectRegistry registry;
  registry.insert<SSPDialect, affine::AffineDialect, arith::ArithDialect,
                  func::FuncDialect, math::MathDialect, memref::MemRefDialect,
                  scf::SCFDialect>();
  auto ctx =
      std::make_unique<MLIRContext>(registry, MLIRContext::Threading::DISABLED);
  // The registry only makes the dialects available. Loading them here keeps that work out of the
  // times parseTimed records.
  ctx->loadAllAvailableDialects();
  return ctx;
}

OwningOpRef<ModuleOp> schedbench::parseText(StringRef text, MLIRContext &ctx,
                                            StringRef name, bool verify) {
  llvm::SourceMgr sourceMgr;
  // The buffer refers to `text` without copying it, so the text must stay alive until parsing is
  // done.
  sourceMgr.AddNewSourceBuffer(
      llvm::MemoryBuffer::getMemBuffer(text, name,
                                       /*RequiresNullTerminator=*/false),
      llvm::SMLoc());
  // Returning success marks each diagnostic as handled, so warnings and remarks are dropped here
  // instead of reaching another handler. The handler is removed when the function returns.
  ScopedDiagnosticHandler handler(&ctx, [&](Diagnostic &diag) {
    if (diag.getSeverity() == DiagnosticSeverity::Error)
      llvm::errs() << "ssp-bench-sched: " << name << ": " << diag << "\n";
    return success();
  });
  return parseSourceFile<ModuleOp>(sourceMgr, ParserConfig(&ctx, verify));
}

OwningOpRef<ModuleOp> schedbench::parseTimed(StringRef text, MLIRContext &ctx,
                                             StringRef name,
                                             std::vector<double> &times,
                                             const std::string &what) {
  Clock::time_point start = Clock::now();
  OwningOpRef<ModuleOp> module = parseText(text, ctx, name);
  // The clock stops before the null check, so the recorded time covers just parsing and
  // verification.
  times.push_back(secondsSince(start));
  if (!module)
    fatal(what + " does not parse");
  return module;
}

std::vector<InstanceOp> schedbench::collectInstances(ModuleOp module) {
  std::vector<InstanceOp> instances;
  module->walk([&](InstanceOp instance) { instances.push_back(instance); });
  return instances;
}
