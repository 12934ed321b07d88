//===- FuzzContext.h - The fuzz drivers' context ----------------*- C++ -*-===//
//
// A context with the dialects of ssp-opt, replaced now and then, and a
// diagnostic handler that keeps the messages of the current input (shown
// only when a check fails).
//
//===----------------------------------------------------------------------===//

#ifndef SSP_FUZZ_FUZZCONTEXT_H
#define SSP_FUZZ_FUZZCONTEXT_H

#include "ssp/SSPDialect.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdlib>
#include <memory>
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

} // namespace ssp_fuzz

#endif // SSP_FUZZ_FUZZCONTEXT_H
