//===- SchedInstanceGenerators.h - Instances to schedule --------*- C++ -*-===//
//
// Seeded generators of scheduling problems for the scheduling benchmark:
// layered acyclic graphs (Problem, SharedOperatorsProblem, ChainingProblem)
// and loop bodies with recurrences of several lengths and distances and
// resource limits that bind (ModuloProblem, CyclicProblem). An instance is
// plain data that prints as an `ssp.instance` without a solution; the same
// parameters always give the same text.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_BENCH_SCHEDINSTANCEGENERATORS_H
#define SSP_BENCH_SCHEDINSTANCEGENERATORS_H

#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::bench {

struct GenOperatorType {
  std::string name;
  unsigned latency = 1;
  double incomingDelay = 0, outgoingDelay = 0;
};

struct GenResource {
  std::string name;
  unsigned limit = 1;
};

struct GenOperation {
  unsigned type = 0;
  /// Indices into `GenInstance::resources`, one per unit.
  llvm::SmallVector<unsigned, 1> uses;
};

struct GenEdge {
  unsigned source, target, distance;
};

struct GenInstance {
  std::string name;
  sched::ProblemKind kind = sched::ProblemKind::Basic;
  std::vector<GenOperatorType> types;
  std::vector<GenResource> resources;
  std::vector<GenOperation> operations;
  /// Edges from an earlier to a later operation print as SSA operands, all
  /// others as auxiliary dependences on the named source.
  std::vector<GenEdge> edges;
  /// The cycle time the chaining models are scheduled with.
  std::optional<double> cycleTime;
};

/// A layered acyclic graph of `numOperations` operations in layers of
/// 1..2*`meanWidth` operations; each operation reads one to three results of
/// the three layers before it. `kind` is Problem, SharedOperatorsProblem
/// (resource limits that bind) or ChainingProblem (combinational operators
/// with delays, cycle time 1.0).
GenInstance generateLayeredDag(unsigned numOperations, unsigned meanWidth,
                               sched::ProblemKind kind, uint64_t seed);

struct LoopOptions {
  unsigned numOperations = 100;
  /// Cycles closed by a back edge over a forward path of 1..maxLength
  /// operations (1: an operation on itself), distance 1..maxDistance.
  unsigned numRecurrences = 3;
  unsigned maxRecurrenceLength = 6;
  unsigned maxDistance = 3;
  /// Loop-carried memory dependences from stores to earlier loads.
  unsigned numMemoryDependences = 2;
  /// How far before its store such a load may be, in operations; 0: anywhere
  /// (the dependence then closes a recurrence through much of the body).
  unsigned memoryReach = 0;
  /// Limits of the memory ports and multipliers; 0 picks them from the seed
  /// so that ResMII is of the order of RecMII.
  unsigned memoryLimit = 0, multiplierLimit = 0;
  /// Limit the ALUs too (else in half the loops, by the seed).
  bool limitAlus = false;
  /// ModuloProblem or CyclicProblem.
  sched::ProblemKind kind = sched::ProblemKind::ModuloProblem;
  uint64_t seed = 1;
};

/// A loop body: a narrow dependence graph of arithmetic between loads and
/// stores, with recurrences and memory dependences across iterations.
GenInstance generateLoop(const LoopOptions &options);

/// A loop body as high-level synthesis sees one (ModuloProblem): statements
/// that load from a few arrays, compute an expression of adds, multiplies,
/// shifts, compares and selects (now and then a divide) over the loads and
/// earlier results, and store it or add it into an accumulator. Recurrences
/// run through the accumulators (a multiply-accumulate of latency 4 or an
/// add, distance 1) and through memory (a store feeds a load of the next
/// iterations). Limited: one or two ports per array (an array per 40
/// operations, up to 24), the multipliers (so that they bind about as much as
/// the ports) and one divider.
GenInstance generateHlsLoop(unsigned numOperations, uint64_t seed);

/// A loop bound by one memory of one or two ports (ModuloProblem): 70-130
/// accesses, about three in four of them on recurrences whose latency is
/// within a few steps of ResMII times their distance, each recurrence a
/// chain of arithmetic between its accesses closed by a store that feeds its
/// first load in a later iteration; around them, independent arithmetic up
/// to `numOperations` (1000-2000), with multipliers that do not bind.
GenInstance generateMemoryBoundLoop(unsigned numOperations, uint64_t seed);

/// A filter loop (ModuloProblem) of `taps` taps with one unit per operator
/// type: each tap loads a sample, multiplies it and adds the product into a
/// chain of adds of latency 3-5, so that the critical path is 3-5 IIs; now
/// and then a tap loads a second sample and adds it first (a symmetric
/// filter), and the sum is stored and kept in an accumulator.
GenInstance generateFilterLoop(unsigned taps, uint64_t seed);

/// A small dense loop (ModuloProblem) of `numOperations` (50-150) operations
/// in four to six levels, each reading the level before and now and then
/// one further back, with short recurrences; every resource's limit puts
/// its ResMII at one II of 4-6, so the reservation table is nearly full.
GenInstance generateSmallDenseLoop(unsigned numOperations, uint64_t seed);

/// The problem `instance` describes, finalized, without a solution.
std::unique_ptr<sched::Problem> buildProblem(const GenInstance &instance);

/// A module holding the instances, as the printer writes it.
std::string printModule(llvm::ArrayRef<const GenInstance *> instances);

/// The fixed quality suite: layered graphs of 10..10^4 operations for each
/// acyclic model, loops of 10..1000 operations (plain and dense), and
/// HLS-like loops of 10..`maxHlsSize` operations (up to 3000), `seeds` of
/// each size, and as many of the memory-bound (1000-2000 operations, up to
/// `maxHlsSize`), filter (14-64 taps) and small dense loops.
std::vector<GenInstance> makeQualitySuite(unsigned seeds, unsigned maxDagSize,
                                          unsigned maxLoopSize,
                                          unsigned maxHlsSize = 3000);

} // namespace orvane::ssp::bench

#endif // SSP_BENCH_SCHEDINSTANCEGENERATORS_H
