//===- LLVMOpcodeTable.cpp - LLVM instructions as operator types ----------===//

#include "LLVMOpcodeTable.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/IntrinsicInst.h"

#include <cstring>

using namespace orvane::ssp;
using import::OpcodeMapping;

namespace {

// Maps LLVM opcodes and intrinsics to operator type names through one constant table, and names
// instructions for display. Each row is keyed by opcode and intrinsic ID together. A row without a
// type means the instruction is dropped, while a missing row means it is unsupported, so callers
// of lookupOpcodeMapping have to tell a null mapping from a null type. The lookup goes through a
// hash index built from the table on first use.
#define SSP_OP(OPCODE, TYPE)                                                   \
  {llvm::Instruction::OPCODE, llvm::Intrinsic::not_intrinsic, TYPE}
// Intrinsics all share the Call opcode and differ only in their ID. An ordinary call has the ID
// not_intrinsic, for which there is no Call row, so it counts as unsupported.
#define SSP_INTRINSIC(ID, TYPE)                                                \
  {llvm::Instruction::Call, llvm::Intrinsic::ID, TYPE}
// The row has to exist even though it has no type: without it, a debug or lifetime marker would
// make its loop unsupported instead of being skipped.
#define SSP_DROP(ID) SSP_INTRINSIC(ID, nullptr)

// Instructions and intrinsics absent from the table are not supported.
const OpcodeMapping kOpcodeTable[] = {
    // Integer arithmetic and address computation.
    SSP_OP(Add, "add"),
    SSP_OP(Sub, "add"),
    SSP_OP(GetElementPtr, "add"),
    SSP_OP(Mul, "mul"),
    SSP_OP(UDiv, "div"),
    SSP_OP(SDiv, "div"),
    SSP_OP(URem, "div"),
    SSP_OP(SRem, "div"),
    SSP_OP(And, "logic"),
    SSP_OP(Or, "logic"),
    SSP_OP(Xor, "logic"),
    SSP_OP(Shl, "shift"),
    SSP_OP(LShr, "shift"),
    SSP_OP(AShr, "shift"),
    SSP_OP(ICmp, "cmp"),
    // Floating point; conversions to and from it run on the adder's unit.
    SSP_OP(FAdd, "fadd"),
    SSP_OP(FSub, "fadd"),
    SSP_OP(FMul, "fmul"),
    SSP_OP(FDiv, "fdiv"),
    SSP_OP(FRem, "fdiv"),
    SSP_OP(FNeg, "logic"),
    SSP_OP(FCmp, "fcmp"),
    SSP_OP(FPTrunc, "fadd"),
    SSP_OP(FPExt, "fadd"),
    SSP_OP(FPToUI, "fadd"),
    SSP_OP(FPToSI, "fadd"),
    SSP_OP(UIToFP, "fadd"),
    SSP_OP(SIToFP, "fadd"),
    // Memory.
    SSP_OP(Load, "load"),
    SSP_OP(Store, "store"),
    // Multiplexers: selects, and phis that merge the sides of an if (a phi
    // with one incoming edge only renames, see `getPhiType`).
    SSP_OP(Select, "select"),
    SSP_OP(PHI, "select"),
    // Wiring.
    SSP_OP(Trunc, "cast"),
    SSP_OP(ZExt, "cast"),
    SSP_OP(SExt, "cast"),
    SSP_OP(BitCast, "cast"),
    SSP_OP(PtrToInt, "cast"),
    SSP_OP(IntToPtr, "cast"),
    SSP_OP(AddrSpaceCast, "cast"),
    SSP_OP(Freeze, "cast"),
    SSP_OP(ExtractElement, "cast"),
    SSP_OP(InsertElement, "cast"),
    SSP_OP(ShuffleVector, "cast"),
    SSP_OP(ExtractValue, "cast"),
    SSP_OP(InsertValue, "cast"),
    // Control flow is dropped.
    SSP_OP(Br, nullptr),
    SSP_OP(Switch, nullptr),
    SSP_OP(Ret, nullptr),
    SSP_OP(Unreachable, nullptr),
    // Intrinsics with a hardware counterpart.
    SSP_INTRINSIC(smax, "cmp"),
    SSP_INTRINSIC(smin, "cmp"),
    SSP_INTRINSIC(umax, "cmp"),
    SSP_INTRINSIC(umin, "cmp"),
    SSP_INTRINSIC(abs, "add"),
    SSP_INTRINSIC(sadd_sat, "add"),
    SSP_INTRINSIC(uadd_sat, "add"),
    SSP_INTRINSIC(ssub_sat, "add"),
    SSP_INTRINSIC(usub_sat, "add"),
    SSP_INTRINSIC(sadd_with_overflow, "add"),
    SSP_INTRINSIC(uadd_with_overflow, "add"),
    SSP_INTRINSIC(ssub_with_overflow, "add"),
    SSP_INTRINSIC(usub_with_overflow, "add"),
    SSP_INTRINSIC(smul_with_overflow, "mul"),
    SSP_INTRINSIC(umul_with_overflow, "mul"),
    SSP_INTRINSIC(ctpop, "logic"),
    SSP_INTRINSIC(ctlz, "logic"),
    SSP_INTRINSIC(cttz, "logic"),
    SSP_INTRINSIC(fabs, "logic"),
    SSP_INTRINSIC(copysign, "logic"),
    SSP_INTRINSIC(fshl, "shift"),
    SSP_INTRINSIC(fshr, "shift"),
    SSP_INTRINSIC(bswap, "cast"),
    SSP_INTRINSIC(bitreverse, "cast"),
    SSP_INTRINSIC(expect, "phi"),
    SSP_INTRINSIC(minnum, "fcmp"),
    SSP_INTRINSIC(maxnum, "fcmp"),
    SSP_INTRINSIC(minimum, "fcmp"),
    SSP_INTRINSIC(maximum, "fcmp"),
    SSP_INTRINSIC(sqrt, "fdiv"),
    {llvm::Instruction::Call, llvm::Intrinsic::fmuladd, "fmul", "fadd"},
    {llvm::Instruction::Call, llvm::Intrinsic::fma, "fmul", "fadd"},
    // Intrinsics without one.
    SSP_DROP(dbg_declare),
    SSP_DROP(dbg_value),
    SSP_DROP(dbg_label),
    SSP_DROP(lifetime_start),
    SSP_DROP(lifetime_end),
    SSP_DROP(assume),
    SSP_DROP(experimental_noalias_scope_decl),
    SSP_DROP(pseudoprobe),
    SSP_DROP(donothing),
    SSP_DROP(sideeffect),
    SSP_DROP(invariant_start),
    SSP_DROP(invariant_end),
};

#undef SSP_OP
#undef SSP_INTRINSIC
#undef SSP_DROP

} // namespace

// Both parts of the key matter: for instructions other than calls, pass not_intrinsic, or the row
// will not be found.
const OpcodeMapping *
import::lookupOpcodeMapping(unsigned opcode, llvm::Intrinsic::ID intrinsic) {
  // Initialised once, on the first call, which C++ guarantees even with several threads;
  // afterwards it is only read. The stored pointers stay valid because the table is a constant
  // with static lifetime.
  static const llvm::DenseMap<std::pair<unsigned, unsigned>,
                              const OpcodeMapping *>
      index = [] {
        llvm::DenseMap<std::pair<unsigned, unsigned>, const OpcodeMapping *>
            map;
        // Keys have to be unique: a second row with the same opcode and intrinsic would silently
        // replace the first in the index.
        for (const OpcodeMapping &mapping : kOpcodeTable)
          map[{mapping.opcode, unsigned(mapping.intrinsic)}] = &mapping;
        return map;
      }();
  // lookup gives null for an absent key and, unlike the subscript operator, inserts nothing, so it
  // works on the const map.
  return index.lookup({opcode, unsigned(intrinsic)});
}

// The result points to static strings, so it can outlive the instruction.
llvm::StringRef import::getOpcodeBaseName(const llvm::Instruction &inst) {
  // The base name leaves out type suffixes, so smax on any integer width gives "smax". Dots within
  // the name remain: sadd_sat gives "sadd.sat".
  if (auto *call = llvm::dyn_cast<llvm::IntrinsicInst>(&inst))
    return llvm::Intrinsic::getBaseName(call->getIntrinsicID())
        .drop_front(strlen("llvm."));
  // LLVM's own name for this opcode is the longer "getelementptr".
  if (llvm::isa<llvm::GetElementPtrInst>(inst))
    return "gep";
  return inst.getOpcodeName();
}
