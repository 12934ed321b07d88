//===- LLVMDependences.h - Memory dependences of LLVM loops -----*- C++ -*-===//
//
// Private to the LLVM front end. A `MemoryDependenceSource` answers, for a
// pair of loads and stores of a loop body, which memory dependences join
// them, at what distance and on whose authority. The front end asks its
// sources in order until one knows; DependenceAnalysis, last, always
// answers (assuming where it cannot prove).
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_LLVMDEPENDENCES_H
#define SSP_IMPORT_LLVMDEPENDENCES_H

#include "ssp/Import/LoopModel.h"

#include "llvm/Analysis/LoopInfo.h"
#include "llvm/IR/Instruction.h"
#include "llvm/IR/PassManager.h"

#include <memory>
#include <vector>

namespace llvm {
class DependenceInfo;
} // namespace llvm

namespace orvane::ssp::import {

/// What the dependence queries cost, for `--import-timing`.
struct DependenceQueryCount {
  double seconds = 0;
  size_t queries = 0;
};

class MemoryDependenceSource {
public:
  virtual ~MemoryDependenceSource();

  /// The memory dependences between `first` and `second`, loads or stores
  /// of one body with at least one store, `first` not after `second` in
  /// program order (the same store twice for the order of its writes across
  /// iterations). With `loop`, distances count its iterations and
  /// dependences carried only by an outer loop are left out; without, the
  /// body runs once and only program order counts. `known` is false when
  /// this source cannot tell.
  virtual PairDependences depends(llvm::Instruction &first,
                                  llvm::Instruction &second,
                                  const llvm::Loop *loop) = 0;
};

/// The sources for one function, in the order they are asked: Polly's
/// polyhedral model when `polyhedral` is set, DependenceAnalysis last.
/// `count` collects their cost.
std::vector<std::unique_ptr<MemoryDependenceSource>>
createMemoryDependenceSources(llvm::Function &function,
                              llvm::FunctionAnalysisManager &analyses,
                              DependenceQueryCount &count, bool polyhedral);

/// DependenceAnalysis as a source; it always knows.
std::unique_ptr<MemoryDependenceSource>
createDependenceAnalysisSource(llvm::DependenceInfo &info,
                               DependenceQueryCount &count);

/// For each of `accesses`, whether it belongs to an access group that `loop`
/// declares parallel (`llvm.loop.parallel_accesses`): no dependence between
/// two such accesses is carried by that loop.
std::vector<bool>
getDeclaredParallelAccesses(const llvm::Loop &loop,
                            llvm::ArrayRef<llvm::Instruction *> accesses);

} // namespace orvane::ssp::import

#endif // SSP_IMPORT_LLVMDEPENDENCES_H
