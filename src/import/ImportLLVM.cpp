//===- ImportLLVM.cpp - Problem instances from the loops of LLVM IR -------===//
//
// `--import-llvm-loops` reads LLVM IR (text or bitcode) and makes one
// `ModuloProblem` instance per innermost loop, named `@<function>_l<line>`
// after the loop's source line (`@<function>_<header>` without debug info);
// `--import-llvm-functions` makes one acyclic `Problem` per function body.
// The facts about the program come from LLVM's analyses (LoopInfo,
// ScalarEvolution, the default alias-analysis pipeline, the memory
// dependence sources of LLVMDependences.h), run through the new pass
// manager. What it finds goes into the import core's loop model
// (ssp/Import/LoopModel.h), which builds the instances.
//
// What becomes an operation:
//  * One operation per instruction of the body, linked to the operator type
//    that the opcode table (LLVMOpcodeTable.cpp) gives for its opcode (or
//    intrinsic). Calls of llvm.fmuladd and llvm.fma are the one exception:
//    two chained operations, a multiply `<name>_mul` and an add.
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
// Memories: each load and store accesses the array of its pointer's
// underlying object (an argument, global or alloca), named as in the source;
// each array is a memory of its own, accesses of an unknown object share one
// fallback memory (`--memory=shared`: one pool for all).
//
// Dependences:
//  * Def-use inside an iteration: SSA operands. Values defined outside the
//    body (arguments, constants, invariants) are not dependences.
//  * Through header phis: auxiliary dependences with `dist` (see above).
//  * Memory: for each pair of a load or store with a store, in program
//    order, the memory dependence sources decide (LLVMDependences.h):
//    Polly's polyhedral model where the loop lies in a static control part,
//    DependenceAnalysis elsewhere. What DependenceAnalysis assumes says why
//    the polyhedral model could not tell.
//    Dependences carried only by an outer loop are left out: an instance
//    models one run of the innermost loop. Accesses in access groups the
//    loop declares parallel (`llvm.loop.parallel_accesses`) keep their
//    order within an iteration and lose the dependences the loop carries.
//  * A memory dependence that was assumed rather than proven is recorded on
//    the operation it leads to, in `ssp.assumed` (Explain.h);
//    `--import-remarks` reports each at its source location.
//    `--assume-distinct-arguments` marks the pointer arguments noalias
//    before the analyses run, so that they take them as distinct arrays.
//
// Locations: with debug info, each operation is at the C source location of
// its instruction and each instance at its loop's (or function's); without,
// at the instruction's or block's place in the `.ll` text.
//
// A loop (or function) that calls an unknown function, holds an
// instruction the table does not know or an atomic access stronger than
// unordered, or has irreducible control flow, is skipped with a remark that
// says why. An import that yields no instance warns, saying how many were
// skipped.
//
//===----------------------------------------------------------------------===//

#include "LLVMDependences.h"
#include "LLVMNaming.h"
#include "LLVMOpcodeTable.h"

#include "ssp/Import/LoopModel.h"
#include "ssp/Import/TargetLibrary.h"
#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Translate/ImportTranslations.h"
#include "ssp/Translate/TranslateOptions.h"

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
#include "llvm/Analysis/LoopInfo.h"
#include "llvm/Analysis/LoopIterator.h"
#include "llvm/Analysis/PostDominators.h"
#include "llvm/Analysis/ScalarEvolution.h"
#include "llvm/IR/DebugInfo.h"
#include "llvm/IR/InstIterator.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/IntrinsicInst.h"
#include "llvm/IR/LLVMContext.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/Verifier.h"
#include "llvm/IRReader/IRReader.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/SourceMgr.h"

#include <chrono>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::import;

namespace {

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
  llvm::cl::opt<bool> polyhedral{
      "polyhedral-dependences",
      llvm::cl::desc("Take the memory dependences of loops in static control "
                     "parts from Polly's polyhedral model, DependenceAnalysis "
                     "elsewhere (default: on)"),
      llvm::cl::init(true), llvm::cl::cat(getTranslateOptionCategory())};
  llvm::cl::opt<std::string> memory{
      "memory",
      llvm::cl::desc("How loads and stores map onto memories: 'array' (a "
                     "memory per array, the default) or 'shared' (one pool "
                     "of ports, @mem_port)"),
      llvm::cl::value_desc("array|shared"), llvm::cl::init("array"),
      llvm::cl::cat(getTranslateOptionCategory())};
  llvm::cl::opt<std::string> memoryPorts{
      "memory-ports",
      llvm::cl::desc("Ports of the named arrays' memories, over the "
                     "target's (default 2)"),
      llvm::cl::value_desc("NAME:N,..."), llvm::cl::init(""),
      llvm::cl::cat(getTranslateOptionCategory())};
  llvm::cl::list<std::string> functions{
      "function",
      llvm::cl::desc("Import only the loops (or bodies) of these functions"),
      llvm::cl::value_desc("NAME[,NAME...]"), llvm::cl::CommaSeparated,
      llvm::cl::cat(getTranslateOptionCategory())};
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
  DependenceQueryCount dependenceQueries;
  size_t instances = 0, operations = 0, dependences = 0, instructions = 0;

  static double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  void print(llvm::raw_ostream &os) const {
    os << "===-- ssp-translate import timing --===\n";
    os << llvm::format("  parse     %10.6f s\n", parse);
    os << llvm::format("  verify    %10.6f s\n", verify);
    os << llvm::format("  analyses  %10.6f s  (LoopInfo, ScalarEvolution, "
                       "alias analysis, polyhedral model, "
                       "DependenceAnalysis: %zu queries)\n",
                       analyses + dependenceQueries.seconds,
                       dependenceQueries.queries);
    os << llvm::format("  build     %10.6f s  (%zu instructions -> %zu "
                       "instances, %zu operations, %zu dependences)\n",
                       build, instructions, instances, operations, dependences);
  }
};

//===----------------------------------------------------------------------===//
// One region: a loop body or a function body
//===----------------------------------------------------------------------===//

/// An operation to be built: the instruction it stands for.
struct PendingOp {
  const llvm::Instruction *inst;
  llvm::StringRef type;
  std::string name;
  bool hasResult;
};

/// The imported body of one loop or function, before it becomes MLIR.
class RegionImporter {
public:
  RegionImporter(
      llvm::Loop *loop,
      llvm::ArrayRef<std::unique_ptr<MemoryDependenceSource>> sources,
      const llvm::PostDominatorTree &postDominators, ImportTiming &timing,
      LoopModel &model)
      : loop(loop), sources(sources), postDominators(postDominators),
        timing(timing), model(model) {}

  /// Collects the operations and dependences of `blocks`, which are in
  /// reverse post-order, into the model (but for the operations'
  /// locations, see `ops`). A message that says why when the region cannot
  /// be imported.
  std::optional<std::string> run(llvm::ArrayRef<llvm::BasicBlock *> blocks);

  /// The instruction of each model operation.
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
  unsigned getArray(const llvm::Instruction &access);
  bool isHeaderPhi(const llvm::Value *value) const {
    auto *phi = llvm::dyn_cast<llvm::PHINode>(value);
    return loop && phi && phi->getParent() == loop->getHeader();
  }

  llvm::Loop *loop;
  llvm::ArrayRef<std::unique_ptr<MemoryDependenceSource>> sources;
  const llvm::PostDominatorTree &postDominators;
  ImportTiming &timing;
  LoopModel &model;
  NameTable names, arrayNames;
  /// The array of each underlying object; null for the fallback.
  llvm::DenseMap<const llvm::Value *, unsigned> arrayOfObject;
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
  model.finalize();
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
  // Ordered atomics order other threads' accesses too, which a schedule of
  // this loop alone cannot keep.
  auto ordering = [](llvm::AtomicOrdering order) {
    return llvm::toIRString(order);
  };
  if (auto *load = llvm::dyn_cast<llvm::LoadInst>(&inst);
      load && load->isAtomic() && !load->isUnordered())
    return (llvm::Twine("has an atomic load with ordering '") +
            ordering(load->getOrdering()) + "'")
        .str();
  if (auto *store = llvm::dyn_cast<llvm::StoreInst>(&inst);
      store && store->isAtomic() && !store->isUnordered())
    return (llvm::Twine("has an atomic store with ordering '") +
            ordering(store->getOrdering()) + "'")
        .str();
  // Loop idiom recognition turns copy and clear loops into these.
  if (auto *memory = llvm::dyn_cast<llvm::MemIntrinsic>(&inst))
    return ("calls '" + memory->getCalledFunction()->getName() +
            "', which may have been a loop: compile with -fno-builtin to "
            "keep it one")
        .str();
  const OpcodeMapping *mapping =
      lookupOpcodeMapping(inst.getOpcode(), intrinsic);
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
      named ? sanitizeName(inst.getName()) : getOpcodeBaseName(inst).str();
  bool hasResult = !inst.getType()->isVoidTy();
  std::string name = names.unique(base, !named);
  auto addOp = [&](llvm::StringRef opType, std::string opName, bool result,
                   unsigned array) {
    ops.push_back({&inst, opType, opName, result});
    LoopOperation operation{std::move(opName), opType.str(), array, result,
                            model.location};
    return model.addOperation(std::move(operation));
  };
  if (mapping->secondType) {
    // A fused multiply-add: a multiply, then an add of the product.
    addOp(mapping->type, names.unique(name + "_mul", false), true,
          sched::kNone);
    type = mapping->secondType;
  }
  bool isAccess = llvm::isa<llvm::LoadInst, llvm::StoreInst>(inst);
  unsigned index = addOp(type, std::move(name), hasResult,
                         isAccess ? getArray(inst) : sched::kNone);
  valueOps[&inst] = index;
  if (isAccess)
    memoryOps.push_back({const_cast<llvm::Instruction *>(&inst), index});
  return std::nullopt;
}

unsigned RegionImporter::getArray(const llvm::Instruction &access) {
  const llvm::Value *object = getAccessedObject(access);
  auto [it, inserted] = arrayOfObject.try_emplace(object, 0);
  if (inserted) {
    Array array;
    array.isFallback = !object;
    array.name = arrayNames.unique(object ? getArrayName(*object)
                                          : kFallbackArrayName.str());
    it->second = model.addArray(std::move(array));
  }
  return it->second;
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
  if (distance == 0 && source >= target) {
    outOfOrder = true;
    return;
  }
  LoopDependence dependence;
  dependence.source = source;
  dependence.target = target;
  dependence.distance = distance;
  dependence.kind = distance == 0 ? LoopDependence::Kind::Value
                                  : LoopDependence::Kind::Carried;
  model.addDependence(std::move(dependence));
}

/// Asks the dependence sources about each pair of accesses, the earlier
/// one first, with at least one store among them (a store also with
/// itself, for the order of its writes across iterations).
void RegionImporter::addMemoryDependences() {
  auto isVolatile = [](const llvm::Instruction *inst) {
    if (auto *load = llvm::dyn_cast<llvm::LoadInst>(inst))
      return load->isVolatile();
    return llvm::cast<llvm::StoreInst>(inst)->isVolatile();
  };
  std::vector<bool> declared(memoryOps.size(), false);
  if (loop) {
    std::vector<llvm::Instruction *> accesses;
    accesses.reserve(memoryOps.size());
    for (auto [access, op] : memoryOps)
      accesses.push_back(access);
    declared = getDeclaredParallelAccesses(*loop, accesses);
  }
  for (size_t i = 0, e = memoryOps.size(); i < e; ++i) {
    auto [first, firstOp] = memoryOps[i];
    bool firstWrites = llvm::isa<llvm::StoreInst>(first);
    for (size_t j = firstWrites ? i : i + 1; j < e; ++j) {
      auto [second, secondOp] = memoryOps[j];
      // Loads need no order among themselves, unless both are volatile.
      if (!firstWrites && !llvm::isa<llvm::StoreInst>(second) &&
          !(isVolatile(first) && isVolatile(second)))
        continue;
      PairDependences answer;
      // Why the exact sources could not tell, for what the last assumes.
      std::string whyUnknown;
      for (const std::unique_ptr<MemoryDependenceSource> &source : sources) {
        answer = source->depends(*first, *second, loop);
        if (answer.known)
          break;
        if (whyUnknown.empty())
          whyUnknown = std::move(answer.whyUnknown);
      }
      bool declaredParallel = declared[i] && declared[j];
      for (const MemoryDependence &found : answer.dependences) {
        // The program's declaration covers the loop's iterations, never
        // the order within one.
        if (declaredParallel && found.minDistance > 0)
          continue;
        LoopDependence dependence;
        dependence.source = found.forward ? firstOp : secondOp;
        dependence.target = found.forward ? secondOp : firstOp;
        dependence.distance = unsigned(found.minDistance);
        dependence.kind = LoopDependence::Kind::Memory;
        dependence.maxDistance = found.maxDistance;
        dependence.origin = found.origin;
        dependence.reason = found.reason;
        if (dependence.isAssumed() && !whyUnknown.empty() &&
            whyUnknown != found.reason)
          dependence.reason += " (" + whyUnknown + ")";
        if (dependence.distance == 0 && dependence.source >= dependence.target)
          continue;
        model.addDependence(std::move(dependence));
      }
    }
  }
}
//===----------------------------------------------------------------------===//
// The translation
//===----------------------------------------------------------------------===//

/// A function being imported and the analyses its regions read.
struct ImportedFunction {
  llvm::Function &function;
  llvm::LoopInfo &loopInfo;
  llvm::ScalarEvolution &scalarEvolution;
  std::vector<std::unique_ptr<MemoryDependenceSource>> sources;
  const llvm::PostDominatorTree &postDominators;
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
  Location getLocation(const llvm::Instruction &inst) {
    return getLocation(textLocations.getInstructionLocation(&inst),
                       inst.getDebugLoc());
  }
  Location getFunctionLocation(llvm::Function &function);
  Location getCulpritLocation(const RegionImporter &region, Location fallback);
  /// Builds one instance; fails when the target lacks an operator type.
  LogicalResult buildInstance(LoopModel &model, const RegionImporter &region);
  LogicalResult importFunction(llvm::Function &function,
                               llvm::FunctionAnalysisManager &analyses);
  /// Imports a function's body as one instance, or skips it with a remark.
  LogicalResult importBody(const ImportedFunction &imported);
  /// Imports an innermost loop as one instance, or skips it with a remark.
  LogicalResult importLoop(const ImportedFunction &imported, llvm::Loop &loop);
  void warnNoPointerArguments(llvm::Function &function);
  void remarkIrreducibleCycles(
      llvm::Function &function, const llvm::LoopInfo &loopInfo,
      llvm::CycleInfo &cycles,
      const llvm::DenseMap<const llvm::BasicBlock *, unsigned> &blockOrder);
  /// The functions `--function` selects; an error when it names one the
  /// module does not define.
  LogicalResult selectFunctions(llvm::Module &module,
                                llvm::FunctionAnalysisManager &analyses);
  void remarkMemoryIntrinsics(llvm::Function &function,
                              const llvm::LoopInfo &loopInfo);

  MLIRContext *context;
  llvm::StringRef bufferName;
  bool loops;
  OpBuilder builder;
  OwningOpRef<ModuleOp> targetModule;
  std::optional<TargetModel> target;
  OwningOpRef<ModuleOp> module;
  NameTable instanceNames;
  ImportTiming timing;
  llvm::AsmParserContext textLocations;
  /// The functions to import; all when empty.
  llvm::SmallPtrSet<const llvm::Function *, 4> selected;
  /// The arrays of the imported instances, for `--memory-ports`.
  llvm::StringSet<> arrayNames;
  /// Loops (or functions) skipped with a remark.
  unsigned skipped = 0;
};

bool Importer::loadTarget() {
  ImportOptions &options = getImportOptions();
  TargetOptions targetOptions;
  llvm::Expected<MemoryMode> mode = parseMemoryMode(options.memory);
  if (!mode) {
    emitError(UnknownLoc::get(context)) << llvm::toString(mode.takeError());
    return false;
  }
  targetOptions.memoryMode = *mode;
  llvm::Expected<llvm::StringMap<unsigned>> ports =
      parseMemoryPorts(options.memoryPorts);
  if (!ports) {
    emitError(UnknownLoc::get(context)) << llvm::toString(ports.takeError());
    return false;
  }
  targetOptions.memoryPorts = std::move(*ports);
  targetModule = sched::loadTargetLibrary(context, options.target);
  if (!targetModule)
    return false;
  target.emplace(*targetModule, std::move(targetOptions));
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

Location Importer::getFunctionLocation(llvm::Function &function) {
  return getLocation(
      textLocations.getFunctionLocation(&function),
      function.getSubprogram()
          ? llvm::DebugLoc(llvm::DILocation::get(
                function.getContext(), function.getSubprogram()->getLine(), 0,
                function.getSubprogram()))
          : llvm::DebugLoc());
}

LogicalResult Importer::buildInstance(LoopModel &model,
                                      const RegionImporter &region) {
  for (auto [operation, op] : llvm::zip(model.operations, region.ops)) {
    operation.location = getLocation(*op.inst);
    if (!target->hasOperatorType(op.type)) {
      emitError(operation.location)
          << "the target library has no operator type '@" << op.type
          << "', which '" << op.inst->getOpcodeName()
          << "' instructions map to";
      return failure();
    }
  }
  for (const Array &array : model.arrays)
    arrayNames.insert(array.name);
  builder.setInsertionPointToEnd(module->getBody());
  // The loop a remark is about: its instance and, where known, its line.
  std::string inLoop = " (in @" + model.instanceName;
  if (auto loc = model.location->findInstanceOf<FileLineColLoc>();
      loc && loc.getLine() != 0)
    inLoop += " at " +
              llvm::sys::path::filename(loc.getFilename().strref()).str() +
              ":" + std::to_string(loc.getLine());
  inLoop += ")";
  auto remark = [&](const LoopDependence &dependence) {
    if (getImportOptions().remarks)
      emitRemark(model.operations[dependence.target].location)
          << "dependence @" << model.operations[dependence.source].name
          << " -> @" << model.operations[dependence.target].name
          << " (distance " << dependence.distance << ", "
          << describeDependenceArrays(model, dependence)
          << ") assumed: " << dependence.reason << inLoop;
  };
  llvm::Expected<InstanceOp> instance =
      materializeLoop(builder, model, *target, remark);
  if (!instance) {
    emitError(model.location) << llvm::toString(instance.takeError());
    return failure();
  }
  timing.operations += model.operations.size();
  timing.dependences += model.dependences.size();
  ++timing.instances;
  return success();
}

/// Whether `function` has a loop, for the list of importable functions.
static bool hasLoops(llvm::Function &function,
                     llvm::FunctionAnalysisManager &analyses) {
  return !analyses.getResult<llvm::LoopAnalysis>(function).empty();
}

LogicalResult
Importer::selectFunctions(llvm::Module &llvmModule,
                          llvm::FunctionAnalysisManager &analyses) {
  const llvm::cl::list<std::string> &names = getImportOptions().functions;
  for (const std::string &name : names) {
    llvm::Function *function = llvmModule.getFunction(name);
    bool defined = function && !function->isDeclaration();
    if (defined && (!loops || hasLoops(*function, analyses))) {
      selected.insert(function);
      continue;
    }
    // The candidates: functions with loops (or all, for bodies).
    std::vector<std::string> candidates;
    for (llvm::Function &candidate : llvmModule)
      if (!candidate.isDeclaration() &&
          (!loops || hasLoops(candidate, analyses)))
        candidates.push_back(candidate.getName().str());
    emitError(FileLineColLoc::get(context, bufferName, 0, 0))
        << "--function names '" << name << "', which "
        << (defined ? "has no loops" : "the module does not define")
        << "; functions " << (loops ? "with loops" : "defined") << ": "
        << (candidates.empty() ? std::string("none")
                               : llvm::join(candidates, ", "));
    return failure();
  }
  return success();
}

void Importer::remarkMemoryIntrinsics(llvm::Function &function,
                                      const llvm::LoopInfo &loopInfo) {
  // A loop the compiler turned into a memcpy or memset is no loop any more;
  // one inside a loop makes that loop skipped, with its own remark.
  for (llvm::Instruction &inst : llvm::instructions(function)) {
    auto *intrinsic = llvm::dyn_cast<llvm::MemIntrinsic>(&inst);
    if (!intrinsic || loopInfo.getLoopFor(inst.getParent()))
      continue;
    emitRemark(getLocation(inst))
        << "function '" << function.getName() << "': '"
        << intrinsic->getCalledFunction()->getName()
        << "' is not imported; if it was a loop, compile with -fno-builtin "
           "to keep it one";
  }
}

LogicalResult Importer::importBody(const ImportedFunction &imported) {
  llvm::Function &function = imported.function;
  llvm::ReversePostOrderTraversal<llvm::Function *> order(&function);
  llvm::SmallVector<llvm::BasicBlock *> blocks(order.begin(), order.end());
  LoopModel model(getFunctionLocation(function));
  model.isLoop = false;
  model.instanceName =
      instanceNames.unique(sanitizeName(function.getName()), false);
  RegionImporter region(nullptr, imported.sources, imported.postDominators,
                        timing, model);
  if (std::optional<std::string> reason = region.run(blocks)) {
    emitRemark(getCulpritLocation(region, model.location))
        << "function '" << function.getName() << "' skipped: it " << *reason;
    ++skipped;
    return success();
  }
  return buildInstance(model, region);
}

LogicalResult Importer::importLoop(const ImportedFunction &imported,
                                   llvm::Loop &loop) {
  std::string blockName = getBlockName(*loop.getHeader());
  unsigned line = getLoopLine(loop);
  LoopModel model(getLocation(textLocations.getBlockLocation(loop.getHeader()),
                              loop.getStartLoc()));
  model.instanceName = instanceNames.unique(
      getLoopInstanceName(imported.function.getName(), line, blockName), false);
  model.identity = getLoopIdentity(loop, imported.function, model.instanceName,
                                   imported.scalarEvolution);
  model.tripCount = getTripCount(loop, imported.scalarEvolution);
  llvm::LoopBlocksRPO order(&loop);
  order.perform(&imported.loopInfo);
  llvm::SmallVector<llvm::BasicBlock *> blocks(order.begin(), order.end());
  RegionImporter region(&loop, imported.sources, imported.postDominators,
                        timing, model);
  std::optional<std::string> reason = region.run(blocks);
  if (!reason && region.ops.empty())
    reason = "has no operations";
  if (reason) {
    emitRemark(getCulpritLocation(region, model.location))
        << "loop '" << model.instanceName << "' skipped: it " << *reason;
    ++skipped;
    return success();
  }
  return buildInstance(model, region);
}

void Importer::warnNoPointerArguments(llvm::Function &function) {
  // Marking pointer arguments distinct does nothing for a function without
  // any: typically a caller its kernels were inlined into, or a static
  // kernel whose arguments the compiler replaced by its caller's arrays.
  if (llvm::none_of(function.args(), [](const llvm::Argument &argument) {
        return argument.getType()->isPointerTy();
      }))
    emitWarning(getFunctionLocation(function))
        << "--assume-distinct-arguments: function '" << function.getName()
        << "' has no pointer argument to mark, its loops keep their "
           "dependences; to import a kernel with its own arguments, compile "
           "with -finline-hint-functions (or -fno-inline-functions), do not "
           "make it static, and select it with --function=NAME";
}

void Importer::remarkIrreducibleCycles(
    llvm::Function &function, const llvm::LoopInfo &loopInfo,
    llvm::CycleInfo &cycles,
    const llvm::DenseMap<const llvm::BasicBlock *, unsigned> &blockOrder) {
  // A cycle with several entries outside every natural loop is no loop to
  // import; without a remark its body would vanish silently. Natural loops
  // inside it are imported on their own.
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
}

LogicalResult
Importer::importFunction(llvm::Function &function,
                         llvm::FunctionAnalysisManager &analyses) {
  Clock::time_point start = Clock::now();
  ImportedFunction imported{
      function, analyses.getResult<llvm::LoopAnalysis>(function),
      analyses.getResult<llvm::ScalarEvolutionAnalysis>(function),
      createMemoryDependenceSources(function, analyses,
                                    timing.dependenceQueries,
                                    getImportOptions().polyhedral),
      analyses.getResult<llvm::PostDominatorTreeAnalysis>(function)};
  timing.analyses += ImportTiming::since(start);

  start = Clock::now();
  double analysesBefore = timing.analyses;
  auto finish = [&](LogicalResult result) {
    timing.build +=
        ImportTiming::since(start) - (timing.analyses - analysesBefore);
    return result;
  };
  if (!loops)
    return finish(importBody(imported));

  remarkMemoryIntrinsics(function, imported.loopInfo);
  // Innermost loops in the order of their headers in the function.
  llvm::DenseMap<const llvm::BasicBlock *, unsigned> blockOrder;
  for (auto [index, block] : llvm::enumerate(function))
    blockOrder[&block] = index;
  llvm::SmallVector<llvm::Loop *> innermost;
  for (llvm::Loop *loop : imported.loopInfo.getLoopsInPreorder())
    if (loop->isInnermost())
      innermost.push_back(loop);
  llvm::sort(innermost, [&](llvm::Loop *a, llvm::Loop *b) {
    return blockOrder.lookup(a->getHeader()) <
           blockOrder.lookup(b->getHeader());
  });
  if (getImportOptions().distinctArguments && !innermost.empty())
    warnNoPointerArguments(function);
  for (llvm::Loop *loop : innermost)
    if (failed(importLoop(imported, *loop)))
      return finish(failure());
  remarkIrreducibleCycles(function, imported.loopInfo,
                          analyses.getResult<llvm::CycleAnalysis>(function),
                          blockOrder);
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

  if (failed(selectFunctions(*llvmModule, functionAnalyses)))
    return nullptr;

  start = Clock::now();
  module = ModuleOp::create(fileLoc);
  timing.build += ImportTiming::since(start);
  for (llvm::Function &function : *llvmModule) {
    if (function.isDeclaration() ||
        (!selected.empty() && !selected.contains(&function)))
      continue;
    if (failed(importFunction(function, functionAnalyses)))
      return nullptr;
    functionAnalyses.clear(function, function.getName());
  }

  if (llvm::Error error = target->checkMemoryPortNames(arrayNames)) {
    emitError(fileLoc) << llvm::toString(std::move(error));
    return nullptr;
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
