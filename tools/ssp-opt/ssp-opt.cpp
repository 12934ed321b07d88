//===- ssp-opt.cpp - Driver for ssp problem instances ---------------------===//

#include "ssp/SSPDialect.h"
#include "ssp/Scheduling/Passes.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"

int main(int argc, char **argv) {
  orvane::ssp::registerSSPPasses();
  mlir::DialectRegistry registry;
  registry.insert<orvane::ssp::SSPDialect, mlir::func::FuncDialect,
                  mlir::arith::ArithDialect>();
  return mlir::asMainReturnCode(mlir::MlirOptMain(
      argc, argv, "Checks, schedules and prints ssp problem instances\n",
      registry));
}
