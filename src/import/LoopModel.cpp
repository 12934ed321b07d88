//===- LoopModel.cpp - The loop model and its instances -------------------===//

#include "ssp/Import/LoopModel.h"

#include "ssp/SSPAttributes.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FormatVariadic.h"

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::import;

//===----------------------------------------------------------------------===//
// Naming
//===----------------------------------------------------------------------===//

std::string import::sanitizeName(llvm::StringRef name) {
  // Only ASCII letters, digits and '_' survive; every other byte becomes '_', so "a.b-1" gives
  // "a_b_1". Different inputs can therefore give the same result ("a.b" and "a_b"), and a caller
  // that needs distinct names must see to that itself.
  std::string result;
  result.reserve(name.size());
  for (char c : name)
    result.push_back(llvm::isAlnum(c) || c == '_' ? c : '_');
  // The empty test has to come first, because front() needs at least one character. A leading
  // digit gets a prefix too: "3x" becomes "_3x" and an empty name becomes "_".
  if (result.empty() || llvm::isDigit(result.front()))
    result.insert(result.begin(), '_');
  return result;
}

std::string NameTable::unique(llvm::StringRef base, bool numbered) {
  // The counter belongs to the base and is shared by both styles, while `used` covers the names of
  // all bases. With base "a" in a fresh table, a numbered call gives "a0", a plain call gives "a",
  // and the next plain call gives "a_1".
  unsigned &counter = counters[base];
  std::string name;
  if (!numbered && !used.contains(base)) {
    name = base.str();
  } else {
    // A candidate may already be taken through another base: "a0" may have been asked for as a
    // plain name. The counter advances on every try, so the loop moves on to the next free number.
    do
      name = (base + (numbered ? "" : "_") + llvm::Twine(counter++)).str();
    while (used.contains(name));
  }
  // Recording the name here, for both branches, is what keeps later calls from handing it out
  // again.
  used.insert(name);
  return name;
}

std::string import::getLoopInstanceName(llvm::StringRef function, unsigned line,
                                        llvm::StringRef fallback) {
  std::string base = sanitizeName(function);
  if (line != 0)
    return base + "_l" + std::to_string(line);
  return base + "_" + sanitizeName(fallback);
}

//===----------------------------------------------------------------------===//
// Provenance
//===----------------------------------------------------------------------===//

std::string import::describeProvenance(DependenceOrigin origin,
                                       llvm::StringRef reason) {
  switch (origin) {
  case DependenceOrigin::Polyhedral:
    return "proven (polyhedral)";
  case DependenceOrigin::DependenceAnalysis:
    return "proven (DependenceAnalysis)";
  case DependenceOrigin::AffineAnalysis:
    return "proven (affine analysis)";
  case DependenceOrigin::Declared:
    return "declared (parallel accesses)";
  case DependenceOrigin::Assumed:
    return ("assumed: " + reason).str();
  }
  llvm_unreachable("unknown dependence origin");
}

std::string import::describeProvenDependence(const LoopDependence &dependence) {
  std::string text;
  switch (dependence.origin) {
  case DependenceOrigin::Polyhedral:
    text = "polyhedral";
    break;
  case DependenceOrigin::DependenceAnalysis:
    text = "DependenceAnalysis";
    break;
  case DependenceOrigin::AffineAnalysis:
    text = "affine analysis";
    break;
  case DependenceOrigin::Declared:
  case DependenceOrigin::Assumed:
    // These two origins carry no analysis name or distance range to report, so they use the
    // general wording.
    return describeProvenance(dependence.origin, dependence.reason);
  }
  // A range is added only if the distance varies. With distance 1, a maximum of 3 adds "distances
  // 1..3" and a maximum of 1 adds nothing. A missing maximum reads as "1 and up" for polyhedral
  // results alone; for the other analyses it adds nothing.
  if (dependence.maxDistance && *dependence.maxDistance != dependence.distance)
    text += ", distances " + std::to_string(dependence.distance) + ".." +
            std::to_string(*dependence.maxDistance);
  else if (!dependence.maxDistance &&
           dependence.origin == DependenceOrigin::Polyhedral)
    text += ", distances " + std::to_string(dependence.distance) + " and up";
  return text;
}

//===----------------------------------------------------------------------===//
// The loop model
//===----------------------------------------------------------------------===//

unsigned LoopModel::addOperation(LoopOperation operation) {
  // The returned index is the handle by which dependences name their source and target, so
  // operations must keep their positions once added.
  operations.push_back(std::move(operation));
  return operations.size() - 1;
}

unsigned LoopModel::addArray(Array array) {
  // The returned index is what an operation stores in its `array` field; sched::kNone there means
  // that it accesses no array.
  arrays.push_back(std::move(array));
  return arrays.size() - 1;
}

void LoopModel::addDependence(LoopDependence dependence) {
  bool isValue = dependence.kind == LoopDependence::Kind::Value;
  // Value dependences and all other kinds are indexed apart, so one pair of operations can have an
  // entry of each sort until finalize() drops the redundant one.
  auto key = [&](bool value) {
    return std::make_tuple(dependence.source, dependence.target,
                           unsigned(value));
  };
  if (isValue) {
    // An SSA operand makes an auxiliary dependence on the same source
    // redundant: a shorter distance is the stronger constraint.
    if (auto it = indexOf.find(key(false)); it != indexOf.end())
      redundant[it->second] = true;
    // Only the first value dependence of a pair is stored, for instance when an operation uses the
    // same result for two operands.
    if (!indexOf.try_emplace(key(true), dependences.size()).second)
      return;
  } else {
    // The reverse order of arrival: the operand is already recorded, so the auxiliary dependence
    // is not stored at all.
    if (indexOf.count(key(true)))
      return;
    // The index recorded is the slot that the push_back at the end will fill, so nothing may be
    // appended in between.
    auto [it, inserted] = indexOf.try_emplace(key(false), dependences.size());
    if (!inserted) {
      LoopDependence &existing = dependences[it->second];
      if (redundant[it->second])
        return;
      // One auxiliary dependence per pair survives: the one with the shortest distance, and on a
      // tie a proven one over an assumed one. An assumed distance 1 gives way to a proven distance
      // 1, but an assumed distance 0 replaces a proven distance 1. The replacement takes over the
      // old slot, so the index and the order found stay valid.
      if (dependence.distance < existing.distance ||
          (dependence.distance == existing.distance && existing.isAssumed() &&
           !dependence.isAssumed()))
        existing = std::move(dependence);
      return;
    }
  }
  dependences.push_back(std::move(dependence));
  // `redundant` runs parallel to `dependences`; each append to one needs an append to the other.
  redundant.push_back(false);
}

// Removes the entries that addDependence could only mark, since erasing them there would have
// shifted the indices held in `indexOf`. Survivors slide down in order: with the flags {no, yes,
// no}, entry 2 moves to slot 1 and two entries remain. Afterwards each source and target pair has
// at most one dependence, which materializeLoop relies on for its attributes.
void LoopModel::finalize() {
  unsigned kept = 0;
  for (unsigned i = 0, e = dependences.size(); i < e; ++i)
    if (!redundant[i]) {
      // Skips moving an element onto itself, which could leave it empty.
      if (kept != i)
        dependences[kept] = std::move(dependences[i]);
      ++kept;
    }
  dependences.resize(kept);
  redundant.assign(kept, false);
  // The old indices are stale after the compaction. Rebuilding the map lets addDependence go on
  // working on a finalized model.
  indexOf.clear();
  for (auto [i, dependence] : llvm::enumerate(dependences))
    indexOf[std::make_tuple(
        dependence.source, dependence.target,
        unsigned(dependence.kind == LoopDependence::Kind::Value))] = i;
}

//===----------------------------------------------------------------------===//
// The target model
//===----------------------------------------------------------------------===//

/// The units operator types use besides memory.
static constexpr std::pair<llvm::StringLiteral, llvm::StringLiteral>
    kUnitOfType[] = {{"mul", "dsp"}, {"fmul", "dsp"}};

TargetModel::TargetModel(ModuleOp target, TargetOptions options)
    : options(std::move(options)) {
  // The first library of each kind wins and later ones are ignored. The members are handles to
  // operations inside the module, so the module must stay alive and keep these libraries as long
  // as this object is used.
  for (mlir::Operation &op : target.getBody()->getOperations()) {
    if (auto library = dyn_cast<OperatorLibraryOp>(op);
        library && !operatorLibrary)
      operatorLibrary = library;
    if (auto library = dyn_cast<ResourceLibraryOp>(op);
        library && !resourceLibrary)
      resourceLibrary = library;
  }
  // Without a library the map stays empty and lookups simply find nothing. try_emplace keeps the
  // first of several types with the same name.
  if (operatorLibrary)
    for (auto type : operatorLibrary.getBody().front().getOps<OperatorTypeOp>())
      operatorTypes.try_emplace(type.getSymName(), type);
  if (resourceLibrary)
    for (auto type : resourceLibrary.getBody().front().getOps<ResourceTypeOp>())
      resourceTypes.try_emplace(type.getSymName(), type);
}

std::optional<llvm::StringRef>
TargetModel::resolveOperatorType(llvm::StringRef candidates) const {
  // Candidates are tried from left to right, so the preferred type comes first: for "x,y" a target
  // with only "y" gives "y". The names are not trimmed, so a space after a comma would be part of
  // the name.
  llvm::SmallVector<llvm::StringRef, 2> names;
  candidates.split(names, ',');
  for (llvm::StringRef name : names)
    if (auto it = operatorTypes.find(name); it != operatorTypes.end())
      return it->first();
  return std::nullopt;
}

std::optional<llvm::StringRef>
TargetModel::getUnitOf(llvm::StringRef operatorType) const {
  // A unit counts only if the target's resource library declares it. On a target without "dsp",
  // "mul" yields nothing and buildLoopProblem lets it use no resource.
  for (auto [type, unit] : kUnitOfType)
    if (type == operatorType)
      if (auto it = resourceTypes.find(unit); it != resourceTypes.end())
        return it->first();
  return std::nullopt;
}

unsigned TargetModel::getMemoryPorts(llvm::StringRef array) const {
  // The sources are asked from the most specific to the most general: the user's option, the
  // resource for this array, the shared memory resource, then the built-in default. In shared mode
  // buildLoopProblem passes an empty name, which parseMemoryPorts never accepts as an entry.
  if (auto it = options.memoryPorts.find(array);
      it != options.memoryPorts.end())
    return it->second;
  auto limitOf = [&](llvm::StringRef name) -> std::optional<unsigned> {
    auto it = resourceTypes.find(name);
    if (it == resourceTypes.end())
      return std::nullopt;
    return sched::readResourceType(it->second).limit;
  };
  if (std::optional<unsigned> ports = limitOf((kMemoryPrefix + array).str()))
    return *ports;
  return limitOf(kSharedMemoryName).value_or(kDefaultMemoryPorts);
}

llvm::Error
TargetModel::checkMemoryPortNames(const llvm::StringSet<> &arrays) const {
  // Reports a name that matches no array, which getMemoryPorts would otherwise ignore silently.
  // The check stops at the first such name.
  for (const auto &entry : options.memoryPorts) {
    if (arrays.contains(entry.first()))
      continue;
    std::vector<std::string> names;
    for (const auto &array : arrays)
      names.push_back(array.first().str());
    // A StringSet iterates in hash order; sorting makes the message the same from run to run.
    llvm::sort(names);
    std::string list = names.empty() ? "none" : llvm::join(names, ", ");
    return llvm::createStringError(
        "--memory-ports names '" + entry.first().str() +
        "', which is no array of the imported loops (arrays: " + list + ")");
  }
  return llvm::Error::success();
}

llvm::Expected<llvm::StringMap<unsigned>>
import::parseMemoryPorts(llvm::StringRef text) {
  llvm::StringMap<unsigned> ports;
  llvm::SmallVector<llvm::StringRef, 4> entries;
  // Empty entries are dropped, so an empty text gives an empty map and a trailing comma does no
  // harm.
  text.split(entries, ',', -1, /*KeepEmpty=*/false);
  for (llvm::StringRef entry : entries) {
    // Splitting at the last colon lets the name contain colons itself: "ns::a:2" gives "ns::a" and
    // 2. Without a colon the count is empty and the entry is rejected below.
    auto [name, count] = entry.trim().rsplit(':');
    name = name.trim();
    count = count.trim();
    long long value = 0;
    if (name.empty() || count.empty())
      return llvm::createStringError("--memory-ports entry '" + entry.str() +
                                     "' is not NAME:PORTS");
    // getAsInteger returns true on failure. The shift binds tighter than the comparison, so
    // 1048576 is the largest accepted count, and the cast to unsigned below cannot lose bits.
    if (count.getAsInteger(10, value) || value <= 0 || value > 1 << 20)
      return llvm::createStringError(
          "--memory-ports entry '" + entry.str() +
          "': the port count must be a positive integer");
    // If a name is repeated, the last entry wins.
    ports[name] = unsigned(value);
  }
  return ports;
}

llvm::Expected<MemoryMode> import::parseMemoryMode(llvm::StringRef text) {
  if (text == "array")
    return MemoryMode::PerArray;
  if (text == "shared")
    return MemoryMode::Shared;
  return llvm::createStringError("--memory must be 'array' or 'shared', not '" +
                                 text.str() + "'");
}

//===----------------------------------------------------------------------===//
// The instance builder
//===----------------------------------------------------------------------===//

std::string import::describeDependenceArrays(const LoopModel &model,
                                             const LoopDependence &dependence) {
  // An operation without an array is shown as "?", so a dependence between such an operation and
  // array "a" reads "arrays '?' and 'a'".
  auto nameOf = [&](unsigned operation) -> std::string {
    unsigned array = model.operations[operation].array;
    return array == sched::kNone ? "?" : model.arrays[array].name;
  };
  std::string from = nameOf(dependence.source), to = nameOf(dependence.target);
  if (from == to)
    return "array '" + from + "'";
  return "arrays '" + from + "' and '" + to + "'";
}

std::string import::getMemoryName(const LoopModel &model, unsigned array,
                                  const TargetModel &target) {
  // In shared mode the array index is not looked at, so every array maps to the same name and
  // buildLoopProblem creates a single resource for them.
  if (target.getOptions().memoryMode == MemoryMode::Shared)
    return kSharedMemoryName.str();
  return (kMemoryPrefix + sanitizeName(model.arrays[array].name)).str();
}

llvm::Expected<std::unique_ptr<sched::Problem>>
import::buildLoopProblem(const LoopModel &model, const TargetModel &target) {
  // Operator types and resources go in first because operations refer to them by index, and
  // operations go in before the dependences that refer to them.
  auto problem = std::make_unique<sched::Problem>();
  problem->instanceName = model.instanceName;
  problem->problemName = model.isLoop ? "ModuloProblem" : "Problem";
  problem->kind = sched::parseProblemKind(problem->problemName);

  // The types the operations use, in the target's order: small instances
  // are cheaper to build, verify and print.
  llvm::StringMap<unsigned> typeIndex, unitIndex;
  // This pass only collects the names in use, with kNone as a placeholder; the walks over the
  // libraries below assign the indices. If the operations use "mul" then "add" and the library
  // lists add, div, mul, then add gets 0, mul gets 1 and div is left out.
  for (const LoopOperation &operation : model.operations) {
    if (!target.hasOperatorType(operation.operatorType))
      return llvm::createStringError(
          "the target library has no operator type '@" +
          operation.operatorType + "', which @" + operation.name + " needs");
    typeIndex.try_emplace(operation.operatorType, sched::kNone);
    if (std::optional<llvm::StringRef> unit =
            target.getUnitOf(operation.operatorType))
      unitIndex.try_emplace(*unit, sched::kNone);
  }
  for (auto type :
       target.getOperatorLibrary().getBody().front().getOps<OperatorTypeOp>())
    if (auto it = typeIndex.find(type.getSymName()); it != typeIndex.end()) {
      it->second = problem->operatorTypes.size();
      problem->operatorTypes.push_back(sched::readOperatorType(type));
    }
  // getUnitOf returns only names found in this same library, so every placeholder in `unitIndex`
  // is replaced here.
  if (ResourceLibraryOp library = target.getResourceLibrary())
    for (auto type : library.getBody().front().getOps<ResourceTypeOp>())
      if (auto it = unitIndex.find(type.getSymName()); it != unitIndex.end()) {
        it->second = problem->resources.size();
        problem->resources.push_back(sched::readResourceType(type));
      }

  // The memories the accesses use, in the order of their arrays.
  std::vector<unsigned> memoryOfArray(model.arrays.size(), sched::kNone);
  llvm::StringMap<unsigned> memoryIndex;
  // The walk goes over the operations, so a memory is numbered at its first access, and an array
  // that no operation touches gets no resource.
  for (const LoopOperation &operation : model.operations) {
    if (operation.array == sched::kNone ||
        memoryOfArray[operation.array] != sched::kNone)
      continue;
    std::string name = getMemoryName(model, operation.array, target);
    // Memories follow the units in the same resource list. The index is taken before addResource
    // runs, so it is the position the new resource will have. Arrays with the same memory name
    // share the entry made for the first of them.
    auto [it, inserted] =
        memoryIndex.try_emplace(name, problem->resources.size());
    if (inserted) {
      unsigned ports =
          target.getOptions().memoryMode == MemoryMode::Shared
              ? target.getMemoryPorts("")
              : target.getMemoryPorts(model.arrays[operation.array].name);
      // `name` dies with this iteration, so the problem must not keep a reference to it.
      problem->addResource(problem->save(name), ports);
    }
    memoryOfArray[operation.array] = it->second;
  }

  for (const LoopOperation &operation : model.operations) {
    // An operation uses at most one resource: its memory if it accesses an array, otherwise the
    // unit of its operator type, otherwise none. One operation is added per model operation, in
    // order, so the model's indices also hold in the problem and the dependences need no
    // translation.
    llvm::SmallVector<unsigned, 1> uses;
    if (operation.array != sched::kNone)
      uses.push_back(memoryOfArray[operation.array]);
    else if (std::optional<llvm::StringRef> unit =
                 target.getUnitOf(operation.operatorType))
      uses.push_back(unitIndex.lookup(*unit));
    problem->addOperation(problem->save(operation.name),
                          typeIndex.lookup(operation.operatorType), uses);
  }
  // In the order `buildProblem` reads them from the instance: by target,
  // operands first, each in the order found.
  std::vector<const LoopDependence *> dependences;
  // Pointers are sorted instead of the dependences because the model is const and must keep its
  // own order.
  dependences.reserve(model.dependences.size());
  for (const LoopDependence &dependence : model.dependences)
    dependences.push_back(&dependence);
  // false sorts before true, which puts the operands first, and the stable sort keeps the order
  // found among equals. Memory into 2, memory into 1, value into 2 becomes memory into 1, value
  // into 2, memory into 2.
  llvm::stable_sort(
      dependences, [](const LoopDependence *a, const LoopDependence *b) {
        bool auxA = a->kind != LoopDependence::Kind::Value;
        bool auxB = b->kind != LoopDependence::Kind::Value;
        return std::tie(a->target, auxA) < std::tie(b->target, auxB);
      });
  for (const LoopDependence *dependence : dependences)
    problem->addDependence(dependence->source, dependence->target,
                           dependence->distance,
                           dependence->kind != LoopDependence::Kind::Value);
  problem->finalize();
  return problem;
}

DictionaryAttr import::buildLoopAttr(MLIRContext *context,
                                     const LoopIdentity &identity,
                                     const TripCount &tripCount) {
  Builder builder(context);
  llvm::SmallVector<NamedAttribute, 7> entries;
  entries.push_back(builder.getNamedAttr(
      "function", builder.getStringAttr(identity.function)));
  if (identity.line)
    entries.push_back(
        builder.getNamedAttr("line", builder.getI64IntegerAttr(identity.line)));
  entries.push_back(
      builder.getNamedAttr("name", builder.getStringAttr(identity.name)));
  entries.push_back(
      builder.getNamedAttr("depth", builder.getI64IntegerAttr(identity.depth)));
  if (!identity.parent.empty())
    entries.push_back(
        builder.getNamedAttr("parent", builder.getStringAttr(identity.parent)));
  // A constant count becomes an integer and an expression a string. An unknown count is the string
  // "unknown", so a reader has to check the attribute's type before using it as a number.
  auto tripAttr = [&](const TripCount &count) -> Attribute {
    switch (count.kind) {
    case TripCount::Kind::Constant:
      return builder.getI64IntegerAttr(count.constant);
    case TripCount::Kind::Expression:
      return builder.getStringAttr(count.expression);
    case TripCount::Kind::Unknown:
      break;
    }
    return builder.getStringAttr("unknown");
  };
  entries.push_back(builder.getNamedAttr("trip", tripAttr(tripCount)));
  if (!identity.outer.empty()) {
    // An array, unlike a dictionary, keeps its order, so the surrounding loops appear as
    // `identity.outer` lists them.
    llvm::SmallVector<Attribute> outer;
    for (const LoopIdentity::OuterLoop &around : identity.outer) {
      llvm::SmallVector<NamedAttribute, 3> fields;
      fields.push_back(
          builder.getNamedAttr("name", builder.getStringAttr(around.name)));
      if (around.line)
        fields.push_back(builder.getNamedAttr(
            "line", builder.getI64IntegerAttr(around.line)));
      fields.push_back(
          builder.getNamedAttr("trip", tripAttr(around.tripCount)));
      outer.push_back(builder.getDictionaryAttr(fields));
    }
    entries.push_back(
        builder.getNamedAttr("outer", builder.getArrayAttr(outer)));
  }
  return builder.getDictionaryAttr(entries);
}

llvm::Expected<InstanceOp> import::materializeLoop(
    OpBuilder &builder, const LoopModel &model, const TargetModel &target,
    const std::function<void(const LoopDependence &)> &remark) {
  llvm::Expected<std::unique_ptr<sched::Problem>> problem =
      buildLoopProblem(model, target);
  // Leaving here means that the builder has not been used yet, so a failed loop leaves no partial
  // instance behind.
  if (!problem)
    return problem.takeError();

  llvm::SmallVector<Location> locations;
  locations.reserve(model.operations.size());
  for (const LoopOperation &operation : model.operations)
    locations.push_back(operation.location);
  // Assumed memory dependences by target, in the order found.
  llvm::DenseMap<unsigned, llvm::SmallVector<const LoopDependence *, 2>>
      assumedInto;
  // Proven memory dependences by target: which analysis, and the range of a
  // distance that varies.
  llvm::DenseMap<unsigned, llvm::SmallVector<const LoopDependence *, 2>>
      provenInto;
  // Grouping is by target because the attributes sit on the target operation and name its sources.
  // Proven value dependences and declared ones go into neither map and get no note. The maps point
  // into `model.dependences`, which must not change until the instance is built.
  for (const LoopDependence &dependence : model.dependences) {
    if (dependence.isAssumed())
      assumedInto[dependence.target].push_back(&dependence);
    else if (dependence.kind == LoopDependence::Kind::Memory &&
             dependence.origin != DependenceOrigin::Declared)
      provenInto[dependence.target].push_back(&dependence);
  }

  sched::MaterializeOptions options;
  OperatorLibraryOp operators = target.getOperatorLibrary();
  options.operatorLibraryLocation = operators.getLoc();
  if (ResourceLibraryOp resources = target.getResourceLibrary())
    options.resourceLibraryLocation = resources.getLoc();
  options.alwaysWriteResourceLibrary = true;
  options.operationLocations = locations;
  // This callback and the next capture locals by reference, so `options` must not be used after
  // this function returns.
  options.operationHasResult = [&](unsigned i) {
    return model.operations[i].hasResult;
  };
  llvm::SmallVector<NamedAttribute, 2> assumed;
  options.decorateOperation = [&](unsigned i, OperationOp operation) {
    if (auto it = provenInto.find(i); it != provenInto.end()) {
      // The keys are the names of the source operations, and a dictionary holds each key once.
      // This needs distinct operation names and a finalized model, where a source and target pair
      // has only one dependence.
      llvm::SmallVector<NamedAttribute, 2> proven;
      for (const LoopDependence *dependence : it->second)
        proven.push_back(builder.getNamedAttr(
            model.operations[dependence->source].name,
            builder.getStringAttr(describeProvenDependence(*dependence))));
      operation->setAttr(kProvenDependencesAttr,
                         builder.getDictionaryAttr(proven));
    }
    auto it = assumedInto.find(i);
    if (it == assumedInto.end())
      return;
    // The buffer is reused from one operation to the next, so entries of the previous one must go
    // first.
    assumed.clear();
    for (const LoopDependence *dependence : it->second) {
      // The bare reason is stored, without the "assumed: " that describeProvenance puts in front,
      // because the attribute's own name already says so.
      assumed.push_back(
          builder.getNamedAttr(model.operations[dependence->source].name,
                               builder.getStringAttr(dependence->reason)));
      // An empty std::function tests false, so a caller that wants no remarks can pass one.
      if (remark)
        remark(*dependence);
    }
    operation->setAttr(sched::kAssumedDependencesAttr,
                       builder.getDictionaryAttr(assumed));
  };
  InstanceOp instance =
      sched::materializeProblem(builder, model.location, **problem, options);
  // A model without an identity gets no loop attribute, and its trip count is then not recorded
  // either.
  if (model.identity)
    instance->setAttr(
        kLoopAttr,
        buildLoopAttr(builder.getContext(), *model.identity, model.tripCount));
  return instance;
}
