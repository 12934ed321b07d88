//===- Passes.h - Scheduling passes -----------------------------*- C++ -*-===//

#ifndef SSP_SCHEDULING_PASSES_H
#define SSP_SCHEDULING_PASSES_H

#include "ssp/SSPOps.h"

#include "mlir/Pass/Pass.h"

namespace orvane::ssp {

#define GEN_PASS_DECL
#include "ssp/Scheduling/Passes.h.inc"

#define GEN_PASS_REGISTRATION
#include "ssp/Scheduling/Passes.h.inc"

} // namespace orvane::ssp

#endif // SSP_SCHEDULING_PASSES_H
