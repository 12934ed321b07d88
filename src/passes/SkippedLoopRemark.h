//===- SkippedLoopRemark.h - Why a loop pass left a loop out ----*- C++ -*-===//
//
// Private to the passes that model innermost loops.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_PASSES_SKIPPEDLOOPREMARK_H
#define SSP_PASSES_SKIPPEDLOOPREMARK_H

#include "ssp/Import/LoopExtraction.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/Operation.h"

namespace orvane::ssp::sched {

/// The remark for a loop left out because `unmodelled` cannot be modelled.
inline void reportSkippedLoop(mlir::Operation *loop,
                              const import::UnmodelledOp &unmodelled) {
  mlir::InFlightDiagnostic remark =
      loop->emitRemark() << "loop skipped: '" << unmodelled.op->getName()
                         << "' " << unmodelled.reason;
  if (unmodelled.op != loop)
    remark.attachNote(unmodelled.op->getLoc()) << "the op is here";
}

} // namespace orvane::ssp::sched

#endif // SSP_PASSES_SKIPPEDLOOPREMARK_H
