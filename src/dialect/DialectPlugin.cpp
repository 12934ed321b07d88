//===- DialectPlugin.cpp - Entry point for host tools ---------------------===//
//
// Lets host tools such as mlir-opt load the dialect with
// `--load-dialect-plugin`. The entry registers the dialect and nothing else.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPDialect.h"

#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/Plugins/DialectPlugin.h"
#include "llvm/Config/llvm-config.h"

extern "C" LLVM_ATTRIBUTE_WEAK ::mlir::DialectPluginLibraryInfo
mlirGetDialectPluginInfo() {
  return {MLIR_PLUGIN_API_VERSION, "ORVANESSP", LLVM_VERSION_STRING,
          [](::mlir::DialectRegistry *registry) {
            registry->insert<::orvane::ssp::SSPDialect>();
          }};
}
