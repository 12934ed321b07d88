//===- LoopExtraction.cpp - Modulo problems from MLIR loops ---------------===//

#include "ssp/Import/LoopExtraction.h"

#include "ssp/SSPAttributes.h"
#include "ssp/Scheduling/Problem.h"

#include "mlir/Analysis/AliasAnalysis/LocalAliasAnalysis.h"
#include "mlir/Dialect/Affine/Analysis/AffineAnalysis.h"
#include "mlir/Dialect/Affine/Analysis/LoopAnalysis.h"
#include "mlir/Dialect/Affine/Analysis/Utils.h"
#include "mlir/Dialect/Affine/IR/AffineOps.h"
#include "mlir/Dialect/MemRef/IR/MemRef.h"
#include "mlir/Dialect/SCF/IR/SCF.h"
#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/LoopLikeInterface.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/StringSet.h"

#include <limits>
#include <tuple>

using namespace mlir;
using namespace orvane::ssp;
using orvane::ssp::sched::kNone;
using orvane::ssp::sched::LoopGraph;
using orvane::ssp::sched::LoopTarget;
using orvane::ssp::sched::UnmodelledOp;

//===----------------------------------------------------------------------===//
// The op table
//===----------------------------------------------------------------------===//

namespace {
// One row of the table that the LoopTarget constructor resolves against a target. The second
// string is a comma-separated list in order of preference. It is split on the comma without
// trimming, so a space after a comma would become part of the name and match nothing.
struct OpRow {
  // Full name with the dialect prefix, because lookup() compares it with the op's complete name.
  llvm::StringLiteral opName;
  /// Operator type names, the first one the target defines wins.
  llvm::StringLiteral operatorTypes;
};
} // namespace

/// Which operator type models which op. Ops not listed here cannot be
/// modelled (except the free ones, see isFree). The resources follow the
/// operator type (kResourceOfType).
static const OpRow kOpTable[] = {
    // Integer arithmetic and index computations.
    {"arith.addi", "add"},
    {"arith.subi", "add"},
    {"affine.apply", "add"},
    {"math.absi", "add"},
    {"arith.andi", "logic"},
    {"arith.ori", "logic"},
    {"arith.xori", "logic"},
    {"math.ctlz", "logic"},
    {"math.cttz", "logic"},
    {"math.ctpop", "logic"},
    {"arith.shli", "shift"},
    {"arith.shrsi", "shift"},
    {"arith.shrui", "shift"},
    {"arith.cmpi", "cmp"},
    {"arith.maxsi", "cmp"},
    {"arith.maxui", "cmp"},
    {"arith.minsi", "cmp"},
    {"arith.minui", "cmp"},
    {"affine.min", "cmp"},
    {"affine.max", "cmp"},
    {"arith.muli", "mul"},
    {"arith.divsi", "div"},
    {"arith.divui", "div"},
    {"arith.ceildivsi", "div"},
    {"arith.ceildivui", "div"},
    {"arith.floordivsi", "div"},
    {"arith.remsi", "div"},
    {"arith.remui", "div"},
    // Floating point.
    {"arith.addf", "fadd"},
    {"arith.subf", "fadd"},
    {"arith.negf", "logic"},
    {"math.absf", "logic"},
    {"math.copysign", "logic"},
    {"arith.cmpf", "fcmp,cmp"},
    {"arith.maximumf", "fcmp,cmp"},
    {"arith.minimumf", "fcmp,cmp"},
    {"arith.maxnumf", "fcmp,cmp"},
    {"arith.minnumf", "fcmp,cmp"},
    {"arith.mulf", "fmul"},
    {"math.fma", "fmul"},
    {"arith.divf", "fdiv"},
    {"arith.remf", "fdiv"},
    {"math.sqrt", "fdiv"},
    {"math.rsqrt", "fdiv"},
    // Conversions: float/int conversions are adders, the rest wiring.
    {"arith.sitofp", "fadd"},
    {"arith.uitofp", "fadd"},
    {"arith.fptosi", "fadd"},
    {"arith.fptoui", "fadd"},
    {"arith.extf", "cast"},
    {"arith.truncf", "cast"},
    {"arith.extsi", "cast"},
    {"arith.extui", "cast"},
    {"arith.trunci", "cast"},
    {"arith.index_cast", "cast"},
    {"arith.index_castui", "cast"},
    {"arith.bitcast", "cast"},
    {"arith.select", "select"},
    // Memory.
    {"affine.load", "load"},
    {"memref.load", "load"},
    {"affine.store", "store"},
    {"memref.store", "store"},
};

/// The if-conversion of an `affine.if`: its condition and its merges.
static constexpr llvm::StringLiteral kConditionTypes = "cmp";
// Same list format as the table rows, since the same resolver reads both. A target without this
// type can still take an affine.if that has no results.
static constexpr llvm::StringLiteral kMergeTypes = "select";

// Pairs an operator type with the resource it occupies, keyed by the type that was actually
// chosen. For example, arith.mulf resolves to fmul and so uses dsp if the target defines it. A
// type not listed here, or one whose resource the target lacks, gets no resource use.
static const std::pair<llvm::StringLiteral, llvm::StringLiteral>
    kResourceOfType[] = {
        {"load", "mem_port"},
        {"store", "mem_port"},
        {"mul", "dsp"},
        {"fmul", "dsp"},
};

/// Ops that are wires, not hardware: they are no operations and their
/// results carry no dependence.
static bool isFree(mlir::Operation &op) {
  // Constants qualify. Since visitBlock skips them, their results never enter nodeOfValue, and
  // addUse then finds no producer to draw an edge from.
  return op.hasTrait<OpTrait::ConstantLike>();
}

// Resolves the whole op table once against the target module, so that classifying an op later is a
// single map lookup. The first library of each kind directly in the module body is taken and later
// ones are ignored. Without an operator library nothing resolves, and a loop with any op that is
// not free is rejected.
LoopTarget::LoopTarget(ModuleOp target) {
  for (mlir::Operation &op : target.getBody()->getOperations()) {
    if (auto library = dyn_cast<OperatorLibraryOp>(op);
        library && !operatorLibrary)
      operatorLibrary = library;
    if (auto library = dyn_cast<ResourceLibraryOp>(op);
        library && !resourceLibrary)
      resourceLibrary = library;
  }
  // The values are the symbols' own names, not the map keys: the keys are copies that die with
  // these local maps, while the resolved classes are kept in the target.
  llvm::StringMap<StringRef> operatorTypes, resources;
  if (operatorLibrary)
    for (auto type : operatorLibrary.getBody().front().getOps<OperatorTypeOp>())
      operatorTypes[type.getSymName()] = type.getSymName();
  if (resourceLibrary)
    for (auto type : resourceLibrary.getBody().front().getOps<ResourceTypeOp>())
      resources[type.getSymName()] = type.getSymName();

  // Picks the first candidate that the target defines. With "fcmp,cmp" and a target that has only
  // cmp, the first name is skipped and the class becomes cmp. The resource is then looked up for
  // the chosen name, not for the first candidate.
  auto resolve = [&](StringRef candidates) -> std::optional<OpClass> {
    SmallVector<StringRef, 2> names;
    candidates.split(names, ',');
    for (StringRef name : names) {
      auto it = operatorTypes.find(name);
      if (it == operatorTypes.end())
        continue;
      OpClass opClass;
      opClass.operatorType = it->second;
      for (auto [type, resource] : kResourceOfType) {
        auto found = resources.find(resource);
        if (type == name && found != resources.end())
          opClass.resource = found->second;
      }
      return opClass;
    }
    // None of the candidates exists in the target. The caller decides whether that matters: a
    // table row is left out, while a missing condition or merge type is reported once an affine.if
    // needs it.
    return std::nullopt;
  };
  // Rows that do not resolve get no entry, so for lookup() an op the target cannot model looks the
  // same as an op absent from the table.
  for (const OpRow &row : kOpTable)
    if (std::optional<OpClass> opClass = resolve(row.operatorTypes))
      classOfOp[row.opName] = *opClass;
  condition = resolve(kConditionTypes);
  merge = resolve(kMergeTypes);
}

// An empty result means the op cannot be modelled, and visitBlock rejects the whole loop for it.
// Free ops must be filtered out before this call, as they have no entry either.
std::optional<LoopTarget::OpClass>
LoopTarget::lookup(mlir::Operation *op) const {
  auto it = classOfOp.find(op->getName().getStringRef());
  if (it == classOfOp.end())
    return std::nullopt;
  return it->second;
}

//===----------------------------------------------------------------------===//
// Finding and naming loops
//===----------------------------------------------------------------------===//

static bool isExtractableLoop(mlir::Operation *op) {
  return isa<affine::AffineForOp, scf::ForOp>(op);
}

// Post-order walk over the ops below the root. The root itself is not a candidate, so passing a
// loop collects what lies inside it but not that loop.
void sched::collectInnermostLoops(mlir::Operation *root,
                                  SmallVectorImpl<mlir::Operation *> &loops) {
  // In program order; returns whether a loop was found under `op`. A loop
  // of any kind inside an affine.for or scf.for makes it not innermost.
  std::function<bool(mlir::Operation *)> visit = [&](mlir::Operation *op) {
    bool hasLoop = false;
    for (Region &region : op->getRegions())
      for (Block &block : region)
        for (mlir::Operation &inner : block) {
          bool innerHasLoop = visit(&inner);
          // The two conditions use different notions of a loop. Only affine.for and scf.for are
          // collected, but any loop-like op counts as nested: an affine.for around an scf.while is
          // not innermost, and the scf.while is not collected, so neither ends up in the list.
          if (isExtractableLoop(&inner) && !innerHasLoop)
            loops.push_back(&inner);
          hasLoop |= innerHasLoop || isa<LoopLikeOpInterface>(inner);
        }
    return hasLoop;
  };
  visit(root);
}

// Names are parallel to the input and depend on its order. Loops are numbered from 0 within their
// closest ancestor that has a symbol name, so the second loop of @f becomes "f_loop1".
std::vector<std::string> sched::nameLoops(ArrayRef<mlir::Operation *> loops) {
  std::vector<std::string> names;
  names.reserve(loops.size());
  llvm::DenseMap<mlir::Operation *, unsigned> countOfSymbol;
  llvm::StringSet<> used;
  for (mlir::Operation *loop : loops) {
    mlir::Operation *symbol = loop->getParentOp();
    StringAttr symbolName;
    // Climbs to the nearest op with a symbol name. If there is none, symbol ends as null, and such
    // loops share one counter under the null key and are called "loop0", "loop1" and so on.
    while (symbol && !(symbolName = symbol->getAttrOfType<StringAttr>(
                           SymbolTable::getSymbolAttrName())))
      symbol = symbol->getParentOp();
    unsigned index = countOfSymbol[symbol]++;
    std::string base;
    if (symbolName)
      base = (symbolName.getValue() + "_").str();
    base += "loop" + std::to_string(index);
    // Symbols of one name in different symbol tables (functions @f in two
    // nested modules) give the same names.
    std::string name = base;
    // Tries the plain name first, then counts up until the set accepts one. Two functions @f in
    // different modules give "f_loop0" and then "f_loop0_1".
    for (unsigned suffix = 1; !used.insert(name).second; ++suffix)
      name = base + "_" + std::to_string(suffix);
    names.push_back(std::move(name));
  }
  return names;
}

//===----------------------------------------------------------------------===//
// The analysis
//===----------------------------------------------------------------------===//

namespace {
// A load or store found by visitBlock, kept until addMemoryEdges compares the accesses pairwise.
// The list is in program order, which decides the direction of edges within an iteration.
struct Access {
  unsigned node;
  mlir::Operation *op;
  Value memref;
  bool isWrite;
  // Set for affine loads and stores. Exact dependence distances are computed only if both accesses
  // of a pair have it and the loop is an affine.for; other pairs fall back to alias analysis.
  bool isAffine;
};

// Builds the graph of one loop in a single use, since run() moves the graph out. The walk over the
// body creates nodes and def-use edges and collects the uses of iter_args and the memory accesses.
// Loop-carried and memory edges need the complete walk, so they follow it.
class LoopAnalyzer {
public:
  LoopAnalyzer(mlir::Operation *loop, const LoopTarget &target,
               UnmodelledOp &unmodelled)
      : target(target), unmodelled(unmodelled) {
    graph.loop = loop;
  }

  std::optional<LoopGraph> run();

private:
  LogicalResult visitBlock(Block &block, unsigned predicate);
  LogicalResult visitIf(affine::AffineIfOp ifOp, unsigned predicate);
  unsigned addNode(mlir::Operation *op, const LoopTarget::OpClass &opClass,
                   std::optional<unsigned> mergedResult = std::nullopt);
  /// Def-use edges from the producers of `value` into `node`.
  void addUse(Value value, unsigned node);
  void addEdge(unsigned source, unsigned target, unsigned distance,
               LoopGraph::EdgeKind kind);
  // Records the culprit for the caller and returns failure so that the walk stops at once. The
  // report therefore names the first op in program order that could not be modelled, and it is
  // left untouched on success.
  LogicalResult fail(mlir::Operation *op, std::string reason) {
    unmodelled.op = op;
    unmodelled.reason = std::move(reason);
    return failure();
  }
  void addLoopCarriedEdges();
  void addMemoryEdges();

  const LoopTarget &target;
  UnmodelledOp &unmodelled;
  LoopGraph graph;

  Block *body = nullptr;
  /// The loop's `iter_args` and what the terminator yields for them.
  ValueRange iterArgs;
  OperandRange yielded{nullptr, 0};
  bool isAffineLoop = false;

  // Producers inside the loop body only. A value missing here, such as a constant, the induction
  // variable or something defined outside the loop, puts no def-use constraint on its users.
  llvm::DenseMap<Value, unsigned> nodeOfValue;
  /// Uses of each `iter_args` value, by argument index.
  llvm::DenseMap<unsigned, SmallVector<unsigned, 2>> usesOfIterArg;
  std::vector<Access> accesses;
  // Maps source, target and whether the edge is auxiliary to an index into graph.edges. Edges are
  // only appended, never removed or reordered during the analysis, so the indices stay valid.
  llvm::DenseMap<std::tuple<unsigned, unsigned, unsigned>, unsigned> edgeOfPair;
};
} // namespace

// The returned index is the node's identity in edges and in the problem built later. It is also
// appended to the name, which keeps names unique: an arith.addi at index 3 is "addi_3", and an
// affine.if result at index 7 is "merge_7".
unsigned LoopAnalyzer::addNode(mlir::Operation *op,
                               const LoopTarget::OpClass &opClass,
                               std::optional<unsigned> mergedResult) {
  unsigned index = graph.nodes.size();
  LoopGraph::Node node;
  node.op = op;
  node.mergedResult = mergedResult;
  node.operatorType = opClass.operatorType;
  node.resource = opClass.resource;
  StringRef opName = op->getName().stripDialect();
  node.name = ((mergedResult ? StringRef("merge") : opName) + "_" +
               std::to_string(index))
                  .str();
  graph.nodes.push_back(std::move(node));
  return index;
}

void LoopAnalyzer::addEdge(unsigned source, unsigned target, unsigned distance,
                           LoopGraph::EdgeKind kind) {
  // Of two auxiliary edges between the same operations, the one with the
  // smaller distance is the stronger constraint.
  bool isAuxiliary = kind != LoopGraph::EdgeKind::DefUse;
  // A def-use edge and an auxiliary edge between the same two nodes are kept side by side, as the
  // flag is part of the key. Repeated def-use edges collapse into one, so an op that uses the same
  // value twice gets a single edge.
  auto [it, inserted] = edgeOfPair.try_emplace(
      {source, target, unsigned(isAuxiliary)}, graph.edges.size());
  if (inserted) {
    graph.edges.push_back({source, target, distance, kind});
    return;
  }
  LoopGraph::Edge &edge = graph.edges[it->second];
  if (isAuxiliary && distance < edge.distance) {
    edge.distance = distance;
    edge.kind = kind;
  }
}

// Relies on the walk order: a producer in the body is visited before its users, so a plain lookup
// suffices. Uses of iter_args are only noted, because the op that yields their next value may come
// later in the body.
void LoopAnalyzer::addUse(Value value, unsigned node) {
  auto it = nodeOfValue.find(value);
  if (it != nodeOfValue.end()) {
    addEdge(it->second, node, 0, LoopGraph::EdgeKind::DefUse);
    return;
  }
  auto arg = dyn_cast<BlockArgument>(value);
  if (!arg || arg.getOwner() != body)
    return;
  for (unsigned i = 0, e = iterArgs.size(); i < e; ++i)
    if (iterArgs[i] == value)
      usesOfIterArg[i].push_back(node);
}

// Flattens the conditional: one node for the condition, then the nodes of both branches, then one
// merge node per result. Both branches become part of the same schedule, whichever is taken at run
// time.
LogicalResult LoopAnalyzer::visitIf(affine::AffineIfOp ifOp,
                                    unsigned predicate) {
  std::optional<LoopTarget::OpClass> condition = target.getConditionClass();
  if (!condition)
    return fail(ifOp, "needs an operator type '" + kConditionTypes.str() +
                          "' for its condition, which the target lacks");
  std::optional<LoopTarget::OpClass> merge = target.getMergeClass();
  // Checked before anything is added, because the merge class is dereferenced below for each
  // result.
  if (ifOp.getNumResults() && !merge)
    return fail(ifOp, "needs an operator type '" + kMergeTypes.str() +
                          "' for its results, which the target lacks");
  unsigned cond = addNode(ifOp, *condition);
  // A nested condition waits for the one around it, so accesses in the inner branches depend on
  // the outer condition through this chain.
  if (predicate != kNone)
    addEdge(predicate, cond, 0, LoopGraph::EdgeKind::DefUse);
  for (Value operand : ifOp.getOperands())
    addUse(operand, cond);
  if (failed(visitBlock(*ifOp.getThenBlock(), cond)))
    return failure();
  if (ifOp.hasElse() && failed(visitBlock(*ifOp.getElseBlock(), cond)))
    return failure();
  for (unsigned r = 0, e = ifOp.getNumResults(); r < e; ++r) {
    unsigned node = addNode(ifOp, *merge, r);
    addEdge(cond, node, 0, LoopGraph::EdgeKind::DefUse);
    // A merge depends on the condition and on what each branch yields. Results exist only if there
    // is an else branch, so taking the else block here is valid. A branch that yields an iter_arg
    // is recorded as a use of it by the merge node.
    addUse(ifOp.getThenBlock()->getTerminator()->getOperand(r), node);
    addUse(ifOp.getElseBlock()->getTerminator()->getOperand(r), node);
    nodeOfValue[ifOp.getResult(r)] = node;
  }
  return success();
}

// Adds the ops of one block in program order. The predicate is the node of the closest enclosing
// affine.if condition, or kNone directly in the loop body.
LogicalResult LoopAnalyzer::visitBlock(Block &block, unsigned predicate) {
  for (mlir::Operation &op : block.without_terminator()) {
    if (isFree(op))
      continue;
    if (auto ifOp = dyn_cast<affine::AffineIfOp>(op)) {
      if (failed(visitIf(ifOp, predicate)))
        return failure();
      continue;
    }
    if (isa<CallOpInterface>(op))
      return fail(&op, "is a call");
    // Reached only after affine.if was handled, so this rejects any other op with a nested region,
    // for example an scf.if.
    if (op.getNumRegions())
      return fail(&op, "has regions that cannot be flattened");
    std::optional<LoopTarget::OpClass> opClass = target.lookup(&op);
    if (!opClass)
      return fail(&op, "has no operator type in the target");

    unsigned node = addNode(&op, *opClass);
    for (Value operand : op.getOperands())
      addUse(operand, node);
    for (Value result : op.getResults())
      nodeOfValue[result] = node;

    // The null memref marks an op that is not a memory access. It stays null for arithmetic, which
    // then gets neither an entry in the list nor a predicate edge.
    Access access{node, &op, nullptr, false, false};
    if (auto load = dyn_cast<affine::AffineReadOpInterface>(op)) {
      access.memref = load.getMemRef();
      access.isAffine = true;
    } else if (auto store = dyn_cast<affine::AffineWriteOpInterface>(op)) {
      access.memref = store.getMemRef();
      access.isWrite = access.isAffine = true;
    } else if (auto load = dyn_cast<memref::LoadOp>(op)) {
      access.memref = load.getMemRef();
    } else if (auto store = dyn_cast<memref::StoreOp>(op)) {
      access.memref = store.getMemRef();
      access.isWrite = true;
    }
    if (access.memref) {
      accesses.push_back(access);
      // Predicated accesses wait for their condition; other ops run
      // speculatively.
      if (predicate != kNone)
        addEdge(predicate, node, 0, LoopGraph::EdgeKind::DefUse);
    }
  }
  return success();
}

// Connects the producer of a yielded value to the users of the matching iter_arg. For iter_args
// (%a, %b) and a yield of (%x, %a), a user of %b first finds %a at distance 1, then %x at distance
// 2: it reads the %x of two iterations ago.
void LoopAnalyzer::addLoopCarriedEdges() {
  for (unsigned i = 0, e = iterArgs.size(); i < e; ++i) {
    auto uses = usesOfIterArg.find(i);
    if (uses == usesOfIterArg.end())
      continue;
    // A value yielded for an iter_arg may itself be an iter_arg of the
    // previous iteration: follow the chain, one iteration per step.
    Value value = yielded[i];
    unsigned distance = 1;
    // The bound ends chains that never reach a producer, such as two iter_args that are swapped in
    // each iteration. The value is then still a block argument and gets no edge.
    for (unsigned step = 0; step < e; ++step) {
      auto arg = dyn_cast<BlockArgument>(value);
      // Argument 0 is the induction variable, which is not yielded. The iter_args start at
      // argument 1, hence the subtraction below.
      if (!arg || arg.getOwner() != body || arg.getArgNumber() == 0)
        break;
      value = yielded[arg.getArgNumber() - 1];
      ++distance;
    }
    auto source = nodeOfValue.find(value);
    // Nothing in the body computes the value, for example because it is a constant or comes from
    // outside the loop, so there is no operation to wait for.
    if (source == nodeOfValue.end())
      continue;
    for (unsigned user : uses->second)
      addEdge(source->second, user, distance, LoopGraph::EdgeKind::LoopCarried);
  }
}

void LoopAnalyzer::addMemoryEdges() {
  if (accesses.empty())
    return;
  LocalAliasAnalysis aliasAnalysis;
  unsigned depth = 0;
  int64_t step = 1;
  if (auto forOp = dyn_cast<affine::AffineForOp>(graph.loop)) {
    // Dependence depths count from 1 at the outermost affine loop, so this loop's own depth is one
    // more than the number of affine loops around it.
    depth = affine::getNestingDepth(forOp) + 1;
    step = forOp.getStepAsInt();
  }
  using affine::DependenceResult;
  // Turns a lower bound on the dependence distance into iterations, rounding up. With step 2, a
  // bound of 4 gives (4 + 1) / 2 = 2 iterations. An unknown bound, or one below 1, counts as 1
  // before the division, which is the strictest distance for a carried dependence.
  auto iterationsOf = [&](std::optional<int64_t> lb) -> unsigned {
    // The analysis counts in values of the induction variable.
    int64_t distance = std::max<int64_t>(lb.value_or(1), 1);
    distance = (distance + step - 1) / step;
    return std::min<int64_t>(distance, std::numeric_limits<unsigned>::max());
  };
  // The accesses of one affine pair, for carried (depth) and same-iteration
  // (depth + 1) dependences.
  auto checkAffine = [&](const Access &src, const Access &dst, unsigned atDepth,
                         unsigned &distance) {
    affine::MemRefAccess srcAccess(src.op), dstAccess(dst.op);
    SmallVector<affine::DependenceComponent, 2> components;
    DependenceResult result = affine::checkMemrefAccessDependence(
        srcAccess, dstAccess, atDepth, /*dependenceConstraints=*/nullptr,
        &components);
    // If the analysis fails or gives no component for this depth, the distance becomes 1. Callers
    // test for anything other than NoDependence, so a failed analysis still produces an edge.
    if (result.value == DependenceResult::HasDependence &&
        atDepth <= components.size())
      distance = iterationsOf(components[atDepth - 1].lb);
    else
      distance = 1;
    return result.value;
  };

  // Starting at b = a includes each access paired with itself: a store may depend on its own
  // earlier iteration. A load paired with itself is dropped by the check that one side writes.
  for (unsigned a = 0, n = accesses.size(); a < n; ++a) {
    for (unsigned b = a; b < n; ++b) {
      const Access &first = accesses[a], &second = accesses[b];
      if (!first.isWrite && !second.isWrite)
        continue;
      if (isAffineLoop && first.isAffine && second.isAffine) {
        // MLIR's affine analysis: distinct memrefs never alias.
        if (first.memref != second.memref)
          continue;
        unsigned distance;
        // Carried by this loop, in both directions (once for a self pair).
        for (auto [src, dst] :
             {std::pair(&first, &second), std::pair(&second, &first)}) {
          // Asks whether src in one iteration conflicts with dst in a later one. The order of the
          // pair matters, so a store and a load may have a dependence in one direction only.
          DependenceResult::ResultEnum result =
              checkAffine(*src, *dst, depth, distance);
          if (result != DependenceResult::NoDependence)
            addEdge(src->node, dst->node, distance,
                    LoopGraph::EdgeKind::Memory);
          if (a == b)
            break;
        }
        // Within one iteration, in program order.
        if (a != b && checkAffine(first, second, depth + 1, distance) !=
                          DependenceResult::NoDependence)
          addEdge(first.node, second.node, 0, LoopGraph::EdgeKind::Memory);
        // The affine result is final for this pair. Falling through would add the conservative
        // edges below and undo the precision.
        continue;
      }
      if (aliasAnalysis.alias(first.memref, second.memref).isNo())
        continue;
      // Cannot tell: in program order within an iteration, and every way
      // across iterations.
      if (a != b)
        addEdge(first.node, second.node, 0, LoopGraph::EdgeKind::Memory);
      // For a self pair this is the store's dependence on its own previous iteration. For two
      // different accesses the edge of distance 0 added just before is already stricter, and
      // addEdge keeps it.
      addEdge(first.node, second.node, 1, LoopGraph::EdgeKind::Memory);
      if (a != b)
        addEdge(second.node, first.node, 1, LoopGraph::EdgeKind::Memory);
    }
  }
}

// Sets the body, iter_args and yielded values before the walk, since addUse and
// addLoopCarriedEdges read them.
std::optional<LoopGraph> LoopAnalyzer::run() {
  mlir::Operation *loop = graph.loop;
  if (auto forOp = dyn_cast<affine::AffineForOp>(loop)) {
    body = forOp.getBody();
    iterArgs = forOp.getRegionIterArgs();
    isAffineLoop = true;
  } else if (auto forOp = dyn_cast<scf::ForOp>(loop)) {
    body = forOp.getBody();
    iterArgs = forOp.getRegionIterArgs();
  } else {
    (void)fail(loop, "is not an affine.for or scf.for");
    return std::nullopt;
  }
  yielded = body->getTerminator()->getOperands();
  if (failed(visitBlock(*body, kNone)))
    return std::nullopt;
  // An instance needs operations (and the library of their types); a body
  // of wires alone, or only the terminator, has nothing to schedule.
  if (graph.nodes.empty()) {
    (void)fail(loop, "has no operations to schedule");
    return std::nullopt;
  }
  addLoopCarriedEdges();
  addMemoryEdges();
  // Moves the member out, which leaves this analyzer spent.
  return std::move(graph);
}

std::optional<LoopGraph> sched::analyzeLoop(mlir::Operation *loop,
                                            const LoopTarget &target,
                                            UnmodelledOp &unmodelled) {
  return LoopAnalyzer(loop, target, unmodelled).run();
}

//===----------------------------------------------------------------------===//
// Building the instance
//===----------------------------------------------------------------------===//

std::unique_ptr<sched::Problem>
sched::buildLoopProblem(StringRef name, const LoopGraph &graph,
                        const LoopTarget &target) {
  // Expects the same target the graph was analyzed with: node types and resources are matched by
  // name against its libraries, and a name not found there would keep the index kNone.
  auto problem = std::make_unique<sched::Problem>();
  problem->instanceName = name.str();
  problem->problemName = "ModuloProblem";
  problem->kind = ProblemKind::ModuloProblem;
  // The types the graph uses, in the target's order: small instances are
  // cheaper to build, verify and print.
  llvm::SmallDenseMap<StringRef, unsigned, 8> indexOf;
  for (const LoopGraph::Node &node : graph.nodes) {
    // Collects the used names first, with kNone as a placeholder until the library scan assigns
    // positions. If the library lists add, mul, load and the graph uses load and add, then add
    // gets index 0 and load gets index 1.
    indexOf.try_emplace(node.operatorType, kNone);
    if (!node.resource.empty())
      indexOf.try_emplace(node.resource, kNone);
  }
  if (OperatorLibraryOp library = target.getOperatorLibrary())
    for (auto type : library.getBody().front().getOps<OperatorTypeOp>())
      if (auto it = indexOf.find(type.getSymName()); it != indexOf.end()) {
        problem->operatorTypes.push_back(readOperatorType(type));
        it->second = problem->operatorTypes.size() - 1;
      }
  if (ResourceLibraryOp library = target.getResourceLibrary())
    for (auto type : library.getBody().front().getOps<ResourceTypeOp>())
      if (auto it = indexOf.find(type.getSymName()); it != indexOf.end()) {
        problem->resources.push_back(readResourceType(type));
        it->second = problem->resources.size() - 1;
      }
  for (const LoopGraph::Node &node : graph.nodes) {
    llvm::SmallVector<unsigned, 1> uses;
    if (!node.resource.empty())
      uses.push_back(indexOf.lookup(node.resource));
    // One operation per node, in node order. The dependences below pass node indices straight
    // through as operation indices, so no node may be skipped or moved here.
    problem->addOperation(node.name, indexOf.lookup(node.operatorType), uses);
  }
  // In the order `buildProblem` reads them from the instance: by target,
  // operands (def-use) first, each in the order found.
  std::vector<const LoopGraph::Edge *> edges;
  edges.reserve(graph.edges.size());
  for (const LoopGraph::Edge &edge : graph.edges)
    edges.push_back(&edge);
  // The sort must be stable, as the key covers just the target and the auxiliary flag. Edges equal
  // in both keep the order in which the analysis found them. Sorting pointers leaves the graph
  // itself unchanged.
  llvm::stable_sort(
      edges, [](const LoopGraph::Edge *a, const LoopGraph::Edge *b) {
        bool auxA = a->kind != LoopGraph::EdgeKind::DefUse;
        bool auxB = b->kind != LoopGraph::EdgeKind::DefUse;
        return std::tie(a->target, auxA) < std::tie(b->target, auxB);
      });
  for (const LoopGraph::Edge *edge : edges)
    problem->addDependence(edge->source, edge->target, edge->distance,
                           edge->kind != LoopGraph::EdgeKind::DefUse);
  problem->finalize();
  return problem;
}

// Builds the problem and materializes it as IR with source locations. The graph's nodes still
// point to the loop's ops, so the loop must not have been erased before this call.
InstanceOp sched::buildInstance(OpBuilder &builder, Location loc,
                                StringRef name, const LoopGraph &graph,
                                const LoopTarget &target) {
  std::unique_ptr<sched::Problem> problem =
      buildLoopProblem(name, graph, target);
  SmallVector<Location> locations;
  locations.reserve(graph.nodes.size());
  // Parallel to the problem's operations, which were added in the same node order. The merge nodes
  // of an affine.if share the location of their condition node.
  for (const LoopGraph::Node &node : graph.nodes)
    locations.push_back(node.op->getLoc());
  sched::MaterializeOptions options;
  if (OperatorLibraryOp library = target.getOperatorLibrary()) {
    // The library's symbol name is optional. For an unnamed library the option keeps its default,
    // while the location is still passed on.
    if (std::optional<StringRef> libraryName = library.getSymName())
      options.operatorLibraryName = *libraryName;
    options.operatorLibraryLocation = library.getLoc();
  }
  if (ResourceLibraryOp library = target.getResourceLibrary()) {
    if (std::optional<StringRef> libraryName = library.getSymName())
      options.resourceLibraryName = *libraryName;
    options.resourceLibraryLocation = library.getLoc();
  }
  options.operationLocations = locations;
  return materializeProblem(builder, loc, *problem, options);
}
