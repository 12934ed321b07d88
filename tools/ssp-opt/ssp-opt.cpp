//===- ssp-opt.cpp - Driver for ssp problem instances ---------------------===//

#include "ssp/SSPDialect.h"
#include "ssp/Scheduling/Passes.h"

#include "mlir/Dialect/Affine/IR/AffineOps.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Dialect/Math/IR/Math.h"
#include "mlir/Dialect/MemRef/IR/MemRef.h"
#include "mlir/Dialect/SCF/IR/SCF.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"

// Runs MLIR's standard opt driver with the project's passes and the dialects its input may
// contain. Passes and dialects are registered before the driver takes over, because it builds its
// pass options from the registered passes and parses the input with the dialects in the registry.
int main(int argc, char **argv) {
  orvane::ssp::registerSSPPasses();
  mlir::DialectRegistry registry;
  // The dialects that --ssp-extract-loops and --ssp-annotate-loops read.
  registry.insert<orvane::ssp::SSPDialect, mlir::func::FuncDialect,
                  mlir::arith::ArithDialect, mlir::affine::AffineDialect,
                  mlir::scf::SCFDialect, mlir::memref::MemRefDialect,
                  mlir::math::MathDialect>();
  return mlir::asMainReturnCode(mlir::MlirOptMain(
      argc, argv, "Checks, schedules and prints ssp problem instances\n",
      registry));
}
