//===- FuzzSupport.h - Shared parts of the fuzz drivers ---------*- C++ -*-===//
//
// A context with the dialects of ssp-opt, a diagnostic handler that keeps
// the messages of the current input (shown only when a check fails) and the
// print, parse and bytecode steps of the round trips.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_FUZZ_FUZZSUPPORT_H
#define SSP_FUZZ_FUZZSUPPORT_H

#include "ssp/SSPDialect.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/Support/MemoryBufferRef.h"
#include "llvm/Support/raw_ostream.h"
#include "llvm/Support/thread.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ssp_fuzz {

/// Owns the context shared by consecutive inputs. The context is replaced
/// every `inputsPerContext` inputs: uniqued attributes live as long as their
/// context, and a long run would otherwise grow without bound.
class FuzzContext {
public:
  /// What a target reports and reads besides the dialects of ssp-opt.
  struct Target {
    const char *name = "ssp-fuzz";
    unsigned inputsPerContext = 4096;
    /// Adds the dialects the target's inputs use beyond ssp, func and arith.
    void (*addDialects)(mlir::DialectRegistry &) = nullptr;
    /// How `fail` names the two texts it shows.
    const char *firstText = "expected", *secondText = "actual";
  };

  FuzzContext() = default;
  explicit FuzzContext(Target target) : target(target) {}

  /// The context for the next input, with the diagnostics of the previous
  /// input cleared.
  mlir::MLIRContext &next() {
    if (!context || ++inputs == target.inputsPerContext) {
      inputs = 0;
      handler.reset();
      context.reset();
      mlir::DialectRegistry registry;
      registry.insert<orvane::ssp::SSPDialect, mlir::func::FuncDialect,
                      mlir::arith::ArithDialect>();
      if (target.addDialects)
        target.addDialects(registry);
      context = std::make_unique<mlir::MLIRContext>(
          registry, mlir::MLIRContext::Threading::DISABLED);
      context->loadAllAvailableDialects();
      handler = std::make_unique<mlir::ScopedDiagnosticHandler>(
          context.get(), [this](mlir::Diagnostic &diag) {
            if (diagnostics.size() < 16)
              diagnostics.push_back(diag.str());
            return mlir::success();
          });
    }
    diagnostics.clear();
    return *context;
  }

  /// Reports a failed check with the diagnostics of this input and the texts
  /// involved, then aborts so that libFuzzer keeps the input.
  [[noreturn]] void fail(llvm::StringRef check, llvm::StringRef first = {},
                         llvm::StringRef second = {}) {
    llvm::errs() << target.name << ": " << check << "\n";
    for (const std::string &message : diagnostics)
      llvm::errs() << "  diagnostic: " << message << "\n";
    if (!first.empty())
      llvm::errs() << "--- " << target.firstText << " ---\n" << first << "\n";
    if (!second.empty())
      llvm::errs() << "--- " << target.secondText << " ---\n" << second << "\n";
    llvm::errs().flush();
    std::abort();
  }

private:
  Target target;
  std::unique_ptr<mlir::MLIRContext> context;
  std::unique_ptr<mlir::ScopedDiagnosticHandler> handler;
  std::vector<std::string> diagnostics;
  unsigned inputs = 0;
};

/// Runs the inputs on a thread with a large stack. MLIR's parser descends
/// recursively into nested attributes and regions, and instrumented frames
/// are large: on the default stack a few thousand `[` overflow it (as they
/// do, at a somewhat greater depth, in any MLIR tool). With this stack no
/// input of libFuzzer's size limit nests deep enough. The thread lives for
/// the whole run: starting one per input would cost more than the input.
class LargeStackRunner {
public:
  static void run(llvm::function_ref<void()> job) {
    // Never destroyed: the thread waits for work until the process exits.
    static LargeStackRunner *runner = new LargeStackRunner();
    runner->runJob(job);
  }

private:
  LargeStackRunner()
      : worker(std::optional<unsigned>(1u << 30), [this] { serve(); }) {}

  void runJob(llvm::function_ref<void()> job) {
    std::unique_lock<std::mutex> lock(mutex);
    pending = job;
    changed.notify_all();
    changed.wait(lock, [&] { return !pending; });
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return bool(pending); });
      pending();
      pending = nullptr;
      changed.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  llvm::function_ref<void()> pending;
  llvm::thread worker;
};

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

#endif // SSP_FUZZ_FUZZSUPPORT_H
