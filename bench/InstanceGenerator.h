//===- InstanceGenerator.h - Synthetic solved problem instances -*- C++ -*-===//
//
// Writes a solved modulo-scheduling instance of a given number of operations
// in the dialect's own syntax, the way the printer writes it. The same size
// and seed always give the same text.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_BENCH_INSTANCEGENERATOR_H
#define SSP_BENCH_INSTANCEGENERATOR_H

#include "llvm/Support/raw_ostream.h"

#include <cstdint>
#include <string>

namespace orvane::ssp::bench {

struct GeneratorOptions {
  unsigned numOperations = 1000;
  uint64_t seed = 0x55505f42454e4348ull;
};

/// Writes a module holding one `ssp.instance` with an operator library, a
/// resource library and a graph of `numOperations` operations with start
/// times that respect dependences, distances and resource limits.
void generateInstance(llvm::raw_ostream &os, const GeneratorOptions &options);

std::string generateInstance(const GeneratorOptions &options);

} // namespace orvane::ssp::bench

#endif // SSP_BENCH_INSTANCEGENERATOR_H
