//===- ProblemIR.cpp - The problem view to and from an instance -----------===//

#include "ssp/Scheduling/ProblemIR.h"

#include "ssp/PropertyArray.h"
#include "ssp/SSPAttributes.h"
#include "ssp/SSPOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/SymbolTable.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringSwitch.h"

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::sched;

//===----------------------------------------------------------------------===//
// Reading an instance
//===----------------------------------------------------------------------===//

static std::optional<double> getFloatValue(Attribute attr) {
  // A null attribute or one that is not a float gives no value; any float width is widened or
  // narrowed to double.
  if (auto floatAttr = dyn_cast_or_null<FloatAttr>(attr))
    return floatAttr.getValueAsDouble();
  return std::nullopt;
}

/// The mnemonic of the first of `AttrTs` that `properties` holds more than
/// once, or an empty string.
template <typename... AttrTs>
static StringRef findRepeatedProperty(ArrayAttr properties) {
  StringRef repeated;
  if (!properties)
    return repeated;
  // The checks run in the order of the template arguments, not of the array. With two limits
  // followed by two latencies, readOperatorType reports the latency, since LatencyAttr stands
  // first in its list.
  auto check = [&](auto isKind, StringRef mnemonic) {
    if (repeated.empty() && llvm::count_if(properties, isKind) > 1)
      repeated = mnemonic;
  };
  (check([](Attribute attr) { return isa<AttrTs>(attr); },
         AttrTs::getMnemonic()),
   ...);
  return repeated;
}

/// What operator and resource types share: their op, symbol name and limit.
template <typename ElementT, typename OpT>
static ElementT readSymbolAndLimit(OpT op) {
  ElementT element;
  element.op = op;
  if (StringAttr name = op.getSymNameAttr())
    element.name = name.getValue();
  if (auto limit = getFirstPropertyOf<LimitAttr>(op.getSspPropertiesAttr()))
    element.limit = limit.getValue();
  return element;
}

// Properties that are absent leave their fields unset. The fields have room for one value per
// kind, so a kind given twice is noted in repeatedProperty for later checks.
OperatorType sched::readOperatorType(OperatorTypeOp op) {
  OperatorType type = readSymbolAndLimit<OperatorType>(op);
  ArrayAttr properties = op.getSspPropertiesAttr();
  if (auto latency = getFirstPropertyOf<LatencyAttr>(properties))
    type.latency = latency.getValue();
  if (auto delay = getFirstPropertyOf<IncomingDelayAttr>(properties))
    type.incomingDelay = getFloatValue(delay.getValue());
  if (auto delay = getFirstPropertyOf<OutgoingDelayAttr>(properties))
    type.outgoingDelay = getFloatValue(delay.getValue());
  type.repeatedProperty =
      findRepeatedProperty<LatencyAttr, IncomingDelayAttr, OutgoingDelayAttr,
                           LimitAttr>(properties);
  return type;
}

Resource sched::readResourceType(ResourceTypeOp op) {
  Resource resource = readSymbolAndLimit<Resource>(op);
  resource.repeatedProperty =
      findRepeatedProperty<LimitAttr>(op.getSspPropertiesAttr());
  return resource;
}

namespace {
/// Resolves and numbers the operator and resource types of one instance;
/// every distinct reference is looked up once.
class TypeResolver {
public:
  // Operator types of the instance's own library are numbered here, linked or not, while those
  // from elsewhere follow at their first reference. Resource libraries are only collected: a
  // resource type gets its number when an operation first links it.
  TypeResolver(InstanceOp instance, Problem &problem)
      : instance(instance), problem(problem) {
    operatorLibrary = instance.getOperatorLibrary();
    for (Region &body : instance->getRegions())
      for (Block &block : body)
        for (mlir::Operation &op : block)
          if (isa<ResourceLibraryOp>(op))
            resourceLibraries.push_back(&op);
    // The types of the instance's own library first, in their order.
    if (operatorLibrary)
      for (Region &body : operatorLibrary->getRegions())
        for (Block &block : body)
          for (mlir::Operation &op : block)
            if (auto type = dyn_cast<OperatorTypeOp>(op))
              addOperatorType(type);
  }

  /// The operator type `reference` names, or kNone.
  unsigned resolveOperatorType(SymbolRefAttr reference) {
    // The entry is made before the lookup, so a reference that fails is remembered as kNone too
    // and is not searched for again.
    auto [it, inserted] = operatorTypeOfReference.try_emplace(reference, kNone);
    if (!inserted)
      return it->second;
    // The one-element ArrayRef points at this local, which must therefore live until the lookup
    // returns. Without an operator library the list is empty.
    mlir::Operation *libraryOp = operatorLibrary;
    mlir::Operation *found = lookupLinkedType(
        instance,
        libraryOp ? ArrayRef(libraryOp) : ArrayRef<mlir::Operation *>(),
        reference, symbolTables);
    unsigned index = kNone;
    // A symbol that names some other kind of op counts as not found; readOperationProperties then
    // records the reference as unresolved.
    if (auto type = dyn_cast_or_null<OperatorTypeOp>(found))
      index = addOperatorType(type);
    operatorTypeOfReference[reference] = index;
    return index;
  }

  /// The resource type `reference` names, or kNone.
  unsigned resolveResource(SymbolRefAttr reference) {
    auto [it, inserted] = resourceOfReference.try_emplace(reference, kNone);
    if (!inserted)
      return it->second;
    mlir::Operation *found =
        lookupLinkedType(instance, resourceLibraries, reference, symbolTables);
    unsigned index = kNone;
    if (auto type = dyn_cast_or_null<ResourceTypeOp>(found)) {
      // Two different references can name the same op, so the op has its own map: the second
      // reference gets the number already given instead of a second copy of the resource.
      auto [typeIt, isNew] =
          resourceOfOp.try_emplace(type.getOperation(), kNone);
      if (isNew) {
        problem.resources.push_back(readResourceType(type));
        // The number is the position just filled, so the push must come first: the first resource
        // gets 0, the next 1.
        typeIt->second = problem.resources.size() - 1;
      }
      index = typeIt->second;
    }
    resourceOfReference[reference] = index;
    return index;
  }

private:
  // Shared by the constructor and resolveOperatorType, so a type of the own library that an
  // operation links later keeps its early number.
  unsigned addOperatorType(OperatorTypeOp type) {
    auto [it, inserted] =
        operatorTypeOfOp.try_emplace(type.getOperation(), kNone);
    if (inserted) {
      problem.operatorTypes.push_back(readOperatorType(type));
      it->second = problem.operatorTypes.size() - 1;
    }
    return it->second;
  }

  InstanceOp instance;
  Problem &problem;
  OperatorLibraryOp operatorLibrary;
  SmallVector<mlir::Operation *, 2> resourceLibraries;
  // Keeps the symbol tables built for one lookup for the next ones, so symbols must not be
  // renamed, added or erased while the resolver is in use.
  SymbolTableCollection symbolTables;
  // Attributes are uniqued in their context, so equal references are the same key wherever they
  // are written.
  llvm::DenseMap<Attribute, unsigned> operatorTypeOfReference;
  llvm::DenseMap<Attribute, unsigned> resourceOfReference;
  llvm::DenseMap<mlir::Operation *, unsigned> operatorTypeOfOp;
  llvm::DenseMap<mlir::Operation *, unsigned> resourceOfOp;
};
} // namespace

// Takes any attribute, not just a symbol reference, because a linked resource list may hold an
// element of another kind that the message has to show.
static std::string printReference(Attribute reference) {
  std::string text;
  llvm::raw_string_ostream os(text);
  os << reference;
  return text;
}

/// Records a reference of `op` (operation `index`, or kNone) that did not
/// resolve, for the input check.
static void addUnresolved(Problem &problem, mlir::Operation *op, unsigned index,
                          std::string message) {
  problem.unresolved.push_back({op, index, std::move(message)});
}

namespace {
/// The operations of a graph, numbered in graph order.
struct GraphNumbering {
  // The position in this list is also the operation's index in problem.operations; buildProblem
  // relies on that when it enumerates the list.
  SmallVector<OperationOp> ops;
  // Used for operands, which lead to their defining op; auxiliary dependences go by name instead.
  llvm::DenseMap<mlir::Operation *, unsigned> indexOfOp;
  /// The first operation of a name: the one symbol lookup finds.
  llvm::DenseMap<Attribute, unsigned> indexOfName;
};
} // namespace

/// Numbers the operations of `graph` into `problem` (auxiliary dependences
/// may name later ones, so this comes before any dependence is read) and
/// reserves room for their dependences.
static GraphNumbering numberOperations(DependenceGraphOp graph,
                                       Problem &problem) {
  GraphNumbering numbering;
  for (Region &body : graph->getRegions())
    for (Block &block : body)
      for (mlir::Operation &op : block)
        if (auto operation = dyn_cast<OperationOp>(op))
          numbering.ops.push_back(operation);
  numbering.indexOfOp.reserve(numbering.ops.size());
  numbering.indexOfName.reserve(numbering.ops.size());
  problem.operations.reserve(numbering.ops.size());
  // An upper bound for the reservation: list entries that only give an operand its distance add no
  // edge. Two operands with one distance entry and one auxiliary entry reserve 4 places for at
  // most 3 edges.
  size_t numDependences = 0;
  for (OperationOp op : numbering.ops) {
    numDependences += op->getNumOperands();
    if (ArrayAttr dependences = op.getDependencesAttr())
      numDependences += dependences.size();
  }
  problem.dependences.reserve(numDependences);
  for (OperationOp op : numbering.ops) {
    unsigned index = problem.operations.size();
    sched::Operation operation;
    operation.op = op;
    // An unnamed operation keeps its number but cannot be the source of an auxiliary dependence.
    // For a repeated name, try_emplace leaves the first index in place.
    if (StringAttr name = op.getSymNameAttr()) {
      operation.name = name.getValue();
      numbering.indexOfName.try_emplace(name, index);
    }
    problem.operations.push_back(std::move(operation));
    numbering.indexOfOp[op] = index;
  }
  return numbering;
}

/// Reads the linked types and the solution of operation `target`.
static void readOperationProperties(OperationOp op, unsigned target,
                                    TypeResolver &types, Problem &problem) {
  // This reference stays valid through the calls below: resolving types grows the lists of
  // operator types, resources and unresolved references, but not the list of operations.
  sched::Operation &operation = problem.operations[target];
  // One scan of the properties; the first of each kind counts.
  LinkedOperatorTypeAttr linkedType;
  LinkedResourceTypesAttr linkedResources;
  StartTimeAttr start;
  StartTimeInCycleAttr startInCycle;
  if (ArrayAttr properties = op.getSspPropertiesAttr()) {
    for (Attribute element : properties) {
      if (auto attr = dyn_cast<LinkedOperatorTypeAttr>(element)) {
        if (!linkedType)
          linkedType = attr;
      } else if (auto attr = dyn_cast<LinkedResourceTypesAttr>(element)) {
        if (!linkedResources)
          linkedResources = attr;
      } else if (auto attr = dyn_cast<StartTimeAttr>(element)) {
        if (!start)
          start = attr;
      } else if (auto attr = dyn_cast<StartTimeInCycleAttr>(element)) {
        if (!startInCycle)
          startInCycle = attr;
      }
    }
  }

  if (auto linked = linkedType) {
    SymbolRefAttr reference = linked.getValue();
    operation.operatorType = types.resolveOperatorType(reference);
    // The failure is recorded and reading goes on; the operation stays in the view with kNone as
    // its operator type.
    if (operation.operatorType == kNone)
      addUnresolved(problem, op, target,
                    "linked operator type " + printReference(reference) +
                        " does not name an operator type");
  }
  if (auto linked = linkedResources) {
    ArrayAttr references = linked.getValue();
    for (Attribute element :
         references ? references.getValue() : ArrayRef<Attribute>()) {
      // An element that is not a symbol reference takes the same path as a name that is not found.
      auto reference = dyn_cast<SymbolRefAttr>(element);
      unsigned resource = reference ? types.resolveResource(reference) : kNone;
      if (resource == kNone) {
        addUnresolved(problem, op, target,
                      "linked resource type " + printReference(element) +
                          " does not name a resource type");
        continue;
      }
      // Only resolved numbers get here, so resources can be used as an index without a check for
      // kNone. A type linked twice is listed twice.
      operation.resources.push_back(resource);
    }
  }
  if (start)
    operation.startTime = start.getValue();
  if (startInCycle)
    operation.startTimeInCycle = getFloatValue(startInCycle.getValue());
}

/// Reads the dependences into operation `target`: its operands first, in
/// order, with the distances its dependence list gives them, then the
/// auxiliary dependences of the list.
static void readDependences(OperationOp op, unsigned target,
                            const GraphNumbering &numbering, Problem &problem) {
  unsigned numOperands = op->getNumOperands();
  // Operands without an entry in the list keep distance 0. With two operands and one entry giving
  // operand 1 distance 2, this becomes 0, 2.
  SmallVector<unsigned, 4> operandDistance(numOperands, 0);
  ArrayAttr dependences = op.getDependencesAttr();
  if (dependences) {
    for (Attribute element : dependences) {
      auto dependence = dyn_cast_or_null<DependenceAttr>(element);
      // Entries with a source reference are auxiliary and wait for the second pass, after the
      // operand edges.
      if (!dependence || dependence.getSourceRef())
        continue;
      // An index beyond the operands is ignored. When several entries give a distance for one
      // operand, the last one counts.
      if (dependence.getOperandIdx() < numOperands)
        if (auto dist =
                getFirstPropertyOf<DistanceAttr>(dependence.getProperties()))
          operandDistance[dependence.getOperandIdx()] = dist.getValue();
    }
  }
  for (unsigned i = 0; i < numOperands; ++i) {
    // A block argument has no defining op, and an op outside the graph is not in the map. Both are
    // recorded as unresolved and add no edge, so there can be fewer operand edges than operands.
    mlir::Operation *definingOp = op->getOperand(i).getDefiningOp();
    auto it = definingOp ? numbering.indexOfOp.find(definingOp)
                         : numbering.indexOfOp.end();
    if (it == numbering.indexOfOp.end()) {
      addUnresolved(problem, op, target,
                    "operand " + std::to_string(i) +
                        " is not the result of an operation of the graph");
      continue;
    }
    problem.addDependence(it->second, target, operandDistance[i],
                          /*isAuxiliary=*/false);
  }
  if (!dependences)
    return;
  for (Attribute element : dependences) {
    auto dependence = dyn_cast_or_null<DependenceAttr>(element);
    if (!dependence || !dependence.getSourceRef())
      continue;
    FlatSymbolRefAttr source = dependence.getSourceRef();
    // The whole graph is numbered by now, so the source may stand later in the graph or be the
    // target itself.
    auto it = numbering.indexOfName.find(source.getAttr());
    if (it == numbering.indexOfName.end()) {
      addUnresolved(problem, op, target,
                    "auxiliary dependence " + printReference(source) +
                        " does not name an operation of the graph");
      continue;
    }
    // A dependence that names no distance stays within one iteration.
    unsigned distance = 0;
    if (auto dist =
            getFirstPropertyOf<DistanceAttr>(dependence.getProperties()))
      distance = dist.getValue();
    problem.addDependence(it->second, target, distance,
                          /*isAuxiliary=*/true);
  }
}

// Reads types first, then numbers the operations, then reads each one's properties and
// dependences, as each step uses the numbers of the one before. References that do not resolve are
// gathered in the problem rather than stopping the read, so the result is not null.
std::unique_ptr<Problem> sched::buildProblem(InstanceOp instance) {
  auto problem = std::make_unique<Problem>();
  problem->instanceOp = instance;
  if (StringAttr name = instance.getSymNameAttr())
    problem->instanceName = name.getValue().str();
  if (StringAttr name = instance.getProblemNameAttr()) {
    problem->problemName = name.getValue().str();
    problem->kind = parseProblemKind(name.getValue());
  }
  if (auto ii = getFirstPropertyOf<InitiationIntervalAttr>(
          instance.getSspPropertiesAttr()))
    problem->initiationInterval = ii.getValue();

  TypeResolver types(instance, *problem);
  // Without a graph the view holds the instance's own properties and the operator types already
  // numbered by the resolver, but no operations.
  DependenceGraphOp graph = instance.getDependenceGraph();
  if (!graph)
    return problem;
  GraphNumbering numbering = numberOperations(graph, *problem);
  for (auto [target, op] : llvm::enumerate(numbering.ops)) {
    readOperationProperties(op, target, types, *problem);
    readDependences(op, target, numbering, *problem);
  }
  // Runs once all operations, linked types and edges have been added; anything added to the view
  // later would be missing from this step.
  problem->finalize();
  return problem;
}

//===----------------------------------------------------------------------===//
// Writing the solution back
//===----------------------------------------------------------------------===//

/// `properties` with the first attribute of kind `AttrT` replaced by
/// `value`, or `value` appended; `properties` itself when nothing changes.
template <typename AttrT>
static ArrayAttr replaceProperty(MLIRContext *context, ArrayAttr properties,
                                 Attribute value) {
  // A null array is treated as empty, so the value becomes its only element.
  ArrayRef<Attribute> elements =
      properties ? properties.getValue() : ArrayRef<Attribute>();
  SmallVector<Attribute, 8> updated(elements.begin(), elements.end());
  bool replaced = false;
  for (Attribute &element : updated) {
    if (isa<AttrT>(element)) {
      // Attributes are uniqued, so this compares identity. Handing back the same array lets
      // writeSolution see that nothing changed and skip the write.
      if (element == value)
        return properties;
      element = value;
      replaced = true;
      // Only the first of a kind is replaced, in its old position, because that is the one
      // readOperationProperties takes; later repeats stay as they are.
      break;
    }
  }
  if (!replaced)
    updated.push_back(value);
  return ArrayAttr::get(context, updated);
}

// Updates the ops the view was read from, in place. An operation without an op is skipped, and an
// unset start time leaves what the IR already holds rather than erasing it.
void sched::writeSolution(InstanceOp instance, const Problem &problem) {
  MLIRContext *context = instance.getContext();
  // Starts within a cycle are written for chaining problem kinds only; an instance of unknown kind
  // gets none.
  bool chaining = problem.kind && isChaining(*problem.kind);
  Type f32 = Float32Type::get(context);
  for (const Operation &operation : problem.operations) {
    auto op = dyn_cast_or_null<OperationOp>(operation.op);
    if (!op)
      continue;
    ArrayAttr properties = op.getSspPropertiesAttr();
    ArrayAttr updated = properties;
    if (operation.startTime)
      updated = replaceProperty<StartTimeAttr>(
          context, updated, StartTimeAttr::get(context, *operation.startTime));
    if (chaining && operation.startTimeInCycle) {
      // Keep the float type of an earlier value unless it is narrower than
      // f32, which would round the start past its inputs' arrival.
      Type type = f32;
      // An earlier f64 value keeps f64, an f16 one gives way to f32, and with no earlier value f32
      // is used.
      if (auto old = getFirstPropertyOf<StartTimeInCycleAttr>(updated))
        if (FloatAttr value = old.getValue())
          if (auto floatType = dyn_cast<FloatType>(value.getType()))
            if (floatType.getWidth() >= 32)
              type = floatType;
      updated = replaceProperty<StartTimeInCycleAttr>(
          context, updated,
          StartTimeInCycleAttr::get(
              context, FloatAttr::get(type, *operation.startTimeInCycle)));
    }
    if (updated != properties)
      op.setSspPropertiesAttr(updated);
  }
  // Written whenever the view has an interval, whatever the problem kind; materializeProblem asks
  // for a cyclic kind as well.
  if (problem.initiationInterval) {
    ArrayAttr properties = instance.getSspPropertiesAttr();
    ArrayAttr updated = replaceProperty<InitiationIntervalAttr>(
        context, properties,
        InitiationIntervalAttr::get(context, *problem.initiationInterval));
    if (updated != properties)
      instance.setSspPropertiesAttr(updated);
  }
}

/// Operator types with a limit are resources of the view but not of the IR.
static bool isResourceType(const Resource &resource) {
  return resource.operatorType == kNone;
}

/// Creates an empty library op named `name` (no name when empty) at the
/// builder's insertion point and moves the insertion point into its body;
/// the caller holds a guard that restores it.
template <typename LibraryOpT>
static void enterLibrary(OpBuilder &builder, Location loc, StringRef name) {
  auto library = LibraryOpT::create(builder, loc);
  if (!name.empty())
    library.setSymName(name);
  // Taking front() depends on the create call having given the library body a block.
  builder.setInsertionPointToStart(&library.getBody().front());
}

/// The operator library with every operator type of `problem`, at the
/// builder's insertion point.
static void writeOperatorLibrary(OpBuilder &builder, Location loc,
                                 const Problem &problem,
                                 const MaterializeOptions &options) {
  MLIRContext *context = builder.getContext();
  Type f32 = Float32Type::get(context);
  // Puts the insertion point back behind the library on return, so that the next op is created
  // after it and not inside it.
  OpBuilder::InsertionGuard guard(builder);
  enterLibrary<OperatorLibraryOp>(builder,
                                  options.operatorLibraryLocation.value_or(loc),
                                  options.operatorLibraryName);
  SmallVector<Attribute, 4> properties;
  // Types read from other libraries are written here as well, which is what lets
  // getOperationProperties link each type by its flat name.
  for (const OperatorType &type : problem.operatorTypes) {
    // The buffer is shared by all types, so the properties of the previous one must go first.
    properties.clear();
    if (type.latency)
      properties.push_back(LatencyAttr::get(context, *type.latency));
    // Delays are held as doubles but written as f32, so a value such as 0.1 is rounded to the
    // nearest f32.
    if (type.incomingDelay)
      properties.push_back(IncomingDelayAttr::get(
          context, FloatAttr::get(f32, *type.incomingDelay)));
    if (type.outgoingDelay)
      properties.push_back(OutgoingDelayAttr::get(
          context, FloatAttr::get(f32, *type.outgoingDelay)));
    if (type.limit)
      properties.push_back(LimitAttr::get(context, *type.limit));
    // A type with no op behind it has no location of its own and takes that of the instance.
    OperatorTypeOp::create(builder, type.op ? type.op->getLoc() : loc,
                           type.name, builder.getArrayAttr(properties));
  }
}

/// The resource library with every resource type of `problem`, when there
/// is one or the options ask for it.
static void writeResourceLibrary(OpBuilder &builder, Location loc,
                                 const Problem &problem,
                                 const MaterializeOptions &options) {
  // Looks for real resource types, not just a filled list: when all resources stand for limited
  // operator types, no library is written unless the options ask for one.
  if (!options.alwaysWriteResourceLibrary &&
      !llvm::any_of(problem.resources, isResourceType))
    return;
  MLIRContext *context = builder.getContext();
  OpBuilder::InsertionGuard guard(builder);
  enterLibrary<ResourceLibraryOp>(builder,
                                  options.resourceLibraryLocation.value_or(loc),
                                  options.resourceLibraryName);
  for (const Resource &resource : problem.resources) {
    // The limit of such a resource is already written on its operator type by
    // writeOperatorLibrary.
    if (!isResourceType(resource))
      continue;
    ArrayAttr properties =
        resource.limit
            ? builder.getArrayAttr(LimitAttr::get(context, *resource.limit))
            : builder.getArrayAttr({});
    ResourceTypeOp::create(builder, resource.op ? resource.op->getLoc() : loc,
                           resource.name, properties);
  }
}

/// Whether each operation gets an SSA result.
static std::vector<bool>
getOperationsWithResult(const Problem &problem,
                        const MaterializeOptions &options) {
  std::vector<bool> hasResult(problem.size(), false);
  // The callback, when set, decides alone. If it denies a result to the source of a value
  // dependence, getOperationDependences writes that dependence as a reference by name.
  if (options.operationHasResult) {
    for (unsigned i = 0, n = problem.size(); i < n; ++i)
      hasResult[i] = options.operationHasResult(i);
  } else {
    // By default an operation gets a result when at least one value dependence starts from it,
    // even if all its users end up written as references.
    for (const Dependence &dependence : problem.dependences)
      if (!dependence.isAuxiliary)
        hasResult[dependence.source] = true;
  }
  return hasResult;
}

/// The operands of operation `i` (the results of its SSA-operand
/// dependences' sources, in order) and its dependence list: the distances of
/// those operands, then the auxiliary dependences.
static void getOperationDependences(OpBuilder &builder, const Problem &problem,
                                    unsigned i, ArrayRef<Value> resultOf,
                                    SmallVectorImpl<Value> &operands,
                                    SmallVectorImpl<Attribute> &dependences) {
  MLIRContext *context = builder.getContext();
  // The caller passes the same two buffers for every operation, so what the previous one left must
  // be dropped.
  operands.clear();
  dependences.clear();
  // Held back until the operands are complete, because their indices start after the last operand.
  SmallVector<unsigned, 4> auxiliary;
  for (unsigned e : problem.getInEdges(i)) {
    const Dependence &dependence = problem.dependences[e];
    // An operand must be defined before its use: a value dependence on this
    // or a later operation (or one whose source has no result) can only be
    // written as a reference to its source.
    if (dependence.isAuxiliary || !resultOf[dependence.source]) {
      auxiliary.push_back(e);
      continue;
    }
    // A def-use dependence across iterations keeps its distance on the
    // operand.
    if (dependence.distance)
      dependences.push_back(
          DependenceAttr::get(context, operands.size(), FlatSymbolRefAttr(),
                              builder.getArrayAttr(DistanceAttr::get(
                                  context, dependence.distance))));
    // Comes after the distance entry, which uses the size before this push as the operand's index.
    // For value edges from a with distance 0 and b with distance 1, the operands are a, b and the
    // single distance entry names operand 1.
    operands.push_back(resultOf[dependence.source]);
  }
  // With two operands the auxiliary entries get indices 2, 3 and so on. readDependences goes by
  // the source reference of these entries and does not use their index.
  for (auto [k, e] : llvm::enumerate(auxiliary)) {
    const Dependence &dependence = problem.dependences[e];
    // Stays null for distance 0, which readDependences takes as the default.
    ArrayAttr distance;
    if (dependence.distance)
      distance =
          builder.getArrayAttr(DistanceAttr::get(context, dependence.distance));
    // The source is written by name alone, so it needs one, and the name should be unique: on
    // reading back, the first operation of that name is taken.
    dependences.push_back(DependenceAttr::get(
        context, operands.size() + k,
        FlatSymbolRefAttr::get(context,
                               problem.operations[dependence.source].name),
        distance));
  }
}

/// The properties of operation `i`: its operator type, the resource types
/// it uses, and its solution.
static ArrayAttr getOperationProperties(OpBuilder &builder,
                                        const Problem &problem, unsigned i) {
  MLIRContext *context = builder.getContext();
  const sched::Operation &operation = problem.operations[i];
  SmallVector<Attribute, 4> properties;
  if (operation.operatorType != kNone)
    properties.push_back(LinkedOperatorTypeAttr::get(
        context,
        FlatSymbolRefAttr::get(
            context, problem.operatorTypes[operation.operatorType].name)));
  SmallVector<Attribute, 4> uses;
  // Numbers that stand for a limited operator type are left out, as the link to the operator type
  // already implies them.
  for (unsigned r : operation.resources)
    if (isResourceType(problem.resources[r]))
      uses.push_back(
          FlatSymbolRefAttr::get(context, problem.resources[r].name));
  if (!uses.empty())
    properties.push_back(
        LinkedResourceTypesAttr::get(context, builder.getArrayAttr(uses)));
  // Unlike in writeSolution, both starts are written whenever they are set, without regard to the
  // problem kind.
  if (operation.startTime)
    properties.push_back(StartTimeAttr::get(context, *operation.startTime));
  if (operation.startTimeInCycle)
    properties.push_back(StartTimeInCycleAttr::get(
        context, FloatAttr::get(Float32Type::get(context),
                                *operation.startTimeInCycle)));
  return builder.getArrayAttr(properties);
}

/// The dependence graph with one operation per operation of `problem`.
static void writeDependenceGraph(OpBuilder &builder, Location loc,
                                 const Problem &problem,
                                 const MaterializeOptions &options) {
  auto graph = DependenceGraphOp::create(builder, loc);
  // Created after the graph op, so the guard restores the point behind the graph once its body is
  // filled.
  OpBuilder::InsertionGuard guard(builder);
  builder.setInsertionPointToStart(&graph.getBody().front());
  std::vector<bool> hasResult = getOperationsWithResult(problem, options);
  // Starts as null values and is filled as the ops are created. While operation 1 is written, a
  // value edge from operation 2 or from 1 itself still finds null and becomes a reference.
  std::vector<Value> resultOf(problem.size());
  SmallVector<Value, 4> operands;
  SmallVector<Attribute, 4> dependences;
  for (unsigned i = 0, n = problem.size(); i < n; ++i) {
    const sched::Operation &operation = problem.operations[i];
    getOperationDependences(builder, problem, i, resultOf, operands,
                            dependences);
    // Either empty or with one location per operation, indexed like problem.operations.
    Location opLoc = options.operationLocations.empty()
                         ? loc
                         : options.operationLocations[i];
    auto op = OperationOp::create(
        builder, opLoc, hasResult[i] ? 1 : 0, operands,
        operation.name.empty() ? StringAttr()
                               : builder.getStringAttr(operation.name),
        dependences.empty() ? ArrayAttr() : builder.getArrayAttr(dependences),
        getOperationProperties(builder, problem, i));
    // Must follow the creation of the op: later operations take this value as their operand.
    if (hasResult[i])
      resultOf[i] = op->getResult(0);
    // The hook sees the finished op with its operands and properties, before the next operation is
    // created.
    if (options.decorateOperation)
      options.decorateOperation(i, op);
  }
}

// Builds a new instance from the view alone and leaves the view unchanged. The caller's insertion
// point is restored on return, so it does not end up inside the new instance.
InstanceOp sched::materializeProblem(OpBuilder &builder, Location loc,
                                     const Problem &problem,
                                     const MaterializeOptions &options) {
  MLIRContext *context = builder.getContext();
  OpBuilder::InsertionGuard guard(builder);
  ArrayAttr instanceProperties;
  // An interval on a problem that is not cyclic, or whose kind is unknown, is not written; the
  // properties then stay null.
  if (problem.kind && isCyclic(*problem.kind) && problem.initiationInterval)
    instanceProperties = builder.getArrayAttr(
        InitiationIntervalAttr::get(context, *problem.initiationInterval));
  auto instance = InstanceOp::create(builder, loc,
                                     builder.getStringAttr(problem.problemName),
                                     instanceProperties);
  if (!problem.instanceName.empty())
    instance.setSymName(problem.instanceName);
  // The three writers below each add at this point and restore it behind their op, so their calls
  // set the order in the body: operator library, resource library if there is one, graph.
  builder.setInsertionPointToStart(&instance.getBody().front());
  writeOperatorLibrary(builder, loc, problem, options);
  writeResourceLibrary(builder, loc, problem, options);
  writeDependenceGraph(builder, loc, problem, options);
  return instance;
}
