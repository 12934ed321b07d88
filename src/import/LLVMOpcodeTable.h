//===- LLVMOpcodeTable.h - LLVM instructions as operator types --*- C++ -*-===//
//
// Private to the LLVM front end: which operator type each opcode (or
// intrinsic) of LLVM IR maps onto.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_LLVMOPCODETABLE_H
#define SSP_IMPORT_LLVMOPCODETABLE_H

#include "llvm/IR/Instruction.h"
#include "llvm/IR/Intrinsics.h"

namespace orvane::ssp::import {

/// How one kind of instruction becomes operations: the operator type; a
/// second, chained operation for the fused intrinsics. No type: the
/// instruction is dropped. The resources follow from the operator types
/// (`TargetModel`).
struct OpcodeMapping {
  unsigned opcode;
  llvm::Intrinsic::ID intrinsic;
  const char *type;
  const char *secondType = nullptr;
};

/// The mapping of an instruction's opcode and intrinsic (not_intrinsic for
/// other instructions), or null when the instruction is not supported.
const OpcodeMapping *lookupOpcodeMapping(unsigned opcode,
                                         llvm::Intrinsic::ID intrinsic);

/// The base of an unnamed instruction's operation name: "load", "gep",
/// "fmuladd".
llvm::StringRef getOpcodeBaseName(const llvm::Instruction &inst);

} // namespace orvane::ssp::import

#endif // SSP_IMPORT_LLVMOPCODETABLE_H
