//===- LoopExtraction.cpp - The MLIR front end of the importers -----------===//

#include "ssp/Import/LoopExtraction.h"

#include "mlir/Analysis/AliasAnalysis/LocalAliasAnalysis.h"
#include "mlir/Dialect/Affine/Analysis/AffineAnalysis.h"
#include "mlir/Dialect/Affine/Analysis/LoopAnalysis.h"
#include "mlir/Dialect/Affine/Analysis/Utils.h"
#include "mlir/Dialect/Affine/IR/AffineOps.h"
#include "mlir/Dialect/MemRef/IR/MemRef.h"
#include "mlir/Dialect/SCF/IR/SCF.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/LoopLikeInterface.h"
#include "mlir/Interfaces/ViewLikeInterface.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringMap.h"

#include <limits>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::import;
using orvane::ssp::sched::kNone;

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
/// modelled (except the free ones, see isFree). The resources follow from
/// the operator type and the array (`TargetModel`).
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

/// The operator type candidates of an op, or null when the table has none.
static const OpRow *lookupOpRow(mlir::Operation &op) {
  static const llvm::StringMap<const OpRow *> index = [] {
    llvm::StringMap<const OpRow *> map;
    for (const OpRow &row : kOpTable)
      map[row.opName] = &row;
    return map;
  }();
  return index.lookup(op.getName().getStringRef());
}

/// Ops that are wires, not hardware: they are no operations and their
/// results carry no dependence.
static bool isFree(mlir::Operation &op) {
  // Constants qualify. Since visitBlock skips them, their results never enter nodeOfValue, and
  // addUse then finds no producer to draw an edge from.
  return op.hasTrait<OpTrait::ConstantLike>();
}

//===----------------------------------------------------------------------===//
// Finding and naming loops
//===----------------------------------------------------------------------===//

static bool isExtractableLoop(mlir::Operation *op) {
  return isa<affine::AffineForOp, scf::ForOp>(op);
}

void import::collectInnermostLoops(mlir::Operation *root,
                                   SmallVectorImpl<mlir::Operation *> &loops) {
  // In program order; returns whether a loop was found under `op`. A loop
  // of any kind inside an affine.for or scf.for makes it not innermost.
  std::function<bool(mlir::Operation *)> visit = [&](mlir::Operation *op) {
    bool hasLoop = false;
    for (Region &region : op->getRegions())
      for (Block &block : region)
        for (mlir::Operation &inner : block) {
          bool innerHasLoop = visit(&inner);
          if (isExtractableLoop(&inner) && !innerHasLoop)
            loops.push_back(&inner);
          hasLoop |= innerHasLoop || isa<LoopLikeOpInterface>(inner);
        }
    return hasLoop;
  };
  visit(root);
}

/// The function (or other symbol) around `op`, and its name; null outside
/// any symbol.
static std::pair<mlir::Operation *, StringRef>
getEnclosingSymbol(mlir::Operation *op) {
  for (mlir::Operation *symbol = op->getParentOp(); symbol;
       symbol = symbol->getParentOp())
    if (auto name =
            symbol->getAttrOfType<StringAttr>(SymbolTable::getSymbolAttrName()))
      return {symbol, name.getValue()};
  return {nullptr, {}};
}

std::vector<std::string> import::nameLoops(ArrayRef<mlir::Operation *> loops) {
  std::vector<std::string> names;
  names.reserve(loops.size());
  llvm::DenseMap<mlir::Operation *, unsigned> countOfSymbol;
  // Symbols of one name in different symbol tables (functions @f in two
  // nested modules) give the same names: the table makes them unique.
  NameTable used;
  for (mlir::Operation *loop : loops) {
    auto [symbol, symbolName] = getEnclosingSymbol(loop);
    std::string position = "loop" + std::to_string(countOfSymbol[symbol]++);
    // MLIR loops carry no source line of their own: the position names
    // them.
    names.push_back(used.unique(
        symbol ? getLoopInstanceName(symbolName, /*line=*/0, position)
               : position));
  }
  return names;
}

//===----------------------------------------------------------------------===//
// The analysis
//===----------------------------------------------------------------------===//

ExtractedLoop::ExtractedLoop(mlir::Operation *loop)
    : loop(loop), model(loop->getLoc()) {}

/// The memref an access reaches through views and casts of another.
static Value getUnderlyingMemref(Value memref) {
  while (auto view = memref.getDefiningOp<ViewLikeOpInterface>()) {
    if (view.getViewSource() == memref)
      break;
    memref = view.getViewSource();
  }
  return memref;
}

/// The name of a memref as its program knows it: a global's symbol, a
/// function's argument by position, else the op that makes it, numbered
/// (`alloc0`).
static std::pair<std::string, bool> getMemrefName(Value memref) {
  if (auto global = memref.getDefiningOp<memref::GetGlobalOp>())
    return {sanitizeName(global.getName()), false};
  if (auto argument = dyn_cast<BlockArgument>(memref))
    return {"arg" + std::to_string(argument.getArgNumber()), false};
  return {sanitizeName(memref.getDefiningOp()->getName().stripDialect()), true};
}

/// How often the body of `loop` runs, for constant bounds.
static TripCount getTripCount(mlir::Operation *loop) {
  TripCount count;
  std::optional<uint64_t> trips;
  if (auto forOp = dyn_cast<affine::AffineForOp>(loop))
    trips = affine::getConstantTripCount(forOp);
  else if (auto forOp = dyn_cast<LoopLikeOpInterface>(loop))
    if (std::optional<APInt> constant = forOp.getStaticTripCount();
        constant && constant->getActiveBits() <= 63)
      trips = constant->getZExtValue();
  if (trips) {
    count.kind = TripCount::Kind::Constant;
    count.constant = *trips;
  }
  return count;
}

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

class LoopAnalyzer {
public:
  LoopAnalyzer(mlir::Operation *loop, const TargetModel &target,
               UnmodelledOp &unmodelled)
      : target(target), unmodelled(unmodelled), result(loop) {}

  std::optional<ExtractedLoop> run(StringRef name);

private:
  LogicalResult visitBlock(Block &block, unsigned predicate);
  LogicalResult visitIf(affine::AffineIfOp ifOp, unsigned predicate);
  unsigned addNode(mlir::Operation *op, StringRef operatorType,
                   unsigned array = kNone,
                   std::optional<unsigned> mergedResult = std::nullopt);
  /// Def-use dependences from the producers of `value` into `node`.
  void addUse(Value value, unsigned node);
  void addValueDependence(unsigned source, unsigned target);
  void addMemoryDependence(unsigned source, unsigned target, unsigned distance,
                           DependenceOrigin origin, StringRef reason = {},
                           std::optional<int64_t> maxDistance = std::nullopt);
  unsigned getArray(Value memref);
  LogicalResult fail(mlir::Operation *op, std::string reason) {
    unmodelled.op = op;
    unmodelled.reason = std::move(reason);
    return failure();
  }
  void addLoopCarriedDependences();
  void addMemoryDependences();
  void setIdentity(StringRef name);

  const TargetModel &target;
  UnmodelledOp &unmodelled;
  ExtractedLoop result;

  Block *body = nullptr;
  /// The loop's `iter_args` and what the terminator yields for them.
  ValueRange iterArgs;
  OperandRange yielded{nullptr, 0};
  bool isAffineLoop = false;

  llvm::DenseMap<Value, unsigned> nodeOfValue;
  /// Uses of each `iter_args` value, by argument index.
  llvm::DenseMap<unsigned, SmallVector<unsigned, 2>> usesOfIterArg;
  std::vector<Access> accesses;
  llvm::DenseMap<Value, unsigned> arrayOfMemref;
  NameTable arrayNames;
};
} // namespace

unsigned LoopAnalyzer::addNode(mlir::Operation *op, StringRef operatorType,
                               unsigned array,
                               std::optional<unsigned> mergedResult) {
  LoopModel &model = result.model;
  StringRef opName =
      mergedResult ? StringRef("merge") : op->getName().stripDialect();
  LoopOperation operation{
      (opName + "_" + std::to_string(model.operations.size())).str(),
      operatorType.str(), array, op->getNumResults() > 0 || mergedResult,
      op->getLoc()};
  result.origins.push_back({op, mergedResult});
  return model.addOperation(std::move(operation));
}

void LoopAnalyzer::addValueDependence(unsigned source, unsigned target) {
  LoopDependence dependence;
  dependence.source = source;
  dependence.target = target;
  result.model.addDependence(std::move(dependence));
}

void LoopAnalyzer::addMemoryDependence(unsigned source, unsigned target,
                                       unsigned distance,
                                       DependenceOrigin origin,
                                       StringRef reason,
                                       std::optional<int64_t> maxDistance) {
  LoopDependence dependence;
  dependence.source = source;
  dependence.target = target;
  dependence.distance = distance;
  dependence.kind = LoopDependence::Kind::Memory;
  dependence.origin = origin;
  dependence.reason = reason.str();
  dependence.maxDistance = maxDistance;
  result.model.addDependence(std::move(dependence));
}

unsigned LoopAnalyzer::getArray(Value memref) {
  Value object = getUnderlyingMemref(memref);
  auto [it, inserted] = arrayOfMemref.try_emplace(object, 0);
  if (inserted) {
    Array array;
    auto [name, numbered] = getMemrefName(object);
    array.name = arrayNames.unique(name, numbered);
    it->second = result.model.addArray(std::move(array));
  }
  return it->second;
}

void LoopAnalyzer::addUse(Value value, unsigned node) {
  auto it = nodeOfValue.find(value);
  if (it != nodeOfValue.end()) {
    addValueDependence(it->second, node);
    return;
  }
  auto arg = dyn_cast<BlockArgument>(value);
  if (!arg || arg.getOwner() != body)
    return;
  for (unsigned i = 0, e = iterArgs.size(); i < e; ++i)
    if (iterArgs[i] == value)
      usesOfIterArg[i].push_back(node);
}

LogicalResult LoopAnalyzer::visitIf(affine::AffineIfOp ifOp,
                                    unsigned predicate) {
  std::optional<StringRef> condition =
      target.resolveOperatorType(kConditionTypes);
  if (!condition)
    return fail(ifOp, "needs an operator type '" + kConditionTypes.str() +
                          "' for its condition, which the target lacks");
  std::optional<StringRef> merge = target.resolveOperatorType(kMergeTypes);
  if (ifOp.getNumResults() && !merge)
    return fail(ifOp, "needs an operator type '" + kMergeTypes.str() +
                          "' for its results, which the target lacks");
  unsigned cond = addNode(ifOp, *condition);
  if (predicate != kNone)
    addValueDependence(predicate, cond);
  for (Value operand : ifOp.getOperands())
    addUse(operand, cond);
  if (failed(visitBlock(*ifOp.getThenBlock(), cond)))
    return failure();
  if (ifOp.hasElse() && failed(visitBlock(*ifOp.getElseBlock(), cond)))
    return failure();
  for (unsigned r = 0, e = ifOp.getNumResults(); r < e; ++r) {
    unsigned node = addNode(ifOp, *merge, kNone, r);
    addValueDependence(cond, node);
    addUse(ifOp.getThenBlock()->getTerminator()->getOperand(r), node);
    addUse(ifOp.getElseBlock()->getTerminator()->getOperand(r), node);
    nodeOfValue[ifOp.getResult(r)] = node;
  }
  return success();
}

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
    if (op.getNumRegions())
      return fail(&op, "has regions that cannot be flattened");
    const OpRow *row = lookupOpRow(op);
    std::optional<StringRef> operatorType =
        row ? target.resolveOperatorType(row->operatorTypes) : std::nullopt;
    if (!operatorType)
      return fail(&op, "has no operator type in the target");

    Access access{kNone, &op, nullptr, false, false};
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
    unsigned node = addNode(&op, *operatorType,
                            access.memref ? getArray(access.memref) : kNone);
    for (Value operand : op.getOperands())
      addUse(operand, node);
    for (Value opResult : op.getResults())
      nodeOfValue[opResult] = node;

    if (access.memref) {
      access.node = node;
      accesses.push_back(access);
      // Predicated accesses wait for their condition; other ops run
      // speculatively.
      if (predicate != kNone)
        addValueDependence(predicate, node);
    }
  }
  return success();
}

void LoopAnalyzer::addLoopCarriedDependences() {
  for (unsigned i = 0, e = iterArgs.size(); i < e; ++i) {
    auto uses = usesOfIterArg.find(i);
    if (uses == usesOfIterArg.end())
      continue;
    // A value yielded for an iter_arg may itself be an iter_arg of the
    // previous iteration: follow the chain, one iteration per step.
    Value value = yielded[i];
    unsigned distance = 1;
    for (unsigned step = 0; step < e; ++step) {
      auto arg = dyn_cast<BlockArgument>(value);
      if (!arg || arg.getOwner() != body || arg.getArgNumber() == 0)
        break;
      value = yielded[arg.getArgNumber() - 1];
      ++distance;
    }
    auto source = nodeOfValue.find(value);
    if (source == nodeOfValue.end())
      continue;
    for (unsigned user : uses->second) {
      LoopDependence dependence;
      dependence.source = source->second;
      dependence.target = user;
      dependence.distance = distance;
      dependence.kind = LoopDependence::Kind::Carried;
      result.model.addDependence(std::move(dependence));
    }
  }
}

void LoopAnalyzer::addMemoryDependences() {
  if (accesses.empty())
    return;
  LocalAliasAnalysis aliasAnalysis;
  unsigned depth = 0;
  int64_t step = 1;
  if (auto forOp = dyn_cast<affine::AffineForOp>(result.loop)) {
    depth = affine::getNestingDepth(forOp) + 1;
    step = forOp.getStepAsInt();
  }
  using affine::DependenceResult;
  // The analysis counts in values of the induction variable.
  auto iterationsOf = [&](int64_t values) -> int64_t {
    int64_t distance = std::max<int64_t>(values, 1);
    return std::min<int64_t>((distance + step - 1) / step, kMaxDistance);
  };
  // One affine pair at `atDepth`: carried by this loop (depth) or within
  // one iteration (depth + 1).
  auto checkAffine =
      [&](const Access &src, const Access &dst, unsigned atDepth,
          SmallVector<affine::DependenceComponent, 2> &components) {
        affine::MemRefAccess srcAccess(src.op), dstAccess(dst.op);
        components.clear();
        return affine::checkMemrefAccessDependence(
                   srcAccess, dstAccess, atDepth,
                   /*dependenceConstraints=*/nullptr, &components)
            .value;
      };
  // A carried dependence the analysis answered for, with its distance.
  auto addCarried = [&](const Access &src, const Access &dst,
                        DependenceResult::ResultEnum answer,
                        ArrayRef<affine::DependenceComponent> components) {
    if (answer == DependenceResult::NoDependence)
      return;
    if (answer == DependenceResult::Failure) {
      addMemoryDependence(src.node, dst.node, 1, DependenceOrigin::Assumed,
                          reason::kNotAnalyzed);
      return;
    }
    const affine::DependenceComponent *component =
        depth <= components.size() ? &components[depth - 1] : nullptr;
    if (!component || !component->lb) {
      addMemoryDependence(src.node, dst.node, 1, DependenceOrigin::Assumed,
                          reason::kUnknownDistance);
      return;
    }
    int64_t distance = iterationsOf(*component->lb);
    std::optional<int64_t> largest;
    if (component->ub && iterationsOf(*component->ub) > distance)
      largest = iterationsOf(*component->ub);
    addMemoryDependence(src.node, dst.node, unsigned(distance),
                        DependenceOrigin::AffineAnalysis, {}, largest);
  };

  SmallVector<affine::DependenceComponent, 2> components;
  for (unsigned a = 0, n = accesses.size(); a < n; ++a) {
    for (unsigned b = a; b < n; ++b) {
      const Access &first = accesses[a], &second = accesses[b];
      if (!first.isWrite && !second.isWrite)
        continue;
      bool sameArray = result.model.operations[first.node].array ==
                       result.model.operations[second.node].array;
      if (isAffineLoop && first.isAffine && second.isAffine &&
          (first.memref == second.memref || !sameArray)) {
        // MLIR's affine analysis: distinct memrefs never alias.
        if (!sameArray)
          continue;
        // Carried by this loop, in both directions (once for a self pair).
        for (auto [src, dst] :
             {std::pair(&first, &second), std::pair(&second, &first)}) {
          DependenceResult::ResultEnum answer =
              checkAffine(*src, *dst, depth, components);
          addCarried(*src, *dst, answer, components);
          if (a == b)
            break;
        }
        // Within one iteration, in program order.
        if (a == b)
          continue;
        DependenceResult::ResultEnum within =
            checkAffine(first, second, depth + 1, components);
        if (within != DependenceResult::NoDependence)
          addMemoryDependence(first.node, second.node, 0,
                              within == DependenceResult::HasDependence
                                  ? DependenceOrigin::AffineAnalysis
                                  : DependenceOrigin::Assumed,
                              within == DependenceResult::HasDependence
                                  ? StringRef()
                                  : StringRef(reason::kNotAnalyzed));
        continue;
      }
      if (!sameArray && aliasAnalysis.alias(first.memref, second.memref).isNo())
        continue;
      // Cannot tell: in program order within an iteration, and every way
      // across iterations.
      StringRef why = sameArray ? reason::kNotAnalyzed : reason::kMayAlias;
      if (a != b)
        addMemoryDependence(first.node, second.node, 0,
                            DependenceOrigin::Assumed, why);
      addMemoryDependence(first.node, second.node, 1, DependenceOrigin::Assumed,
                          why);
      if (a != b)
        addMemoryDependence(second.node, first.node, 1,
                            DependenceOrigin::Assumed, why);
    }
  }
}

/// The source line of an op's file location; 0 without one.
static unsigned getSourceLine(mlir::Operation *op) {
  auto loc = op->getLoc()->findInstanceOf<FileLineColLoc>();
  return loc ? loc.getLine() : 0;
}

void LoopAnalyzer::setIdentity(StringRef name) {
  LoopModel &model = result.model;
  model.instanceName = name.str();
  model.tripCount = getTripCount(result.loop);
  LoopIdentity identity;
  // Plain variables: the lambda below captures them.
  auto enclosing = getEnclosingSymbol(result.loop);
  mlir::Operation *function = enclosing.first;
  StringRef functionName = enclosing.second;
  identity.function = functionName.str();
  // A loop is `<function>:<line>` where it has a file location, else the
  // k-th loop of its function in pre-order, so that loops of one nest
  // name the same parent.
  auto nameOf = [&](mlir::Operation *loop, unsigned line) {
    if (line)
      return (functionName + ":" + Twine(line)).str();
    unsigned index = 0, found = 0;
    if (function)
      function->walk<WalkOrder::PreOrder>([&](LoopLikeOpInterface other) {
        if (other.getOperation() == loop)
          found = index;
        ++index;
      });
    return (functionName + ":loop" + Twine(found)).str();
  };
  identity.line = getSourceLine(result.loop);
  identity.name =
      identity.line ? nameOf(result.loop, identity.line) : model.instanceName;
  for (mlir::Operation *outer = result.loop->getParentOp(); outer;
       outer = outer->getParentOp()) {
    if (!isa<LoopLikeOpInterface>(outer))
      continue;
    ++identity.depth;
    LoopIdentity::OuterLoop around;
    around.line = getSourceLine(outer);
    around.name = nameOf(outer, around.line);
    around.tripCount = getTripCount(outer);
    identity.outer.push_back(std::move(around));
  }
  if (!identity.outer.empty())
    identity.parent = identity.outer.front().name;
  model.identity = std::move(identity);
}

std::optional<ExtractedLoop> LoopAnalyzer::run(StringRef name) {
  mlir::Operation *loop = result.loop;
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
  if (result.model.operations.empty()) {
    (void)fail(loop, "has no operations to schedule");
    return std::nullopt;
  }
  addLoopCarriedDependences();
  addMemoryDependences();
  result.model.finalize();
  setIdentity(name);
  return std::move(result);
}

std::optional<ExtractedLoop> import::analyzeLoop(mlir::Operation *loop,
                                                 StringRef name,
                                                 const TargetModel &target,
                                                 UnmodelledOp &unmodelled) {
  return LoopAnalyzer(loop, target, unmodelled).run(name);
}
