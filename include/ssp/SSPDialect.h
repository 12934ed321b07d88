//===- SSPDialect.h - The ssp dialect ---------------------------*- C++ -*-===//

#ifndef SSP_SSPDIALECT_H
#define SSP_SSPDIALECT_H

#include "mlir/IR/Dialect.h"

#include "ssp/SSPDialect.h.inc"

#endif // SSP_SSPDIALECT_H
