//===- OperationOp.cpp - The operation op's hand-written parts ------------===//

#include "ssp/PropertyArray.h"
#include "ssp/SSPOps.h"

#include "attributes/AttributeDispatch.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/SymbolTable.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"

using namespace mlir;
using namespace orvane::ssp;

void OperationOp::build(OpBuilder &builder, OperationState &state,
                        unsigned numResults, ValueRange operands,
                        StringAttr symName, ArrayAttr dependences,
                        ArrayAttr sspProperties) {
  state.types.append(numResults, builder.getNoneType());
  state.addOperands(operands);
  if (symName)
    state.addAttribute(getSymNameAttrName(state.name), symName);
  if (dependences)
    state.addAttribute(getDependencesAttrName(state.name), dependences);
  if (sspProperties)
    state.addAttribute(getSspPropertiesAttrName(state.name), sspProperties);
}

LinkedOperatorTypeAttr OperationOp::getLinkedOperatorTypeAttr() {
  return getFirstPropertyOf<LinkedOperatorTypeAttr>(getSspPropertiesAttr());
}

LinkedResourceTypesAttr OperationOp::getLinkedResourceTypesAttr() {
  return getFirstPropertyOf<LinkedResourceTypesAttr>(getSspPropertiesAttr());
}

//===----------------------------------------------------------------------===//
// Dependence numbering
//===----------------------------------------------------------------------===//

static bool isDependenceArray(ArrayAttr dependences) {
  return llvm::all_of(dependences, [](Attribute element) {
    return isa_and_nonnull<DependenceAttr>(element);
  });
}

/// Checks that def-use dependences come first, strictly increasing and below
/// the operand count, followed by auxiliary dependences numbered
/// consecutively from the operand count. Indices are compared as signed
/// 32-bit values. Reports through `emitError` if it is given. Elements that
/// are not dependences fail without a report.
static LogicalResult
checkDependenceNumbering(ArrayAttr dependences, unsigned numOperands,
                         function_ref<InFlightDiagnostic()> emitError) {
  auto fail = [&](auto &&...message) {
    if (emitError)
      (emitError() << ... << message);
    return failure();
  };
  int64_t n = static_cast<int32_t>(numOperands);
  int64_t last = -1;
  for (Attribute element : dependences) {
    auto dependence = dyn_cast_or_null<DependenceAttr>(element);
    if (!dependence)
      return failure();
    int64_t idx = static_cast<int32_t>(dependence.getOperandIdx());
    if (FlatSymbolRefAttr source = dependence.getSourceRef()) {
      if (idx < n)
        return fail("Auxiliary dependence from ", source,
                    " is interleaved with SSA operands");
      if (idx != last + 1 && (idx <= last || idx != n))
        return fail("Auxiliary operand indices in dependence attribute are not "
                    "consecutive");
    } else {
      if (idx >= n)
        return fail(
            "Operand index is out of bounds for def-use dependence attribute");
      if (idx <= last)
        return fail("Def-use operand indices in dependence attribute are not "
                    "monotonically increasing");
    }
    last = idx;
  }
  return success();
}

LogicalResult OperationOp::verify() {
  ArrayAttr dependences = getDependencesAttr();
  if (!dependences)
    return success();
  // The invariant checks reject such elements before `verify` runs; this
  // only guards direct calls.
  if (!isDependenceArray(dependences))
    return emitOpError("attribute 'dependences' failed to satisfy "
                       "constraint: dependence array attribute");
  return checkDependenceNumbering(dependences, getNumOperands(),
                                  [&]() { return emitError(); });
}

//===----------------------------------------------------------------------===//
// Symbol uses
//===----------------------------------------------------------------------===//

Operation *orvane::ssp::lookupLinkedType(InstanceOp instance,
                                         ArrayRef<Operation *> libraries,
                                         SymbolRefAttr reference,
                                         SymbolTableCollection &symbolTables) {
  if (!reference)
    return nullptr;
  // The first table that knows the reference decides.
  for (Operation *library : libraries)
    if (library)
      if (Operation *found = symbolTables.lookupSymbolIn(library, reference))
        return found;
  if (!instance)
    return nullptr;
  if (Operation *found = symbolTables.lookupSymbolIn(instance, reference))
    return found;
  if (Operation *parent = instance->getParentOp())
    return symbolTables.lookupNearestSymbolFrom(parent, reference);
  return nullptr;
}

LogicalResult
OperationOp::verifySymbolUses(SymbolTableCollection &symbolTable) {
  // Outside an instance, or in one that lacks a library or a graph, the
  // lookups in the missing tables find nothing: references that no other
  // table resolves fail, and an op without references passes.
  auto instance = (*this)->getParentOfType<InstanceOp>();

  if (ArrayAttr dependences = getDependencesAttr()) {
    DependenceGraphOp graph;
    bool graphLookedUp = false;
    for (Attribute element : dependences) {
      auto dependence = dyn_cast_or_null<DependenceAttr>(element);
      if (!dependence)
        continue;
      FlatSymbolRefAttr source = dependence.getSourceRef();
      if (!source)
        continue;
      if (!graphLookedUp && instance)
        graph = instance.getDependenceGraph();
      graphLookedUp = true;
      Operation *sourceOp =
          graph ? symbolTable.lookupSymbolIn(graph, source) : nullptr;
      if (!isa_and_nonnull<OperationOp>(sourceOp))
        return emitError()
               << "Auxiliary dependence references invalid source operation: "
               << source;
    }
  }

  LinkedOperatorTypeAttr linkedOperatorType = getLinkedOperatorTypeAttr();
  if (!linkedOperatorType)
    return success();
  OperatorLibraryOp library =
      instance ? instance.getOperatorLibrary() : OperatorLibraryOp();
  SymbolRefAttr reference = linkedOperatorType.getValue();
  Operation *libraryOp = library;
  Operation *operatorType = lookupLinkedType(
      instance, library ? ArrayRef(libraryOp) : ArrayRef<Operation *>(),
      reference, symbolTable);
  if (!isa_and_nonnull<OperatorTypeOp>(operatorType))
    return emitError()
           << "Linked operator type property references invalid operator "
              "type: "
           << reference;
  return success();
}

//===----------------------------------------------------------------------===//
// Textual form
//===----------------------------------------------------------------------===//

/// Inherent attributes written in the trailing dictionary must be of their
/// kind: creating the op would silently drop them otherwise. The elements of
/// `dependences` are left to the verifier, so that the dictionary form the
/// printer falls back to reads back. Names that the syntax already gave
/// (`parsed`, with a value) are reported as duplicates later instead.
static ParseResult
checkInherentKinds(OpAsmParser &parser, SMLoc loc, OperationState &result,
                   ArrayRef<std::pair<StringAttr, Attribute>> parsed) {
  auto fail = [&](StringRef name, StringRef constraint) {
    return parser.emitError(loc)
           << "'" << result.name.getStringRef() << "' op attribute '" << name
           << "' failed to satisfy constraint: " << constraint;
  };
  auto get = [&](StringAttr name) -> Attribute {
    for (auto [parsedName, value] : parsed)
      if (parsedName == name && value)
        return {};
    return result.attributes.get(name);
  };
  StringAttr symName = OperationOp::getSymNameAttrName(result.name);
  if (Attribute attr = get(symName); attr && !isa<StringAttr>(attr))
    return fail(symName, "string attribute");
  StringAttr dependences = OperationOp::getDependencesAttrName(result.name);
  if (Attribute attr = get(dependences); attr && !isa<ArrayAttr>(attr))
    return fail(dependences, "dependence array attribute");
  StringAttr properties = OperationOp::getSspPropertiesAttrName(result.name);
  if (Attribute attr = get(properties); attr && !isa<ArrayAttr>(attr))
    return fail(properties, "array attribute");
  return success();
}

ParseResult OperationOp::parse(OpAsmParser &parser, OperationState &result) {
  MLIRContext *ctx = parser.getContext();
  Builder &builder = parser.getBuilder();
  // The linked operator type and linked resource types, which precede the
  // elements of the trailing property array.
  SmallVector<Attribute, 2> alreadyParsed;

  // `<` linked operator type `>`
  if (parser.parseLess())
    return failure();
  SymbolRefAttr operatorType;
  OptionalParseResult operatorTypeResult =
      parser.parseOptionalAttribute(operatorType);
  if (operatorTypeResult.has_value()) {
    if (failed(*operatorTypeResult))
      return failure();
    alreadyParsed.push_back(LinkedOperatorTypeAttr::get(ctx, operatorType));
  }
  if (parser.parseGreater())
    return failure();

  // Optional name.
  StringAttr symName;
  (void)parser.parseOptionalSymbolName(symName);

  // Entries: SSA operands and auxiliary dependences, numbered together.
  SmallVector<OpAsmParser::UnresolvedOperand, 4> operands;
  SmallVector<Attribute, 4> dependences;
  unsigned entryIdx = 0;
  auto parseEntry = [&]() -> ParseResult {
    SMLoc loc = parser.getCurrentLocation();
    Attribute sourceAttr;
    FlatSymbolRefAttr source;
    OptionalParseResult sourceResult =
        parser.parseOptionalAttribute(sourceAttr);
    if (sourceResult.has_value()) {
      if (failed(*sourceResult))
        return failure();
      source = dyn_cast<FlatSymbolRefAttr>(sourceAttr);
      if (!source)
        return parser.emitError(loc, "expected attribute of type '")
               << SymbolRefAttr::name << "', but found attribute '"
               << sourceAttr << "'";
    } else {
      OpAsmParser::UnresolvedOperand operand;
      if (parser.parseOperand(operand))
        return parser.emitError(loc, "expected SSA value or symbol reference");
      operands.push_back(operand);
    }

    ArrayAttr properties;
    OptionalParseResult propertiesResult =
        parseOptionalPropertyArray(properties, parser, {});
    if (propertiesResult.has_value() && failed(*propertiesResult))
      return failure();

    if (source || properties)
      dependences.push_back(
          DependenceAttr::get(ctx, entryIdx, source, properties));
    ++entryIdx;
    return success();
  };
  if (parser.parseCommaSeparatedList(OpAsmParser::Delimiter::Paren, parseEntry))
    return failure();

  // `uses` `[` linked resource types `]`
  if (succeeded(parser.parseOptionalKeyword("uses"))) {
    SmallVector<Attribute, 4> resources;
    auto parseResource = [&]() -> ParseResult {
      SymbolRefAttr resource;
      if (parser.parseAttribute(resource))
        return parser.emitError(parser.getCurrentLocation(),
                                "expected symbol reference inside uses[...]");
      resources.push_back(resource);
      return success();
    };
    if (parser.parseCommaSeparatedList(OpAsmParser::Delimiter::Square,
                                       parseResource))
      return failure();
    alreadyParsed.push_back(
        LinkedResourceTypesAttr::get(ctx, builder.getArrayAttr(resources)));
  }

  ArrayAttr dependencesAttr;
  if (!dependences.empty())
    dependencesAttr = builder.getArrayAttr(dependences);

  ArrayAttr sspProperties;
  OptionalParseResult sspPropertiesResult =
      parseOptionalPropertyArray(sspProperties, parser, alreadyParsed);
  if (sspPropertiesResult.has_value() && failed(*sspPropertiesResult))
    return failure();

  // The inherent attributes read so far, in name order. They go straight
  // into the property record at the end, which spares MLIR a uniqued
  // dictionary per op.
  std::pair<StringAttr, Attribute> parsed[] = {
      {getDependencesAttrName(result.name), dependencesAttr},
      {getSspPropertiesAttrName(result.name), sspProperties},
      {getSymNameAttrName(result.name), symName}};

  SMLoc attrDictLoc = parser.getCurrentLocation();
  size_t numAttrs = result.attributes.getAttrs().size();
  if (parser.parseOptionalAttrDict(result.attributes))
    return failure();
  if (result.attributes.getAttrs().size() != numAttrs &&
      failed(checkInherentKinds(parser, attrDictLoc, result, parsed)))
    return failure();

  Type noneType = builder.getNoneType();
  if (parser.resolveOperands(operands, noneType, result.operands))
    return failure();
  // The result list in front of the op sets the count (`%r:N`); no types are
  // written, so a few digits could otherwise claim any amount of memory.
  constexpr size_t kMaxNumResults = 1 << 16;
  if (parser.getNumResults() > kMaxNumResults)
    return parser.emitError(parser.getNameLoc(), "declares ")
           << parser.getNumResults() << " results; at most " << kMaxNumResults
           << " are supported";
  result.types.append(parser.getNumResults(), noneType);

  // MLIR rejects an inherent attribute given twice once the op is parsed; one
  // that the dictionary names too is reported as MLIR would, first in name
  // order.
  for (auto [name, value] : parsed)
    if (value && result.attributes.get(name))
      return parser.emitError(parser.getNameLoc(), "attribute '")
             << name.getValue()
             << "' occurs more than once in the attribute list";
  if (symName || dependencesAttr || sspProperties) {
    Properties &properties = result.getOrAddProperties<Properties>();
    properties.sym_name = symName;
    properties.dependences = dependencesAttr;
    properties.sspProperties = sspProperties;
  }
  return success();
}

/// Whether `properties` holds a linked-resource-types attribute other than
/// `first`.
static bool hasFurtherResourceTypes(ArrayAttr properties,
                                    LinkedResourceTypesAttr first) {
  return llvm::any_of(properties, [&](Attribute property) {
    return property != first &&
           isa_and_nonnull<LinkedResourceTypesAttr>(property);
  });
}

namespace {
/// Where the parts of an operation op go in its textual form.
struct OperationLayout {
  explicit OperationLayout(OperationOp op);

  ArrayAttr sspProperties;
  LinkedOperatorTypeAttr operatorType;
  /// The references written as `uses[...]`, or null.
  ArrayAttr uses;
  /// Properties that stand elsewhere, left out of the trailing array.
  SmallVector<Attribute, 2> alreadyPrinted;
  ArrayAttr dependences;
  /// Whether the dependences are written in the entry list rather than in
  /// the attribute dictionary.
  bool dependencesInEntries;
};
} // namespace

OperationLayout::OperationLayout(OperationOp op)
    : sspProperties(op.getSspPropertiesAttr()),
      dependences(op.getDependencesAttr()) {
  // The first of each kind, as getLinkedOperatorTypeAttr and
  // getLinkedResourceTypesAttr find them, in one pass.
  LinkedResourceTypesAttr resources;
  if (sspProperties) {
    for (Attribute property : sspProperties) {
      if (!operatorType)
        if ((operatorType = dyn_cast_or_null<LinkedOperatorTypeAttr>(property)))
          continue;
      if (!resources)
        resources = dyn_cast_or_null<LinkedResourceTypesAttr>(property);
      if (operatorType && resources)
        break;
    }
  }
  if (operatorType)
    alreadyPrinted.push_back(operatorType);

  // Dependences whose numbering the entry list cannot express (only possible
  // on an op that fails verification) go to the attribute dictionary
  // instead, so that nothing is lost and the text reads back.
  dependencesInEntries =
      !dependences ||
      succeeded(checkDependenceNumbering(dependences, op.getNumOperands(), {}));

  // The first linked resource types go into `uses[...]`, which the parser
  // accepts once and only with symbol references; anything else stays in the
  // trailing property array. An empty one is dropped unless that would make
  // a later one the first.
  if (!resources)
    return;
  ArrayAttr references = resources.getValue();
  if (!references || !llvm::all_of(references, [](Attribute reference) {
        return isa_and_nonnull<SymbolRefAttr>(reference);
      }))
    return;
  if (!references.empty()) {
    uses = references;
    alreadyPrinted.push_back(resources);
  } else if (!hasFurtherResourceTypes(sspProperties, resources)) {
    alreadyPrinted.push_back(resources);
  }
}

/// Inherent attributes live in the property record; the dictionary holds
/// only the discardable ones, and the dependences if they are not in the
/// entries.
static void printAttrDict(OperationOp op, const OperationLayout &layout,
                          OpAsmPrinter &p) {
  DictionaryAttr discardable = op->getDiscardableAttrDictionary();
  if (layout.dependencesInEntries) {
    p.printOptionalAttrDict(discardable.getValue());
    return;
  }
  NamedAttrList attrs(discardable);
  attrs.set(op.getDependencesAttrName(), layout.dependences);
  p.printOptionalAttrDict(attrs.getAttrs());
}

/// Hands to a printer that discards the text, as MLIR's alias collection
/// does, the same attributes in the same order as `print` does, and nothing
/// else.
static void visitPrintedAttributes(OperationOp op,
                                   const OperationLayout &layout,
                                   OpAsmPrinter &p) {
  if (layout.operatorType)
    p.printAttribute(layout.operatorType.getValue());
  if (layout.dependences && layout.dependencesInEntries) {
    // In entry order: the numbering puts every def-use dependence before the
    // auxiliary ones.
    for (Attribute element : layout.dependences) {
      auto dependence = cast<DependenceAttr>(element);
      ArrayAttr properties = dependence.getProperties();
      if (FlatSymbolRefAttr source = dependence.getSourceRef()) {
        p.printAttribute(source);
        if (properties)
          printPropertyArray(properties, p, {});
      } else if (properties && !properties.empty()) {
        p.printAttribute(properties);
      }
    }
  }
  if (layout.uses)
    for (Attribute reference : layout.uses)
      p.printAttribute(reference);
  if (layout.sspProperties)
    printPropertyArray(layout.sspProperties, p, layout.alreadyPrinted);
  printAttrDict(op, layout, p);
}

/// Whether MLIR writes `name` as a symbol name without quotes. Checks ASCII
/// only, so it never says yes where MLIR quotes.
static bool isPlainIdentifier(StringRef name) {
  if (name.empty() || !(llvm::isAlpha(name.front()) || name.front() == '_'))
    return false;
  return llvm::all_of(name.drop_front(), [](char c) {
    return llvm::isAlnum(c) || c == '_' || c == '$' || c == '.';
  });
}

/// Prints a symbol reference as printAttribute does, bypassing MLIR's
/// attribute dispatch for a flat one with a plain name.
static void printSymbolRef(OpAsmPrinter &p, Attribute reference) {
  auto flat = dyn_cast_or_null<FlatSymbolRefAttr>(reference);
  if (!flat) {
    p.printAttribute(reference);
    return;
  }
  if (succeeded(p.printAlias(flat)))
    return;
  StringRef name = flat.getValue();
  if (isPlainIdentifier(name))
    p.getStream() << '@' << name;
  else
    p.printSymbolName(name);
}

/// Starts fetching what printing the next operation ops reads first. Both
/// printing passes walk the ops in order, but their attributes lie spread
/// over more memory than the caches hold in large instances: the property
/// and dependence arrays of the op after next, and the elements of those of
/// the next op, which the previous call started fetching.
static void prefetchFollowingOps(Operation *op) {
  // An op outside a block, printed on its own, has no list to look into.
  if (!op->getBlock())
    return;
  Operation *next = op->getNextNode();
  if (!next)
    return;
  if (Operation *afterNext = next->getNextNode())
    if (auto later = dyn_cast<OperationOp>(afterNext)) {
      const OperationOp::Properties &properties = later.getProperties();
      __builtin_prefetch(properties.sspProperties.getAsOpaquePointer());
      __builtin_prefetch(properties.dependences.getAsOpaquePointer());
    }
  auto nextOp = dyn_cast<OperationOp>(next);
  if (!nextOp)
    return;
  const OperationOp::Properties &properties = nextOp.getProperties();
  for (ArrayAttr array : {properties.sspProperties, properties.dependences})
    if (array)
      for (Attribute element : array)
        __builtin_prefetch(element.getAsOpaquePointer());
}

OperationName::PrintAssemblyFn OperationOp::getPrintAssemblyFn() {
  return [](Operation *op, OpAsmPrinter &p, StringRef defaultDialect) {
    // The default dialect is elided when it is the name's only qualifier.
    StringRef name = op->getName().getStringRef();
    if (!detail::discardsText(p)) {
      if (name.size() > defaultDialect.size() &&
          name[defaultDialect.size()] == '.' &&
          name.starts_with(defaultDialect) && name.count('.') == 1)
        name = name.drop_front(defaultDialect.size() + 1);
      p.getStream() << name;
    }
    cast<OperationOp>(op).print(p);
  };
}

void OperationOp::print(OpAsmPrinter &p) {
  prefetchFollowingOps(*this);
  OperationLayout layout(*this);
  if (detail::discardsText(p)) {
    visitPrintedAttributes(*this, layout, p);
    return;
  }

  p << '<';
  if (layout.operatorType)
    printSymbolRef(p, layout.operatorType.getValue());
  p << '>';

  if (StringAttr symName = getSymNameAttr()) {
    p << ' ';
    p.printSymbolName(symName.getValue());
  }

  // The numbering check guarantees that def-use dependences come first, in
  // operand order and at most one per operand, so one pass over them pairs
  // them with the operands.
  ArrayRef<Attribute> remaining;
  if (layout.dependences && layout.dependencesInEntries)
    remaining = layout.dependences.getValue();
  p << '(';
  for (auto [idx, operand] : llvm::enumerate(getOperands())) {
    if (idx)
      p << ", ";
    p.printOperand(operand);
    if (remaining.empty())
      continue;
    auto dependence = cast<DependenceAttr>(remaining.front());
    if (dependence.getSourceRef() || dependence.getOperandIdx() != idx)
      continue;
    remaining = remaining.drop_front();
    // An empty array would print as `[]`, which does not parse back; the
    // operand alone reads back as the same dependence without properties.
    ArrayAttr properties = dependence.getProperties();
    if (properties && !properties.empty()) {
      p << ' ';
      p.printAttribute(properties);
    }
  }
  for (auto [idx, element] : llvm::enumerate(remaining)) {
    auto dependence = cast<DependenceAttr>(element);
    if (idx || getNumOperands())
      p << ", ";
    printSymbolRef(p, dependence.getSourceRef());
    if (ArrayAttr properties = dependence.getProperties()) {
      p << ' ';
      printPropertyArray(properties, p, {});
    }
  }
  p << ')';

  if (layout.uses) {
    p << " uses[";
    llvm::interleaveComma(layout.uses, p, [&](Attribute reference) {
      printSymbolRef(p, reference);
    });
    p << ']';
  }

  if (layout.sspProperties) {
    p << ' ';
    printPropertyArray(layout.sspProperties, p, layout.alreadyPrinted);
  }

  printAttrDict(*this, layout, p);
}
