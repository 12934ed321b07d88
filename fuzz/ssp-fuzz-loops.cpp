//===- ssp-fuzz-loops.cpp - Fuzzes the loop passes ------------------------===//
//
// Parses the input as a module of the dialects the loop passes read. On
// whatever parses and verifies:
//
// * --ssp-annotate-loops must succeed, leave IR that verifies, and change
//   nothing when it runs a second time;
// * --ssp-extract-loops must succeed and build instances that verify, pass
//   their model's input check and schedule (iterative modulo scheduling
//   always finds a schedule without an II limit) with a schedule that
//   verifies.
//
// Loops the passes cannot model are skipped with a remark; the passes must
// never crash on any of them.
//
//===----------------------------------------------------------------------===//

#include "FuzzContext.h"
#include "LargeStackRunner.h"
#include "RoundTripSteps.h"

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Passes.h"

#include "mlir/Dialect/Affine/IR/AffineOps.h"
#include "mlir/Dialect/Math/IR/Math.h"
#include "mlir/Dialect/MemRef/IR/MemRef.h"
#include "mlir/Dialect/SCF/IR/SCF.h"
#include "mlir/Pass/PassManager.h"

#include <cstddef>
#include <cstdint>

using namespace mlir;
using namespace orvane::ssp;

/// The loop passes read affine, scf, memref and math besides ssp-opt's
/// dialects; their remarks are kept for a report.
static void addLoopDialects(DialectRegistry &registry) {
  registry.insert<affine::AffineDialect, scf::SCFDialect, memref::MemRefDialect,
                  math::MathDialect>();
}

/// Runs `pipeline` on a copy of `module`; null when the pipeline fails.
static OwningOpRef<ModuleOp> runPipeline(ModuleOp module,
                                         llvm::StringRef pipeline) {
  OwningOpRef<ModuleOp> copy = module.clone();
  PassManager pm(module.getContext());
  if (failed(parsePassPipeline(pipeline, pm)) || failed(pm.run(*copy)))
    return {};
  return copy;
}

static void testOneInput(const uint8_t *data, size_t size) {
  static ssp_fuzz::FuzzContext fuzz(
      {"ssp-fuzz-loops", 1024, addLoopDialects, "input", "output"});
  static bool registered = (registerSSPPasses(), true);
  (void)registered;
  MLIRContext &context = fuzz.next();
  std::string input(reinterpret_cast<const char *>(data), size);
  if (isBytecode(llvm::MemoryBufferRef(input, "input")))
    return;
  OwningOpRef<ModuleOp> module = ssp_fuzz::parseText(input, context);
  if (!module || failed(verify(*module)))
    return;
  std::string original = ssp_fuzz::print(*module);

  OwningOpRef<ModuleOp> annotated =
      runPipeline(*module, "builtin.module(ssp-annotate-loops)");
  if (!annotated)
    fuzz.fail("--ssp-annotate-loops fails", original);
  std::string once = ssp_fuzz::print(*annotated);
  OwningOpRef<ModuleOp> twice =
      runPipeline(*annotated, "builtin.module(ssp-annotate-loops)");
  if (!twice)
    fuzz.fail("--ssp-annotate-loops fails on its own output", once);
  std::string again = ssp_fuzz::print(*twice);
  if (again != once)
    fuzz.fail("--ssp-annotate-loops changes its own output", once, again);

  OwningOpRef<ModuleOp> scheduled =
      runPipeline(*module, "builtin.module(ssp-extract-loops,ssp-schedule,"
                           "ssp-verify-schedule)");
  if (!scheduled)
    fuzz.fail("the extracted instances do not schedule and verify", original);

  if (ssp_fuzz::print(*module) != original)
    fuzz.fail("the input changed", original, ssp_fuzz::print(*module));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ssp_fuzz::LargeStackRunner::run([&] { testOneInput(data, size); });
  return 0;
}
