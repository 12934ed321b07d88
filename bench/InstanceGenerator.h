//===- InstanceGenerator.h - Synthetic solved problem instances -*- C++ -*-===//
//
// A solved modulo-scheduling instance of a given number of operations, as a
// problem view and as the text the printer writes for it. The same size and
// seed always give the same instance.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_BENCH_INSTANCEGENERATOR_H
#define SSP_BENCH_INSTANCEGENERATOR_H

#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "llvm/Support/raw_ostream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvane::ssp::bench {

struct GeneratorOptions {
  unsigned numOperations = 1000;
  uint64_t seed = 0x55505f42454e4348ull;
};

/// An instance `@kernel` with an operator library, a resource library and a
/// graph of `numOperations` operations with start times that respect
/// dependences, distances and resource limits at its II; finalized.
std::unique_ptr<sched::Problem>
generateProblem(const GeneratorOptions &options);

/// Writes a module holding `problem`, a generated instance, materialized and
/// printed.
void printInstance(llvm::raw_ostream &os, const sched::Problem &problem);

/// Writes `problems` as the instances of one module, through
/// `materializeProblem`, and prints it: the one way the generators make text.
void printProblems(llvm::raw_ostream &os,
                   llvm::ArrayRef<const sched::Problem *> problems,
                   const sched::MaterializeOptions &options);

/// Writes a module holding the instance, materialized and printed.
void generateInstance(llvm::raw_ostream &os, const GeneratorOptions &options);

std::string generateInstance(const GeneratorOptions &options);

} // namespace orvane::ssp::bench

#endif // SSP_BENCH_INSTANCEGENERATOR_H
