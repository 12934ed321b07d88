//===- LoopNest.h - The source loops of imported instances ------*- C++ -*-===//
//
// An imported instance names the source loop it models in the discardable
// attribute `ssp.loop` (docs/import.md, read by `readSourceLoop` of
// ProblemIR.h): its function, header line, name, depth, parent, trip count
// and the loops around it. With a schedule, a
// pipelined loop of N trips takes (N - 1) * II + latency cycles; a loop
// around others is estimated as its inner loops run one after another, its
// trip count times (what the body does besides them is not counted).
//
// Counts are numbers, expressions in the function's arguments ("n - 1"),
// or unknown.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_LOOPNEST_H
#define SSP_SCHEDULING_LOOPNEST_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched {

/// A trip or cycle count: a number, an expression, or unknown (neither).
struct LoopCount {
  std::optional<uint64_t> value;
  /// When there is no value: the count in the function's arguments.
  std::string expression;

  bool isKnown() const { return value || !expression.empty(); }
  /// "12", "n - 1" or "unknown".
  std::string describe() const;
};

/// A loop as `ssp.loop` records it.
struct SourceLoop {
  std::string function;
  /// The C label, else "<function>:<line>".
  std::string name;
  /// The header's source line; 0 when unknown.
  unsigned line = 0;
  /// 1 at the function's top level.
  unsigned depth = 1;
  /// The enclosing loop's name; empty at depth 1.
  std::string parent;
  LoopCount trip;
  struct Outer {
    std::string name;
    unsigned line = 0;
    LoopCount trip;
  };
  /// The loops around it, from its parent outwards.
  std::vector<Outer> outer;
};

/// "gemm:16 (gemm, line 16, depth 3, in gemm:14)".
std::string describeSourceLoop(const SourceLoop &loop);

/// The cycles of `trip` pipelined iterations: (trip - 1) * ii + latency, 0
/// for no trip; unknown when the trip count is or the number overflows.
LoopCount computeLoopCycles(const LoopCount &trip, unsigned ii,
                            unsigned latency);

/// An imported loop with its schedule, as the nest report takes it.
struct PipelinedLoop {
  std::string instance;
  SourceLoop loop;
  /// Set when the instance has a schedule.
  std::optional<unsigned> ii, latency;
};

/// One loop of a nest.
struct LoopNest {
  std::string name;
  unsigned line = 0;
  LoopCount trip;
  /// The instance that models this loop, when it is one; with its schedule.
  std::string instance;
  std::optional<unsigned> ii, latency;
  /// The loop's own cycles for an instance, else the estimate from its inner
  /// loops; unknown when any of those, or the trip count, is.
  LoopCount cycles;
  /// In source order.
  std::vector<LoopNest> inner;
};

/// The loop nests of one function, outermost loops in source order.
struct FunctionLoopNests {
  std::string function;
  std::vector<LoopNest> loops;
};

/// The nests of `loops`, by function in order of first appearance.
std::vector<FunctionLoopNests>
buildLoopNests(llvm::ArrayRef<PipelinedLoop> loops);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_LOOPNEST_H
