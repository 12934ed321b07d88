//===- RoundTripSteps.h - Print, parse and bytecode steps -------*- C++ -*-===//
//
// The steps of the fuzz drivers' round trips: printing, parsing text and
// bytecode without verifying, and a checked trip through bytecode.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_FUZZ_ROUNDTRIPSTEPS_H
#define SSP_FUZZ_ROUNDTRIPSTEPS_H

#include "FuzzContext.h"

#include "ssp/SSPDialect.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/MemoryBufferRef.h"
#include "llvm/Support/raw_ostream.h"

#include <optional>
#include <string>

namespace ssp_fuzz {

inline std::string print(mlir::Operation *op, bool generic = false) {
  mlir::OpPrintingFlags flags;
  flags.assumeVerified();
  if (generic)
    flags.printGenericOpForm();
  std::string text;
  llvm::raw_string_ostream os(text);
  op->print(os, flags);
  return text;
}

/// Exercises the printers and bytecode writers of the dialect's ops in a
/// module that failed verification: MLIR calls them on such ops when asked
/// to (an unverified print, bytecode of unverified IR), and they must not
/// crash. Only modules of the dialect's ops alone are used, since printing
/// any op names the values of the whole module, which would run other
/// dialects' hooks on their own invalid ops. Ops that lack the region they
/// are declared with are not printed: the generated printers, like those of
/// any MLIR op, print the region without looking.
inline void useUnverified(mlir::ModuleOp module) {
  mlir::WalkResult otherDialect = module.walk([&](mlir::Operation *op) {
    if (op != module.getOperation() &&
        !llvm::isa_and_nonnull<orvane::ssp::SSPDialect>(op->getDialect()))
      return mlir::WalkResult::interrupt();
    return mlir::WalkResult::advance();
  });
  if (otherDialect.wasInterrupted())
    return;
  std::string sink;
  llvm::raw_string_ostream os(sink);
  module.walk([&](mlir::Operation *op) {
    if (op == module.getOperation() ||
        (op->hasTrait<mlir::OpTrait::OneRegion>() && op->getNumRegions() != 1))
      return;
    op->print(os, mlir::OpPrintingFlags().assumeVerified().skipRegions());
  });
  (void)mlir::writeBytecodeToFile(module, os);
}

/// The printed form of `module` when it was read and verifies; none
/// otherwise, after IR that was read but does not verify was used as a tool
/// would use it.
inline std::optional<std::string> printIfVerified(mlir::ModuleOp module) {
  if (!module)
    return std::nullopt;
  if (failed(mlir::verify(module))) {
    useUnverified(module);
    return std::nullopt;
  }
  return print(module);
}

/// Parses text (never bytecode) into a module without verifying it.
inline mlir::OwningOpRef<mlir::ModuleOp> parseText(llvm::StringRef text,
                                                   mlir::MLIRContext &context) {
  mlir::ParserConfig config(&context, /*verifyAfterParse=*/false);
  return mlir::parseSourceString<mlir::ModuleOp>(text, config);
}

/// Reads bytecode into the body of a new module without verifying it.
inline mlir::OwningOpRef<mlir::ModuleOp>
readBytecode(llvm::StringRef bytes, mlir::MLIRContext &context) {
  mlir::ParserConfig config(&context, /*verifyAfterParse=*/false);
  mlir::OwningOpRef<mlir::ModuleOp> module =
      mlir::ModuleOp::create(mlir::UnknownLoc::get(&context));
  if (failed(mlir::readBytecodeFile(llvm::MemoryBufferRef(bytes, "input"),
                                    module->getBody(), config)))
    return {};
  return module;
}

/// Takes the first op out of the block a bytecode reader filled, so that it
/// prints as a top-level op.
inline mlir::OwningOpRef<mlir::Operation *> takeFirstOp(mlir::ModuleOp module) {
  mlir::Operation *op = &module.getBody()->front();
  op->remove();
  return op;
}

inline bool writeBytecode(mlir::Operation *op, std::string &bytes) {
  llvm::raw_string_ostream os(bytes);
  return succeeded(mlir::writeBytecodeToFile(op, os));
}

/// Writes `op` as bytecode, reads it back and requires the same print as
/// `printed`; any difference fails the run.
inline void checkBytecodeRoundTrip(FuzzContext &fuzz, mlir::Operation *op,
                                   mlir::MLIRContext &context,
                                   const std::string &printed) {
  std::string bytes;
  if (!writeBytecode(op, bytes))
    fuzz.fail("bytecode cannot be written", printed);
  // The op comes back as the only op of the reader's block.
  mlir::OwningOpRef<mlir::ModuleOp> fromBytecode = readBytecode(bytes, context);
  if (!fromBytecode)
    fuzz.fail("bytecode does not read back", printed);
  mlir::OwningOpRef<mlir::Operation *> readBack = takeFirstOp(*fromBytecode);
  if (failed(mlir::verify(*readBack)))
    fuzz.fail("bytecode does not verify when read back", printed);
  std::string again = print(*readBack);
  if (again != printed)
    fuzz.fail("bytecode reads back as another op", printed, again);
}

} // namespace ssp_fuzz

#endif // SSP_FUZZ_ROUNDTRIPSTEPS_H
