//===- ssp-lsp-server.cpp - Language server for ssp problem instances -----===//
//
// MLIR's language server with the ssp, func and arith dialects: editors get
// the parser's and verifiers' diagnostics, hover and go-to-definition on
// .mlir problem instances.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPDialect.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/mlir-lsp-server/MlirLspServerMain.h"
#include "llvm/Support/LogicalResult.h"

int main(int argc, char **argv) {
  mlir::DialectRegistry registry;
  registry.insert<orvane::ssp::SSPDialect, mlir::func::FuncDialect,
                  mlir::arith::ArithDialect>();
  return llvm::failed(mlir::MlirLspServerMain(argc, argv, registry)) ? 1 : 0;
}
