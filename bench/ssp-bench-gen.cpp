//===- ssp-bench-gen.cpp - Write a benchmark instance ---------------------===//
//
// Writes the instance the benchmark measures, e.g. for profiling ssp-opt on
// it: `ssp-bench-gen 100000 > instance.mlir`.
//
//===----------------------------------------------------------------------===//

#include "InstanceGenerator.h"

#include "llvm/ADT/StringRef.h"

int main(int argc, char **argv) {
  orvane::ssp::bench::GeneratorOptions options;
  if (argc < 2 || argc > 3 ||
      llvm::StringRef(argv[1]).getAsInteger(10, options.numOperations) ||
      (argc == 3 && llvm::StringRef(argv[2]).getAsInteger(0, options.seed))) {
    llvm::errs() << "usage: ssp-bench-gen NUM_OPERATIONS [SEED]\n";
    return 2;
  }
  orvane::ssp::bench::generateInstance(llvm::outs(), options);
  return 0;
}
