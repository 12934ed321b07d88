//===- LLVMNaming.h - Names of LLVM values as the user knows them -*- C++ -*-=//
//
// Private to the LLVM front end: the source-level names of arrays, loops
// and blocks, from debug info where there is some, else from the IR.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_LLVMNAMING_H
#define SSP_IMPORT_LLVMNAMING_H

#include "ssp/Import/LoopModel.h"

#include "llvm/Analysis/LoopInfo.h"
#include "llvm/IR/BasicBlock.h"
#include "llvm/IR/Value.h"

#include <string>

namespace llvm {
class ScalarEvolution;
} // namespace llvm

namespace orvane::ssp::import {

/// The array an access touches: the underlying object of its pointer when
/// that is an argument, a global or an alloca; null otherwise.
const llvm::Value *getAccessedObject(const llvm::Instruction &access);

/// The name of an array object: its debug-info variable's, else its IR
/// name, else `arg<N>` for an unnamed argument and `array` for others.
std::string getArrayName(const llvm::Value &object);

/// "for_body" or "bb3" for an unnamed block.
std::string getBlockName(const llvm::BasicBlock &block);

/// The source line of a loop's header (its loop metadata's start, else its
/// header's first located instruction); 0 without debug info.
unsigned getLoopLine(const llvm::Loop &loop);

/// The identity of `loop` in `function`: the C label on it when debug info
/// names one, else `<function>:<line>`, else `fallback`; its depth, its
/// parent's name and the outer loops around it.
LoopIdentity getLoopIdentity(const llvm::Loop &loop,
                             const llvm::Function &function,
                             llvm::StringRef fallback,
                             llvm::ScalarEvolution &scalarEvolution);

/// How often the body of `loop` runs: a constant, an expression in the
/// function's arguments (by their source names), or unknown.
TripCount getTripCount(const llvm::Loop &loop,
                       llvm::ScalarEvolution &scalarEvolution);

} // namespace orvane::ssp::import

#endif // SSP_IMPORT_LLVMNAMING_H
