//===- PassPlugin.cpp - Entry point for mlir-opt --load-pass-plugin -------===//

#include "ssp/Scheduling/Passes.h"

#include "mlir/Tools/Plugins/PassPlugin.h"
#include "llvm/Config/llvm-config.h"

// Lets mlir-opt load these passes from a shared library: the tool looks up this C symbol and reads
// the returned record.
extern "C" LLVM_ATTRIBUTE_WEAK mlir::PassPluginLibraryInfo
mlirGetPassPluginInfo() {
  // The callback runs when the host asks for registration, so loading the library alone registers
  // no passes.
  return {MLIR_PLUGIN_API_VERSION, "ORVANESSPScheduling", LLVM_VERSION_STRING,
          [] { orvane::ssp::registerSSPPasses(); }};
}
