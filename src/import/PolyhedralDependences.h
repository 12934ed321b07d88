//===- PolyhedralDependences.h - Exact memory dependences of loops -*- C++ -*-//
//
// Where an innermost loop lies in a static control part (SCoP: affine loop
// bounds, conditions and subscripts), Polly models every memory access as an
// integer relation from the statement instances that run it to the array
// elements it touches. Two accesses depend on each other at exactly those
// pairs of instances that touch one element; projected onto the loop's own
// dimension, with the outer loops' iterations equal (one run of the loop),
// that gives the exact set of distances, where DependenceAnalysis often
// gives up (triangular bounds, symbolic bounds, coupled subscripts).
//
// The dependences are memory-based (every pair that touches one element,
// not only the last writer), so they order every conflicting pair, and hold
// for every value of the parameters the function can be called with. A SCoP
// whose model holds only under run-time assumptions (that Polly would check
// before running its own code) is not used, unless the branches that lead
// into its region already rule out the parameters it is not valid for (the
// guard of a rotated loop).
//
// The analysis is an LLVM function analysis: Polly's model of a function is
// built once, on the first query, and each pair is answered from it.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_POLYHEDRALDEPENDENCES_H
#define SSP_IMPORT_POLYHEDRALDEPENDENCES_H

#include "llvm/IR/PassManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace llvm {
class Instruction;
class Loop;
} // namespace llvm

namespace orvane::ssp::import {

/// What the source and the target of a memory dependence do.
enum class MemoryDependenceKind {
  ReadAfterWrite,
  WriteAfterRead,
  WriteAfterWrite
};

/// "RAW", "WAR" or "WAW".
const char *getMemoryDependenceKindName(MemoryDependenceKind kind);

/// One direction of the dependences between two accesses: the iteration
/// distances at which the later instance touches an element the earlier one
/// touched.
struct PolyhedralDependence {
  MemoryDependenceKind kind;
  /// The smallest distance: the one that constrains a schedule.
  int64_t smallest;
  /// The largest distance; none when it grows without bound (for example
  /// with a parameter of the function).
  std::optional<int64_t> largest;
};

/// The dependences between two memory accesses of one loop, `first` running
/// before `second` within an iteration (or the same access).
struct AccessPairDependences {
  /// From `first` to `second`, at distance 0 (within one iteration) or more.
  /// For an access with itself: from one instance to a later one, at
  /// distance 1 or more.
  std::optional<PolyhedralDependence> forward;
  /// From `second` back to `first` of a later iteration, at distance 1 or
  /// more. Never set for an access with itself.
  std::optional<PolyhedralDependence> backward;

  bool independent() const { return !forward && !backward; }
};

/// The answer for one pair: the dependences, or why there is none to give.
struct PolyhedralAnswer {
  std::optional<AccessPairDependences> dependences;
  /// Set when `dependences` is not: "not a static control part: ...", or
  /// what of the pair the model leaves out.
  std::string reason;

  explicit operator bool() const { return dependences.has_value(); }
};

/// Polly's model of one function, built on the first query.
class PolyhedralDependences {
public:
  PolyhedralDependences(llvm::Function &function,
                        llvm::FunctionAnalysisManager &analyses);
  PolyhedralDependences(PolyhedralDependences &&);
  ~PolyhedralDependences();

  /// Why `loop` is not analysed, or none when it lies in a SCoP whose model
  /// holds unconditionally.
  std::optional<std::string> whyNotAnalyzed(const llvm::Loop *loop);

  /// The dependences between two loads or stores of the innermost `loop`,
  /// `first` before `second` within an iteration (or both the same store).
  PolyhedralAnswer query(const llvm::Loop *loop, llvm::Instruction *first,
                         llvm::Instruction *second);

private:
  struct Model;
  llvm::Function *function;
  llvm::FunctionAnalysisManager *analyses;
  std::unique_ptr<Model> model;
};

/// The function analysis that hands out a `PolyhedralDependences`.
class PolyhedralDependenceAnalysis
    : public llvm::AnalysisInfoMixin<PolyhedralDependenceAnalysis> {
public:
  using Result = PolyhedralDependences;
  Result run(llvm::Function &function, llvm::FunctionAnalysisManager &analyses);

private:
  friend llvm::AnalysisInfoMixin<PolyhedralDependenceAnalysis>;
  static llvm::AnalysisKey Key;
};

} // namespace orvane::ssp::import

#endif // SSP_IMPORT_POLYHEDRALDEPENDENCES_H
