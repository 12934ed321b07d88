//===- ImportLLVM.cpp - Problem instances from the loops of LLVM IR -------===//
//
// `--import-llvm-loops` reads LLVM IR (text or bitcode) and makes one
// `ModuloProblem` instance per innermost loop, named `@<function>_<header>`;
// `--import-llvm-functions` makes one acyclic `Problem` per function body.
// The facts about the program come from LLVM's analyses (LoopInfo,
// ScalarEvolution, the default alias-analysis pipeline, DependenceAnalysis),
// run through the new pass manager.
//
// What becomes an operation:
//  * One operation per instruction of the body, linked to the operator type
//    that `kOpcodeTable` gives for its opcode (or intrinsic). Calls of
//    llvm.fmuladd and llvm.fma are the one exception: two chained
//    operations, a multiply `<name>_mul` and an add.
//  * Branches and switches are dropped: a pipelined loop has no control
//    flow. The induction-variable update and the exit compare are kept,
//    they are an adder and a comparator in hardware. Debug, lifetime and
//    assume intrinsics, and the fixed stack slots of a function's entry
//    block (static allocas: local memories), are dropped too.
//  * The phis of the loop header are not operations: they only rename the
//    value of the previous iteration. A use of one is a dependence on the
//    value it receives over the back edge, one iteration back, and through
//    a chain of header phis one more iteration back per phi.
//  * A loop body of several blocks (an if inside the loop) is if-converted:
//    every instruction of every block, in reverse post-order of the body,
//    and a phi that merges the two sides becomes a `@select`. Control
//    dependences are not modeled: stores on one side are taken as
//    predicated.
//
// Dependences:
//  * Def-use inside an iteration: SSA operands. Values defined outside the
//    body (arguments, constants, invariants) are not dependences.
//  * Through header phis: auxiliary dependences with `dist` (see above).
//  * Memory: for each pair of a load or store with a store, in program
//    order, DependenceAnalysis decides. Independence: no dependence. A
//    distance it proves: that distance, from the access that runs first.
//    A direction without a distance, or no answer (for example for pointers
//    that may alias): the conservative pair, distance 0 in program order
//    and distance 1 back from the later access to the earlier one.
//    Dependences carried only by an outer loop are left out: an instance
//    models one run of the innermost loop.
//  * A memory dependence that was assumed rather than proven (the arrays may
//    alias, the accesses could not be analyzed, the distance is unknown) is
//    recorded on the operation it leads to, in the discardable attribute
//    `ssp.assumed` that maps the source's name to the reason (Explain.h);
//    `--import-remarks` reports each at its source location.
//    `--assume-distinct-arguments` marks the pointer arguments noalias
//    before the analyses run, so that they take them as distinct arrays.
//
// Locations: with debug info, each operation is at the C source location of
// its instruction and each instance at its loop's (or function's); without,
// at the instruction's or block's place in the `.ll` text.
//
// A loop (or function) that calls an unknown function, or holds an
// instruction the table does not know, or has irreducible control flow, is
// skipped with a remark that says why. An import that yields no instance
// warns, saying how many were skipped.
//
//===----------------------------------------------------------------------===//

#include "ssp/Import/TargetLibrary.h"
#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Translate/Translations.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/Tools/mlir-translate/Translation.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/PostOrderIterator.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Analysis/AliasAnalysis.h"
#include "llvm/Analysis/CycleAnalysis.h"
#include "llvm/Analysis/DependenceAnalysis.h"
#include "llvm/Analysis/LoopInfo.h"
#include "llvm/Analysis/LoopIterator.h"
#include "llvm/Analysis/PostDominators.h"
#include "llvm/Analysis/ScalarEvolution.h"
#include "llvm/Analysis/ScalarEvolutionExpressions.h"
#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/DebugInfo.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/IntrinsicInst.h"
#include "llvm/IR/LLVMContext.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/Verifier.h"
#include "llvm/IRReader/IRReader.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/SourceMgr.h"

#include <chrono>

using namespace mlir;
using namespace orvane::ssp;

namespace {

//===----------------------------------------------------------------------===//
// The opcode table
//===----------------------------------------------------------------------===//

/// How one kind of instruction becomes operations: the operator type and
/// the resource type it uses; a second, chained operation for the fused
/// intrinsics. No type: the instruction is dropped.
struct OpcodeMapping {
  unsigned opcode;
  llvm::Intrinsic::ID intrinsic;
  const char *type;
  const char *resource;
  const char *secondType = nullptr;
  const char *secondResource = nullptr;
};

#define SSP_OP(OPCODE, TYPE, RESOURCE)                                         \
  { llvm::Instruction::OPCODE, llvm::Intrinsic::not_intrinsic, TYPE, RESOURCE }
#define SSP_INTRINSIC(ID, TYPE, RESOURCE)                                      \
  { llvm::Instruction::Call, llvm::Intrinsic::ID, TYPE, RESOURCE }
#define SSP_DROP(ID) SSP_INTRINSIC(ID, nullptr, nullptr)

// Instructions and intrinsics absent from the table are not supported.
const OpcodeMapping kOpcodeTable[] = {
    // Integer arithmetic and address computation.
    SSP_OP(Add, "add", nullptr),
    SSP_OP(Sub, "add", nullptr),
    SSP_OP(GetElementPtr, "add", nullptr),
    SSP_OP(Mul, "mul", "dsp"),
    SSP_OP(UDiv, "div", nullptr),
    SSP_OP(SDiv, "div", nullptr),
    SSP_OP(URem, "div", nullptr),
    SSP_OP(SRem, "div", nullptr),
    SSP_OP(And, "logic", nullptr),
    SSP_OP(Or, "logic", nullptr),
    SSP_OP(Xor, "logic", nullptr),
    SSP_OP(Shl, "shift", nullptr),
    SSP_OP(LShr, "shift", nullptr),
    SSP_OP(AShr, "shift", nullptr),
    SSP_OP(ICmp, "cmp", nullptr),
    // Floating point; conversions to and from it run on the adder's unit.
    SSP_OP(FAdd, "fadd", nullptr),
    SSP_OP(FSub, "fadd", nullptr),
    SSP_OP(FMul, "fmul", "dsp"),
    SSP_OP(FDiv, "fdiv", nullptr),
    SSP_OP(FRem, "fdiv", nullptr),
    SSP_OP(FNeg, "logic", nullptr),
    SSP_OP(FCmp, "fcmp", nullptr),
    SSP_OP(FPTrunc, "fadd", nullptr),
    SSP_OP(FPExt, "fadd", nullptr),
    SSP_OP(FPToUI, "fadd", nullptr),
    SSP_OP(FPToSI, "fadd", nullptr),
    SSP_OP(UIToFP, "fadd", nullptr),
    SSP_OP(SIToFP, "fadd", nullptr),
    // Memory.
    SSP_OP(Load, "load", "mem_port"),
    SSP_OP(Store, "store", "mem_port"),
    // Multiplexers: selects, and phis that merge the sides of an if (a phi
    // with one incoming edge only renames, see `getPhiType`).
    SSP_OP(Select, "select", nullptr),
    SSP_OP(PHI, "select", nullptr),
    // Wiring.
    SSP_OP(Trunc, "cast", nullptr),
    SSP_OP(ZExt, "cast", nullptr),
    SSP_OP(SExt, "cast", nullptr),
    SSP_OP(BitCast, "cast", nullptr),
    SSP_OP(PtrToInt, "cast", nullptr),
    SSP_OP(IntToPtr, "cast", nullptr),
    SSP_OP(AddrSpaceCast, "cast", nullptr),
    SSP_OP(Freeze, "cast", nullptr),
    SSP_OP(ExtractElement, "cast", nullptr),
    SSP_OP(InsertElement, "cast", nullptr),
    SSP_OP(ShuffleVector, "cast", nullptr),
    SSP_OP(ExtractValue, "cast", nullptr),
    SSP_OP(InsertValue, "cast", nullptr),
    // Control flow is dropped.
    SSP_OP(Br, nullptr, nullptr),
    SSP_OP(Switch, nullptr, nullptr),
    SSP_OP(Ret, nullptr, nullptr),
    SSP_OP(Unreachable, nullptr, nullptr),
    // Intrinsics with a hardware counterpart.
    SSP_INTRINSIC(smax, "cmp", nullptr),
    SSP_INTRINSIC(smin, "cmp", nullptr),
    SSP_INTRINSIC(umax, "cmp", nullptr),
    SSP_INTRINSIC(umin, "cmp", nullptr),
    SSP_INTRINSIC(abs, "add", nullptr),
    SSP_INTRINSIC(sadd_sat, "add", nullptr),
    SSP_INTRINSIC(uadd_sat, "add", nullptr),
    SSP_INTRINSIC(ssub_sat, "add", nullptr),
    SSP_INTRINSIC(usub_sat, "add", nullptr),
    SSP_INTRINSIC(sadd_with_overflow, "add", nullptr),
    SSP_INTRINSIC(uadd_with_overflow, "add", nullptr),
    SSP_INTRINSIC(ssub_with_overflow, "add", nullptr),
    SSP_INTRINSIC(usub_with_overflow, "add", nullptr),
    SSP_INTRINSIC(smul_with_overflow, "mul", "dsp"),
    SSP_INTRINSIC(umul_with_overflow, "mul", "dsp"),
    SSP_INTRINSIC(ctpop, "logic", nullptr),
    SSP_INTRINSIC(ctlz, "logic", nullptr),
    SSP_INTRINSIC(cttz, "logic", nullptr),
    SSP_INTRINSIC(fabs, "logic", nullptr),
    SSP_INTRINSIC(copysign, "logic", nullptr),
    SSP_INTRINSIC(fshl, "shift", nullptr),
    SSP_INTRINSIC(fshr, "shift", nullptr),
    SSP_INTRINSIC(bswap, "cast", nullptr),
    SSP_INTRINSIC(bitreverse, "cast", nullptr),
    SSP_INTRINSIC(expect, "phi", nullptr),
    SSP_INTRINSIC(minnum, "fcmp", nullptr),
    SSP_INTRINSIC(maxnum, "fcmp", nullptr),
    SSP_INTRINSIC(minimum, "fcmp", nullptr),
    SSP_INTRINSIC(maximum, "fcmp", nullptr),
    SSP_INTRINSIC(sqrt, "fdiv", nullptr),
    {llvm::Instruction::Call, llvm::Intrinsic::fmuladd, "fmul", "dsp", "fadd",
     nullptr},
    {llvm::Instruction::Call, llvm::Intrinsic::fma, "fmul", "dsp", "fadd",
     nullptr},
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

const OpcodeMapping *lookupMapping(unsigned opcode,
                                   llvm::Intrinsic::ID intrinsic) {
  static const llvm::DenseMap<std::pair<unsigned, unsigned>,
                              const OpcodeMapping *>
      index = [] {
        llvm::DenseMap<std::pair<unsigned, unsigned>, const OpcodeMapping *>
            map;
        for (const OpcodeMapping &mapping : kOpcodeTable)
          map[{mapping.opcode, unsigned(mapping.intrinsic)}] = &mapping;
        return map;
      }();
  return index.lookup({opcode, unsigned(intrinsic)});
}

//===----------------------------------------------------------------------===//
// Options and timing
//===----------------------------------------------------------------------===//

struct ImportOptions {
  llvm::cl::opt<std::string> target{
      "target",
      llvm::cl::desc("Target library for the LLVM importers (an MLIR file "
                     "with one ssp.library and one ssp.resource; default: "
                     "the built-in one)"),
      llvm::cl::value_desc("file"), llvm::cl::init(""),
      llvm::cl::cat(getTranslateOptionCategory())};
  llvm::cl::opt<bool> remarks{
      "import-remarks",
      llvm::cl::desc("Report each memory dependence the LLVM importers "
                     "assume rather than prove, as a remark at its source "
                     "location"),
      llvm::cl::init(false), llvm::cl::cat(getTranslateOptionCategory())};
  llvm::cl::opt<bool> distinctArguments{
      "assume-distinct-arguments",
      llvm::cl::desc("Take the pointer arguments of each function as "
                     "distinct arrays that do not overlap (noalias), as for "
                     "a synthesised top function"),
      llvm::cl::init(false), llvm::cl::cat(getTranslateOptionCategory())};
  llvm::cl::opt<bool> timing{
      "import-timing",
      llvm::cl::desc("Print the time the LLVM importers spend parsing, in "
                     "LLVM's analyses and building instances, to stderr"),
      llvm::cl::init(false), llvm::cl::cat(getTranslateOptionCategory())};
};

ImportOptions &getImportOptions() {
  static ImportOptions options;
  return options;
}

using Clock = std::chrono::steady_clock;

struct ImportTiming {
  double parse = 0, verify = 0, analyses = 0, build = 0;
  size_t dependenceQueries = 0, instances = 0, operations = 0, dependences = 0,
         instructions = 0;

  static double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  void print(llvm::raw_ostream &os) const {
    os << "===-- ssp-translate import timing --===\n";
    os << llvm::format("  parse     %10.6f s\n", parse);
    os << llvm::format("  verify    %10.6f s\n", verify);
    os << llvm::format("  analyses  %10.6f s  (LoopInfo, ScalarEvolution, "
                       "alias analysis, DependenceAnalysis: %zu queries)\n",
                       analyses, dependenceQueries);
    os << llvm::format("  build     %10.6f s  (%zu instructions -> %zu "
                       "instances, %zu operations, %zu dependences)\n",
                       build, instructions, instances, operations, dependences);
  }
};

//===----------------------------------------------------------------------===//
// One region: a loop body or a function body
//===----------------------------------------------------------------------===//

/// An operation to be built, with its incoming dependences.
struct PendingOp {
  const llvm::Instruction *inst;
  llvm::StringRef type;
  llvm::StringRef resource;
  std::string name;
  bool hasResult;
  /// Def-use dependences within an iteration, by op index.
  llvm::SmallVector<unsigned, 4> operands;
  /// Auxiliary dependences: source op index, distance and, for a memory
  /// dependence that was assumed rather than proven, why.
  struct Aux {
    unsigned first;
    unsigned second;
    const char *assumed = nullptr;
  };
  llvm::SmallVector<Aux, 2> aux;
};

/// Why a memory dependence was assumed.
constexpr const char *kMayAlias = "the arrays may alias";
constexpr const char *kNotAnalyzed = "the accesses could not be analyzed";
constexpr const char *kUnknownDistance = "the distance is unknown";

/// Long distances make no difference to any schedule but could overflow a
/// scheduler's arithmetic; a shorter distance is the stronger constraint.
constexpr int64_t kMaxDistance = 1 << 20;

std::string sanitize(llvm::StringRef name) {
  std::string result;
  result.reserve(name.size());
  for (char c : name)
    result.push_back(llvm::isAlnum(c) || c == '_' ? c : '_');
  if (result.empty() || llvm::isDigit(result.front()))
    result.insert(result.begin(), '_');
  return result;
}

/// Hands out names unique within one scope: the base itself while free,
/// then `<base>_1`, `<base>_2`, ...; unnamed values count from 0.
class NameTable {
public:
  std::string unique(llvm::StringRef base, bool numbered) {
    unsigned &counter = counters[base];
    std::string name;
    if (!numbered && !used.contains(base)) {
      name = base.str();
    } else {
      do
        name = (base + (numbered ? "" : "_") + llvm::Twine(counter++)).str();
      while (used.contains(name));
    }
    used.insert(name);
    return name;
  }

private:
  llvm::StringSet<> used;
  llvm::StringMap<unsigned> counters;
};

/// The imported body of one loop or function, before it becomes MLIR.
class RegionImporter {
public:
  RegionImporter(llvm::Loop *loop, llvm::DependenceInfo &dependences,
                 const llvm::PostDominatorTree &postDominators,
                 ImportTiming &timing)
      : loop(loop), dependences(dependences), postDominators(postDominators),
        timing(timing) {}

  /// Collects the operations and dependences of `blocks`, which are in
  /// reverse post-order. A message that says why when the region cannot be
  /// imported.
  std::optional<std::string> run(llvm::ArrayRef<llvm::BasicBlock *> blocks);

  std::vector<PendingOp> ops;
  /// The instruction that made `run` give up, if one did.
  const llvm::Instruction *culprit = nullptr;

private:
  std::optional<std::string> addOperations(const llvm::Instruction &inst);
  void addOperandDependences(unsigned op);
  void addValueDependences(const llvm::Value *value, unsigned target);
  void addDependence(unsigned source, unsigned target, unsigned distance);
  void addMemoryDependences();
  void computeControlConditions(llvm::ArrayRef<llvm::BasicBlock *> blocks);
  bool isHeaderPhi(const llvm::Value *value) const {
    auto *phi = llvm::dyn_cast<llvm::PHINode>(value);
    return loop && phi && phi->getParent() == loop->getHeader();
  }

  llvm::Loop *loop;
  llvm::DependenceInfo &dependences;
  const llvm::PostDominatorTree &postDominators;
  ImportTiming &timing;
  NameTable names;
  /// The branch conditions each block is control dependent on, within the
  /// body: after if-conversion, the predicates of its stores.
  llvm::DenseMap<const llvm::BasicBlock *,
                 llvm::SmallVector<const llvm::Value *, 2>>
      controlConditions;
  /// The op that defines each instruction's value.
  llvm::DenseMap<const llvm::Value *, unsigned> valueOps;
  /// Position of each block in the body order.
  llvm::DenseMap<const llvm::BasicBlock *, unsigned> blockIndex;
  /// Loads and stores with their ops, in program order.
  std::vector<std::pair<llvm::Instruction *, unsigned>> memoryOps;
  /// Set when a value is used before the op that defines it.
  bool outOfOrder = false;
};

llvm::StringRef getOpcodeBaseName(const llvm::Instruction &inst) {
  if (auto *call = llvm::dyn_cast<llvm::IntrinsicInst>(&inst))
    return llvm::Intrinsic::getBaseName(call->getIntrinsicID())
        .drop_front(strlen("llvm."));
  if (llvm::isa<llvm::GetElementPtrInst>(inst))
    return "gep";
  return inst.getOpcodeName();
}

std::optional<std::string>
RegionImporter::run(llvm::ArrayRef<llvm::BasicBlock *> blocks) {
  for (auto [index, block] : llvm::enumerate(blocks))
    blockIndex[block] = index;

  // A loop body without inner loops is acyclic but for its back edges to
  // the header, unless its control flow is irreducible.
  if (loop) {
    for (llvm::BasicBlock *block : blocks)
      for (llvm::BasicBlock *successor : llvm::successors(block))
        if (successor != loop->getHeader() && loop->contains(successor) &&
            blockIndex.lookup(successor) <= blockIndex.lookup(block))
          return std::string("has irreducible control flow");
  }

  // All operations first: a header phi brings in values of the body that
  // stand after their users.
  for (llvm::BasicBlock *block : blocks) {
    for (const llvm::Instruction &inst : *block) {
      if (isHeaderPhi(&inst))
        continue;
      ++timing.instructions;
      if (std::optional<std::string> reason = addOperations(inst)) {
        culprit = &inst;
        return reason;
      }
    }
  }
  computeControlConditions(blocks);
  for (unsigned op = 0, e = ops.size(); op < e; ++op)
    addOperandDependences(op);
  addMemoryDependences();
  if (outOfOrder)
    return std::string("uses a value before it is defined in the body order");
  return std::nullopt;
}

std::optional<std::string>
RegionImporter::addOperations(const llvm::Instruction &inst) {
  llvm::Intrinsic::ID intrinsic = llvm::Intrinsic::not_intrinsic;
  if (auto *call = llvm::dyn_cast<llvm::CallBase>(&inst)) {
    if (call->isInlineAsm())
      return std::string("calls inline assembly");
    const llvm::Function *callee = call->getCalledFunction();
    if (!callee)
      return std::string("calls a function through a pointer");
    if (!callee->isIntrinsic())
      return ("calls function '" + callee->getName() + "'").str();
    intrinsic = callee->getIntrinsicID();
  }
  // A fixed stack slot is a local memory, not an operation.
  if (auto *alloca = llvm::dyn_cast<llvm::AllocaInst>(&inst))
    if (alloca->isStaticAlloca())
      return std::nullopt;
  const OpcodeMapping *mapping = lookupMapping(inst.getOpcode(), intrinsic);
  if (!mapping) {
    if (intrinsic != llvm::Intrinsic::not_intrinsic)
      return ("calls intrinsic '" +
              llvm::cast<llvm::CallBase>(inst).getCalledFunction()->getName() +
              "'")
          .str();
    return (llvm::Twine("has an unsupported '") + inst.getOpcodeName() +
            "' instruction")
        .str();
  }
  if (!mapping->type)
    return std::nullopt;

  llvm::StringRef type = mapping->type;
  if (auto *phi = llvm::dyn_cast<llvm::PHINode>(&inst))
    if (phi->getNumIncomingValues() < 2)
      type = "phi";

  bool named = inst.hasName();
  std::string base =
      named ? sanitize(inst.getName()) : getOpcodeBaseName(inst).str();
  bool hasResult = !inst.getType()->isVoidTy();
  std::string name = names.unique(base, !named);
  if (mapping->secondType) {
    // A fused multiply-add: a multiply, then an add of the product.
    ops.push_back({&inst,
                   mapping->type,
                   mapping->resource ? mapping->resource : "",
                   names.unique(name + "_mul", false),
                   true,
                   {},
                   {}});
    type = mapping->secondType;
    mapping = nullptr;
  }
  unsigned index = ops.size();
  const char *resource = mapping ? mapping->resource : nullptr;
  ops.push_back({&inst,
                 type,
                 resource ? resource : "",
                 std::move(name),
                 hasResult,
                 {},
                 {}});
  valueOps[&inst] = index;
  if (llvm::isa<llvm::LoadInst, llvm::StoreInst>(inst))
    memoryOps.push_back({const_cast<llvm::Instruction *>(&inst), index});
  return std::nullopt;
}

void RegionImporter::addOperandDependences(unsigned op) {
  const llvm::Instruction &inst = *ops[op].inst;
  if (auto *call = llvm::dyn_cast<llvm::CallBase>(&inst)) {
    bool fused = op + 1 < ops.size() && ops[op + 1].inst == &inst;
    bool fusedAdd = op > 0 && ops[op - 1].inst == &inst;
    if (fused) {
      addValueDependences(call->getArgOperand(0), op);
      addValueDependences(call->getArgOperand(1), op);
    } else if (fusedAdd) {
      addDependence(op - 1, op, 0);
      addValueDependences(call->getArgOperand(2), op);
    } else {
      for (const llvm::Value *arg : call->args())
        addValueDependences(arg, op);
    }
    return;
  }
  if (auto *phi = llvm::dyn_cast<llvm::PHINode>(&inst)) {
    // Only values that reach the phi over a forward edge; over a back edge
    // (in a function body) the value is from an earlier iteration, which an
    // acyclic problem does not model.
    unsigned here = blockIndex.lookup(inst.getParent());
    for (unsigned i = 0, e = phi->getNumIncomingValues(); i < e; ++i) {
      auto it = blockIndex.find(phi->getIncomingBlock(i));
      if (it == blockIndex.end() || it->second >= here)
        continue;
      addValueDependences(phi->getIncomingValue(i), op);
      // The multiplexer selects by the branches that lead to the incoming
      // edge and not to the phi's own block.
      const llvm::BasicBlock *incoming = phi->getIncomingBlock(i);
      if (auto *branch =
              llvm::dyn_cast<llvm::BranchInst>(incoming->getTerminator()))
        if (branch->isConditional())
          addValueDependences(branch->getCondition(), op);
      if (auto *branch =
              llvm::dyn_cast<llvm::SwitchInst>(incoming->getTerminator()))
        addValueDependences(branch->getCondition(), op);
      const auto &own = controlConditions.lookup(inst.getParent());
      for (const llvm::Value *condition : controlConditions.lookup(incoming))
        if (!llvm::is_contained(own, condition))
          addValueDependences(condition, op);
    }
    return;
  }
  for (const llvm::Value *operand : inst.operands())
    addValueDependences(operand, op);
  // A store on one side of an if is enabled by the branch conditions.
  if (llvm::isa<llvm::StoreInst>(inst))
    for (const llvm::Value *condition :
         controlConditions.lookup(inst.getParent()))
      addValueDependences(condition, op);
}

void RegionImporter::computeControlConditions(
    llvm::ArrayRef<llvm::BasicBlock *> blocks) {
  if (blocks.size() < 2)
    return;
  // B depends on the branch of A when B post-dominates a successor of A
  // but not A itself. Only forward edges of the body count: the back edge
  // and the exits are the loop's own control, which a pipeline drops.
  for (llvm::BasicBlock *branchBlock : blocks) {
    const llvm::Instruction *terminator = branchBlock->getTerminator();
    const llvm::Value *condition = nullptr;
    if (auto *branch = llvm::dyn_cast<llvm::BranchInst>(terminator)) {
      if (branch->isConditional())
        condition = branch->getCondition();
    } else if (auto *branch = llvm::dyn_cast<llvm::SwitchInst>(terminator)) {
      condition = branch->getCondition();
    }
    if (!condition || !llvm::isa<llvm::Instruction>(condition))
      continue;
    unsigned from = blockIndex.lookup(branchBlock);
    for (llvm::BasicBlock *successor : llvm::successors(branchBlock)) {
      auto it = blockIndex.find(successor);
      if (it == blockIndex.end() || it->second <= from)
        continue;
      for (llvm::BasicBlock *block : blocks.drop_front(it->second)) {
        if (!postDominators.dominates(block, successor) ||
            postDominators.dominates(block, branchBlock))
          continue;
        auto &conditions = controlConditions[block];
        if (!llvm::is_contained(conditions, condition))
          conditions.push_back(condition);
      }
    }
  }
}

void RegionImporter::addValueDependences(const llvm::Value *value,
                                         unsigned target) {
  if (!llvm::isa<llvm::Instruction>(value))
    return;
  if (!isHeaderPhi(value)) {
    auto it = valueOps.find(value);
    if (it != valueOps.end())
      addDependence(it->second, target, 0);
    return;
  }
  // Breadth first through chains of header phis, so that each phi is seen
  // first at its shortest distance, the one that constrains most.
  llvm::SmallVector<std::pair<const llvm::PHINode *, unsigned>, 4> worklist;
  llvm::SmallPtrSet<const llvm::PHINode *, 4> seen;
  worklist.push_back({llvm::cast<llvm::PHINode>(value), 1});
  seen.insert(llvm::cast<llvm::PHINode>(value));
  for (size_t next = 0; next < worklist.size(); ++next) {
    auto [phi, distance] = worklist[next];
    for (unsigned i = 0, e = phi->getNumIncomingValues(); i < e; ++i) {
      if (!loop->contains(phi->getIncomingBlock(i)))
        continue;
      const llvm::Value *incoming = phi->getIncomingValue(i);
      if (isHeaderPhi(incoming)) {
        auto *inner = llvm::cast<llvm::PHINode>(incoming);
        if (seen.insert(inner).second)
          worklist.push_back({inner, distance + 1});
        continue;
      }
      auto it = valueOps.find(incoming);
      if (it != valueOps.end())
        addDependence(it->second, target, distance);
    }
  }
}

void RegionImporter::addDependence(unsigned source, unsigned target,
                                   unsigned distance) {
  PendingOp &op = ops[target];
  if (distance == 0) {
    if (source >= target) {
      outOfOrder = true;
      return;
    }
    if (!llvm::is_contained(op.operands, source))
      op.operands.push_back(source);
    // An SSA operand makes an auxiliary dependence on the same source
    // redundant: a shorter distance is the stronger constraint.
    llvm::erase_if(op.aux, [&](auto &dep) { return dep.first == source; });
    return;
  }
  if (llvm::is_contained(op.operands, source))
    return;
  for (auto &dep : op.aux) {
    if (dep.first == source) {
      dep.second = std::min(dep.second, distance);
      return;
    }
  }
  op.aux.push_back({source, distance});
}

/// Asks DependenceAnalysis about each pair of accesses, the earlier one
/// first, with at least one store among them (a store also with itself,
/// for the order of its writes across iterations).
void RegionImporter::addMemoryDependences() {
  unsigned depth = loop ? loop->getLoopDepth() : 0;
  // `assumed` says why, for a dependence that was not proven. Of two on one
  // pair the shorter distance binds, and the pair is proven when either
  // proves that distance.
  auto addOrdered = [&](unsigned from, unsigned to, unsigned distance,
                        const char *assumed = nullptr) {
    // Memory dependences carry no value: auxiliary, also at distance 0.
    PendingOp &op = ops[to];
    if (distance == 0 && llvm::is_contained(op.operands, from))
      return;
    for (auto &dep : op.aux) {
      if (dep.first != from)
        continue;
      if (distance < dep.second) {
        dep.second = distance;
        dep.assumed = assumed;
      } else if (distance == dep.second && !assumed) {
        dep.assumed = nullptr;
      }
      return;
    }
    op.aux.push_back({from, distance, assumed});
  };

  for (size_t i = 0, e = memoryOps.size(); i < e; ++i) {
    auto [first, firstOp] = memoryOps[i];
    bool firstWrites = llvm::isa<llvm::StoreInst>(first);
    for (size_t j = firstWrites ? i : i + 1; j < e; ++j) {
      auto [second, secondOp] = memoryOps[j];
      if (!firstWrites && !llvm::isa<llvm::StoreInst>(second))
        continue;
      bool same = i == j;

      Clock::time_point start = Clock::now();
      std::unique_ptr<llvm::Dependence> dependence =
          dependences.depends(first, second);
      timing.analyses += ImportTiming::since(start);
      ++timing.dependenceQueries;
      if (!dependence)
        continue;

      // A confused answer: alias analysis could not tell the arrays apart,
      // or the accesses are beyond the analysis.
      const char *confused = nullptr;
      if (dependence->isConfused())
        confused = llvm::getUnderlyingObject(
                       llvm::getLoadStorePointerOperand(first)) ==
                           llvm::getUnderlyingObject(
                               llvm::getLoadStorePointerOperand(second))
                       ? kNotAnalyzed
                       : kMayAlias;

      if (!loop) {
        // One pass through the body: program order is all there is.
        if (!same)
          addOrdered(firstOp, secondOp, 0, confused);
        continue;
      }

      unsigned direction = llvm::Dependence::DVEntry::ALL;
      const llvm::SCEV *distance = nullptr;
      if (!dependence->isConfused() && dependence->getLevels() >= depth) {
        // Carried only by an outer loop: between runs of this one.
        bool outerOnly = false;
        for (unsigned level = 1; level < depth; ++level)
          if (!(dependence->getDirection(level) &
                llvm::Dependence::DVEntry::EQ))
            outerOnly = true;
        if (outerOnly)
          continue;
        direction = dependence->getDirection(depth);
        distance = dependence->getDistance(depth);
      }

      if (auto *constant =
              llvm::dyn_cast_or_null<llvm::SCEVConstant>(distance)) {
        const llvm::APInt &exact = constant->getAPInt();
        int64_t value =
            exact.getSignificantBits() <= 64
                ? exact.getSExtValue()
                : (exact.isNegative() ? -kMaxDistance : kMaxDistance);
        value = std::clamp<int64_t>(value, -kMaxDistance, kMaxDistance);
        if (value > 0)
          addOrdered(firstOp, secondOp, value);
        else if (value < 0)
          addOrdered(secondOp, firstOp, -value);
        else if (!same)
          addOrdered(firstOp, secondOp, 0);
        continue;
      }
      // A direction without a distance: the shortest distance each
      // direction allows.
      const char *assumed = confused ? confused : kUnknownDistance;
      if (direction & llvm::Dependence::DVEntry::EQ && !same)
        addOrdered(firstOp, secondOp, 0, assumed);
      if (direction & llvm::Dependence::DVEntry::LT)
        addOrdered(firstOp, secondOp, 1, assumed);
      if (direction & llvm::Dependence::DVEntry::GT)
        addOrdered(secondOp, firstOp, 1, assumed);
    }
  }
}

//===----------------------------------------------------------------------===//
// The translation
//===----------------------------------------------------------------------===//

/// What the instances are built from: the target's libraries and the names
/// they define.
struct Target {
  OwningOpRef<ModuleOp> module;
  OperatorLibraryOp operators;
  ResourceLibraryOp resources;
  llvm::StringSet<> operatorNames, resourceNames;
};

class Importer {
public:
  Importer(MLIRContext *context, llvm::StringRef bufferName, bool loops)
      : context(context), bufferName(bufferName), loops(loops),
        builder(context) {}

  OwningOpRef<Operation *> run(llvm::MemoryBufferRef buffer);

private:
  bool loadTarget();
  /// The source location of a function, loop or instruction from its debug
  /// info, else where it stands in the input text, else the input file.
  Location getLocation(std::optional<llvm::FileLocRange> range,
                       const llvm::DebugLoc &debugLoc);
  Location getCulpritLocation(const RegionImporter &region, Location fallback);
  /// Builds one instance; fails when the target lacks an operator type.
  LogicalResult buildInstance(llvm::StringRef name, Location loc,
                              const RegionImporter &region);
  LogicalResult importFunction(llvm::Function &function,
                               llvm::FunctionAnalysisManager &analyses);

  MLIRContext *context;
  llvm::StringRef bufferName;
  bool loops;
  OpBuilder builder;
  Target target;
  OwningOpRef<ModuleOp> module;
  NameTable instanceNames;
  ImportTiming timing;
  llvm::AsmParserContext textLocations;
  /// Loops (or functions) skipped with a remark.
  unsigned skipped = 0;
};

bool Importer::loadTarget() {
  target.module = sched::loadTargetLibrary(context, getImportOptions().target);
  if (!target.module)
    return false;
  target.operators = sched::getTargetOperatorLibrary(*target.module);
  target.resources = sched::getTargetResourceLibrary(*target.module);
  for (auto type : target.operators.getBody().getOps<OperatorTypeOp>())
    target.operatorNames.insert(type.getSymName());
  for (auto type : target.resources.getBody().getOps<ResourceTypeOp>())
    target.resourceNames.insert(type.getSymName());
  return true;
}

Location Importer::getLocation(std::optional<llvm::FileLocRange> range,
                               const llvm::DebugLoc &debugLoc) {
  // The source line is what a user acts on; the `.ll` position only
  // without debug info.
  if (debugLoc && debugLoc.getLine() != 0) {
    llvm::StringRef filename = bufferName;
    if (auto *scope =
            llvm::dyn_cast_or_null<llvm::DIScope>(debugLoc.getScope()))
      filename = scope->getFilename();
    return FileLineColLoc::get(context, filename, debugLoc.getLine(),
                               debugLoc.getCol());
  }
  if (range)
    return FileLineColLoc::get(context, bufferName, range->Start.Line + 1,
                               range->Start.Col + 1);
  return FileLineColLoc::get(context, bufferName, 0, 0);
}

Location Importer::getCulpritLocation(const RegionImporter &region,
                                      Location fallback) {
  if (!region.culprit)
    return fallback;
  return getLocation(textLocations.getInstructionLocation(region.culprit),
                     region.culprit->getDebugLoc());
}

LogicalResult Importer::buildInstance(llvm::StringRef name, Location loc,
                                      const RegionImporter &region) {
  for (const PendingOp &op : region.ops) {
    if (!target.operatorNames.contains(op.type)) {
      emitError(getLocation(textLocations.getInstructionLocation(op.inst),
                            op.inst->getDebugLoc()))
          << "the target library has no operator type '@" << op.type
          << "', which '" << op.inst->getOpcodeName()
          << "' instructions map to";
      return failure();
    }
  }

  // The view: the target's types, all of them, then the operations.
  sched::Problem problem;
  problem.instanceName = name.str();
  problem.problemName = loops ? "ModuloProblem" : "Problem";
  problem.kind = sched::parseProblemKind(problem.problemName);
  llvm::StringMap<unsigned> typeIndex, resourceIndex;
  for (auto type : target.operators.getBody().getOps<OperatorTypeOp>()) {
    typeIndex[type.getSymName()] = problem.operatorTypes.size();
    problem.operatorTypes.push_back(sched::readOperatorType(type));
  }
  for (auto type : target.resources.getBody().getOps<ResourceTypeOp>()) {
    resourceIndex[type.getSymName()] = problem.resources.size();
    problem.resources.push_back(sched::readResourceType(type));
  }
  llvm::SmallVector<Location> locations;
  locations.reserve(region.ops.size());
  for (const PendingOp &op : region.ops) {
    llvm::SmallVector<unsigned, 1> uses;
    if (auto it = resourceIndex.find(op.resource);
        !op.resource.empty() && it != resourceIndex.end())
      uses.push_back(it->second);
    unsigned index =
        problem.addOperation(op.name, typeIndex.lookup(op.type), uses);
    for (unsigned source : op.operands)
      problem.addDependence(source, index);
    for (const PendingOp::Aux &dep : op.aux)
      problem.addDependence(dep.first, index, dep.second,
                            /*isAuxiliary=*/true);
    locations.push_back(getLocation(
        textLocations.getInstructionLocation(op.inst), op.inst->getDebugLoc()));
  }
  problem.finalize();

  sched::MaterializeOptions options;
  options.operatorLibraryLocation = target.operators.getLoc();
  options.resourceLibraryLocation = target.resources.getLoc();
  options.alwaysWriteResourceLibrary = true;
  options.operationLocations = locations;
  options.operationHasResult = [&](unsigned i) {
    return region.ops[i].hasResult;
  };
  // Dependences that were assumed rather than proven, by source name.
  llvm::SmallVector<NamedAttribute, 2> assumed;
  options.decorateOperation = [&](unsigned i, OperationOp operation) {
    const PendingOp &op = region.ops[i];
    assumed.clear();
    for (const PendingOp::Aux &dep : op.aux)
      if (dep.assumed)
        assumed.push_back(builder.getNamedAttr(
            region.ops[dep.first].name, builder.getStringAttr(dep.assumed)));
    if (!assumed.empty()) {
      operation->setAttr(sched::kAssumedDependencesAttr,
                         builder.getDictionaryAttr(assumed));
      if (getImportOptions().remarks)
        for (const PendingOp::Aux &dep : op.aux)
          if (dep.assumed)
            emitRemark(locations[i])
                << "dependence @" << region.ops[dep.first].name << " -> @"
                << op.name << " (distance " << dep.second
                << ") assumed: " << dep.assumed;
    }
    timing.dependences += op.operands.size() + op.aux.size();
  };
  builder.setInsertionPointToEnd(module->getBody());
  sched::materializeProblem(builder, loc, problem, options);
  timing.operations += region.ops.size();
  ++timing.instances;
  return success();
}

std::string getBlockName(llvm::BasicBlock &block) {
  if (block.hasName())
    return sanitize(block.getName());
  std::string slot;
  llvm::raw_string_ostream os(slot);
  block.printAsOperand(os, /*PrintType=*/false);
  return "bb" + llvm::StringRef(slot).drop_front().str();
}

LogicalResult
Importer::importFunction(llvm::Function &function,
                         llvm::FunctionAnalysisManager &analyses) {
  Clock::time_point start = Clock::now();
  llvm::LoopInfo &loopInfo = analyses.getResult<llvm::LoopAnalysis>(function);
  analyses.getResult<llvm::ScalarEvolutionAnalysis>(function);
  llvm::DependenceInfo &dependenceInfo =
      analyses.getResult<llvm::DependenceAnalysis>(function);
  const llvm::PostDominatorTree &postDominators =
      analyses.getResult<llvm::PostDominatorTreeAnalysis>(function);
  timing.analyses += ImportTiming::since(start);

  start = Clock::now();
  double analysesBefore = timing.analyses;
  auto finish = [&](LogicalResult result) {
    timing.build +=
        ImportTiming::since(start) - (timing.analyses - analysesBefore);
    return result;
  };
  std::string functionName = sanitize(function.getName());

  if (!loops) {
    llvm::ReversePostOrderTraversal<llvm::Function *> order(&function);
    llvm::SmallVector<llvm::BasicBlock *> blocks(order.begin(), order.end());
    RegionImporter region(nullptr, dependenceInfo, postDominators, timing);
    Location loc = getLocation(
        textLocations.getFunctionLocation(&function),
        function.getSubprogram()
            ? llvm::DebugLoc(llvm::DILocation::get(
                  function.getContext(), function.getSubprogram()->getLine(), 0,
                  function.getSubprogram()))
            : llvm::DebugLoc());
    if (std::optional<std::string> reason = region.run(blocks)) {
      emitRemark(getCulpritLocation(region, loc))
          << "function '" << function.getName() << "' skipped: it " << *reason;
      ++skipped;
      return finish(success());
    }
    return finish(
        buildInstance(instanceNames.unique(functionName, false), loc, region));
  }

  // Innermost loops in the order of their headers in the function.
  llvm::DenseMap<const llvm::BasicBlock *, unsigned> blockOrder;
  for (auto [index, block] : llvm::enumerate(function))
    blockOrder[&block] = index;
  llvm::SmallVector<llvm::Loop *> innermost;
  for (llvm::Loop *loop : loopInfo.getLoopsInPreorder())
    if (loop->isInnermost())
      innermost.push_back(loop);
  llvm::sort(innermost, [&](llvm::Loop *a, llvm::Loop *b) {
    return blockOrder.lookup(a->getHeader()) <
           blockOrder.lookup(b->getHeader());
  });

  for (llvm::Loop *loop : innermost) {
    std::string name = instanceNames.unique(
        functionName + "_" + getBlockName(*loop->getHeader()), false);
    Location loc = getLocation(
        textLocations.getBlockLocation(loop->getHeader()), loop->getStartLoc());
    llvm::LoopBlocksRPO order(loop);
    order.perform(&loopInfo);
    llvm::SmallVector<llvm::BasicBlock *> blocks(order.begin(), order.end());
    RegionImporter region(loop, dependenceInfo, postDominators, timing);
    std::optional<std::string> reason = region.run(blocks);
    if (!reason && region.ops.empty())
      reason = "has no operations";
    if (reason) {
      emitRemark(getCulpritLocation(region, loc))
          << "loop '" << name << "' skipped: it " << *reason;
      ++skipped;
      continue;
    }
    if (failed(buildInstance(name, loc, region)))
      return finish(failure());
  }

  // A cycle with several entries outside every natural loop is no loop to
  // import; without a remark its body would vanish silently. Natural loops
  // inside it are imported above.
  llvm::CycleInfo &cycles = analyses.getResult<llvm::CycleAnalysis>(function);
  llvm::SmallVector<const llvm::Cycle *> pending(cycles.toplevel_cycles());
  llvm::SmallVector<const llvm::Cycle *> irreducible;
  while (!pending.empty()) {
    const llvm::Cycle *cycle = pending.pop_back_val();
    if (cycle->isReducible() || loopInfo.getLoopFor(cycle->getHeader()))
      llvm::append_range(pending, cycle->children());
    else
      irreducible.push_back(cycle);
  }
  auto byPosition = [&](const llvm::BasicBlock *a, const llvm::BasicBlock *b) {
    return blockOrder.lookup(a) < blockOrder.lookup(b);
  };
  llvm::sort(irreducible, [&](const llvm::Cycle *a, const llvm::Cycle *b) {
    return byPosition(a->getHeader(), b->getHeader());
  });
  for (const llvm::Cycle *cycle : irreducible) {
    llvm::SmallVector<llvm::BasicBlock *> entryBlocks(
        cycle->getEntries().begin(), cycle->getEntries().end());
    llvm::sort(entryBlocks, byPosition);
    std::string entries;
    for (llvm::BasicBlock *entry : entryBlocks)
      entries += (entries.empty() ? "'" : ", '") + getBlockName(*entry) + "'";
    emitRemark(getLocation(textLocations.getBlockLocation(cycle->getHeader()),
                           llvm::DebugLoc()))
        << "function '" << function.getName() << "': a cycle with the entries "
        << entries
        << " is no natural loop (irreducible control flow) and is not "
           "imported";
  }
  return finish(success());
}

OwningOpRef<Operation *> Importer::run(llvm::MemoryBufferRef buffer) {
  context->getOrLoadDialect<SSPDialect>();
  Location fileLoc = FileLineColLoc::get(context, bufferName, 0, 0);

  llvm::LLVMContext llvmContext;
  llvm::SMDiagnostic diagnostic;
  Clock::time_point start = Clock::now();
  std::unique_ptr<llvm::Module> llvmModule =
      llvm::parseIR(buffer, diagnostic, llvmContext, {}, &textLocations);
  timing.parse = ImportTiming::since(start);
  if (!llvmModule) {
    Location loc = fileLoc;
    if (diagnostic.getLineNo() > 0)
      loc = FileLineColLoc::get(context, bufferName, diagnostic.getLineNo(),
                                diagnostic.getColumnNo() + 1);
    emitError(loc) << diagnostic.getMessage();
    return nullptr;
  }

  start = Clock::now();
  std::string message;
  llvm::raw_string_ostream os(message);
  bool brokenDebugInfo = false;
  bool broken = llvm::verifyModule(*llvmModule, &os, &brokenDebugInfo);
  timing.verify = ImportTiming::since(start);
  if (broken) {
    emitError(fileLoc) << "the input is not valid LLVM IR: "
                       << llvm::StringRef(message).rtrim();
    return nullptr;
  }
  if (brokenDebugInfo) {
    emitWarning(fileLoc) << "ignoring invalid debug info: "
                         << llvm::StringRef(message).rtrim();
    llvm::StripDebugInfo(*llvmModule);
  }

  if (!loadTarget())
    return nullptr;

  // The module is this import's own copy: marking its pointer arguments
  // noalias lets the alias analyses, and DependenceAnalysis through them,
  // take the arrays as distinct.
  if (getImportOptions().distinctArguments)
    for (llvm::Function &function : *llvmModule)
      if (!function.isDeclaration())
        for (llvm::Argument &argument : function.args())
          if (argument.getType()->isPointerTy())
            argument.addAttr(llvm::Attribute::NoAlias);

  start = Clock::now();
  llvm::PassBuilder passBuilder;
  llvm::LoopAnalysisManager loopAnalyses;
  llvm::FunctionAnalysisManager functionAnalyses;
  llvm::CGSCCAnalysisManager cgsccAnalyses;
  llvm::ModuleAnalysisManager moduleAnalyses;
  functionAnalyses.registerPass(
      [&] { return passBuilder.buildDefaultAAPipeline(); });
  passBuilder.registerModuleAnalyses(moduleAnalyses);
  passBuilder.registerCGSCCAnalyses(cgsccAnalyses);
  passBuilder.registerFunctionAnalyses(functionAnalyses);
  passBuilder.registerLoopAnalyses(loopAnalyses);
  passBuilder.crossRegisterProxies(loopAnalyses, functionAnalyses,
                                   cgsccAnalyses, moduleAnalyses);
  // Function analyses may ask for the module's cached ones.
  moduleAnalyses.getResult<llvm::FunctionAnalysisManagerModuleProxy>(
      *llvmModule);
  timing.analyses += ImportTiming::since(start);

  start = Clock::now();
  module = ModuleOp::create(fileLoc);
  timing.build += ImportTiming::since(start);
  for (llvm::Function &function : *llvmModule) {
    if (function.isDeclaration())
      continue;
    if (failed(importFunction(function, functionAnalyses)))
      return nullptr;
    functionAnalyses.clear(function, function.getName());
  }

  // An empty module is a valid result, but never a silent one.
  if (timing.instances == 0) {
    const char *what = loops ? "loop" : "function";
    InFlightDiagnostic warning = emitWarning(fileLoc);
    warning << "no instances imported: ";
    if (skipped == 0)
      warning << (loops ? "the input has no loops"
                        : "the input defines no functions");
    else
      warning << (skipped == 1 ? "the only " : "all ") << skipped << " " << what
              << (skipped == 1 ? " was" : "s were")
              << " skipped (see the remarks)";
  }
  if (getImportOptions().timing)
    timing.print(llvm::errs());
  return OwningOpRef<Operation *>(module.release().getOperation());
}

OwningOpRef<Operation *> translate(llvm::SourceMgr &sourceMgr,
                                   MLIRContext *context, bool loops) {
  const llvm::MemoryBuffer *buffer =
      sourceMgr.getMemoryBuffer(sourceMgr.getMainFileID());
  Importer importer(context, buffer->getBufferIdentifier(), loops);
  return importer.run(buffer->getMemBufferRef());
}

void registerDialects(DialectRegistry &registry) {
  registry.insert<SSPDialect>();
}

} // namespace

void orvane::ssp::registerImportLLVMLoopsTranslation() {
  getImportOptions();
  TranslateToMLIRRegistration registration(
      "import-llvm-loops",
      "LLVM IR to one ModuloProblem instance per innermost loop",
      [](llvm::SourceMgr &sourceMgr, MLIRContext *context) {
        return translate(sourceMgr, context, /*loops=*/true);
      },
      registerDialects, llvm::Align(4));
}

void orvane::ssp::registerImportLLVMFunctionsTranslation() {
  getImportOptions();
  TranslateToMLIRRegistration registration(
      "import-llvm-functions",
      "LLVM IR to one acyclic Problem instance per function body",
      [](llvm::SourceMgr &sourceMgr, MLIRContext *context) {
        return translate(sourceMgr, context, /*loops=*/false);
      },
      registerDialects, llvm::Align(4));
}
