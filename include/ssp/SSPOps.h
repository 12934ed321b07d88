//===- SSPOps.h - Problem-instance operations -------------------*- C++ -*-===//

#ifndef SSP_SSPOPS_H
#define SSP_SSPOPS_H

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/RegionKindInterface.h"
#include "mlir/IR/SymbolTable.h"

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"

#define GET_OP_CLASSES
#include "ssp/SSPOps.h.inc"

#endif // SSP_SSPOPS_H
