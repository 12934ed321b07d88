//===- SSPOps.cpp - Problem-instance operations ---------------------------===//

#include "ssp/SSPOps.h"
#include "ssp/PropertyArray.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"

using namespace mlir;
using namespace orvane::ssp;

//===----------------------------------------------------------------------===//
// custom<SSPProperties>: an optional property array with nothing read or
// written around it.
//===----------------------------------------------------------------------===//

static ParseResult parseSSPProperties(OpAsmParser &parser,
                                      ArrayAttr &properties) {
  // No value means that no array was started, which counts as success and leaves `properties`
  // null. A value is the outcome of an array that was started, so a malformed one still fails the
  // op's parse.
  OptionalParseResult result =
      parseOptionalPropertyArray(properties, parser, {});
  return result.has_value() ? *result : success();
}

// A null array prints nothing, and parseSSPProperties reads nothing back as null, so an op without
// properties survives the round trip.
static void printSSPProperties(OpAsmPrinter &printer, Operation *,
                               ArrayAttr properties) {
  if (properties)
    printPropertyArray(properties, printer, {});
}

//===----------------------------------------------------------------------===//
// custom<ProblemName> and custom<TypeSymbolName>: the generated forms, except
// that an absent attribute (an op that was never verified) prints as a
// placeholder instead of crashing.
//===----------------------------------------------------------------------===//

static constexpr llvm::StringLiteral kNullAttribute = "<<NULL ATTRIBUTE>>";

// The NoneType passed in is the type the string attribute gets, since the text carries none.
// printProblemName prints without the type for the same reason, and the two have to stay in step.
static ParseResult parseProblemName(OpAsmParser &parser,
                                    StringAttr &problemName) {
  // Reports "invalid kind of attribute specified" for any other attribute.
  return parser.parseAttribute(problemName,
                               parser.getBuilder().getType<NoneType>());
}

static void printProblemName(OpAsmPrinter &printer, Operation *,
                             StringAttr problemName) {
  // The placeholder is no string literal, so text that holds it can be read by a person but does
  // not parse back.
  if (problemName)
    printer.printAttributeWithoutType(problemName);
  else
    printer << kNullAttribute;
}

// The name is mandatory here: parseSymbolName reports an error when no `@name` follows, so an op
// that parsed in this form has its `sym_name` set.
static ParseResult parseTypeSymbolName(OpAsmParser &parser,
                                       StringAttr &symName) {
  return parser.parseSymbolName(symName);
}

static void printTypeSymbolName(OpAsmPrinter &printer, Operation *,
                                StringAttr symName) {
  // The test has to come before getValue(), which reads through the attribute and would
  // dereference null.
  if (symName)
    printer.printSymbolName(symName.getValue());
  else
    printer << kNullAttribute;
}

#define GET_OP_CLASSES
#include "ssp/SSPOps.cpp.inc"

//===----------------------------------------------------------------------===//
// InstanceOp
//===----------------------------------------------------------------------===//

/// The first op of class `OpT` in the instance's body. An instance made in
/// generic form may lack the region until it is verified.
template <typename OpT> static OpT getFirstOpOf(Operation *instance) {
  if (instance->getNumRegions() == 0)
    return {};
  // Only ops directly in the region's blocks are looked at, in program order. An `OpT` nested
  // deeper, inside another op's region, is not found.
  for (Block &block : instance->getRegion(0))
    for (Operation &op : block)
      if (auto found = dyn_cast<OpT>(op))
        return found;
  // A null op stands for "not found", so callers have to test the result before using it.
  return {};
}

// The body is searched anew on each call and nothing is cached, so the answer follows edits to the
// body. The result can be null before verification; `verify` demands exactly one library.
OperatorLibraryOp InstanceOp::getOperatorLibrary() {
  return getFirstOpOf<OperatorLibraryOp>(*this);
}

// `verify` does not count resource libraries. Null is therefore a normal answer even for an
// instance that passes it, and with several present the first one wins.
ResourceLibraryOp InstanceOp::getResourceLibrary() {
  return getFirstOpOf<ResourceLibraryOp>(*this);
}

// Like the operator library, the graph is sure to be there and unique only once `verify` has
// passed.
DependenceGraphOp InstanceOp::getDependenceGraph() {
  return getFirstOpOf<DependenceGraphOp>(*this);
}

// Judges only a name that is present and is a string. A missing name, or one of another attribute
// kind, gives null in the lookup and passes, so this check cannot stand in for one that requires
// the name.
LogicalResult orvane::ssp::verifyNonEmptySymbolName(Operation *op) {
  auto name = op->getAttrOfType<StringAttr>(SymbolTable::getSymbolAttrName());
  if (name && name.getValue().empty())
    return op->emitOpError("symbol name must not be empty");
  return success();
}

LogicalResult InstanceOp::verify() {
  unsigned numLibraries = 0, numGraphs = 0;
  // Once set, this stays set; it is acted on only after the counts have proved right.
  bool graphBeforeLibrary = false;
  // Only the direct contents count; walking all regions keeps a directly
  // called `verify` safe on an instance that lacks its region.
  for (Region &body : (*this)->getRegions()) {
    for (Block &block : body) {
      for (Operation &op : block) {
        if (isa<OperatorLibraryOp>(op)) {
          // Has to run before the increment, as it asks whether a graph was seen before the first
          // library. For a body of graph, library, the library is reached with numLibraries 0 and
          // numGraphs 1, so the flag becomes true. For library, graph it stays false.
          graphBeforeLibrary |= numLibraries == 0 && numGraphs > 0;
          ++numLibraries;
        } else if (isa<DependenceGraphOp>(op)) {
          ++numGraphs;
        }
      }
    }
  }
  // The counts are tested before the order, so the order message is given only for one library and
  // one graph. Library, graph, library fails here with a count of 2.
  if (numLibraries != 1 || numGraphs != 1)
    return emitOpError(
        "must contain exactly one 'library' op and one 'graph' op");
  if (graphBeforeLibrary)
    return emitOpError(
        "must contain the 'library' op followed by the 'graph' op");
  return success();
}

//===----------------------------------------------------------------------===//
// OperatorTypeOp and ResourceTypeOp builders
//===----------------------------------------------------------------------===//

namespace {
/// The builders of the two type ops, which differ only in their class.
template <typename OpT> struct TypeOpBuilders {
  using Properties = typename OpT::Properties;

  // Writes straight into the properties, with no attribute dictionary in between. A null `symName`
  // is stored as it is and not reported here.
  static void build(OperationState &state, TypeRange resultTypes,
                    StringAttr symName, ArrayAttr sspProperties) {
    Properties &props = state.getOrAddProperties<Properties>();
    props.sym_name = symName;
    // A null array is skipped, which keeps whatever the state's properties already hold; in fresh
    // properties that is null.
    if (sspProperties)
      props.sspProperties = sspProperties;
    state.addTypes(resultTypes);
  }

  // The generic form, where the name and the property array arrive as named attributes and have to
  // be converted into properties.
  static void build(OperationState &state, TypeRange resultTypes,
                    ValueRange operands, ArrayRef<NamedAttribute> attributes) {
    state.addOperands(operands);
    state.addAttributes(attributes);
    state.addTypes(resultTypes);
    // Without attributes there is nothing to convert. The state is left without a `sym_name`,
    // which the caller then has to supply by other means.
    if (attributes.empty())
      return;
    Properties &props = state.getOrAddProperties<Properties>();
    // Built from everything in the state, so attributes added before this call take part in the
    // conversion as well.
    DictionaryAttr dict = state.attributes.getDictionary(state.getContext());
    // A property of the wrong kind ends the process without a diagnostic,
    // so the conversion is only run once it cannot fail.
    Attribute symName = dict.get(OpT::getSymNameAttrName(state.name));
    // A missing entry gives null and passes the kind test below; only a present value of the wrong
    // kind is refused. An integer under `sym_name`, for example, stops at the first condition, and
    // setPropertiesFromAttr is never reached.
    Attribute sspProperties =
        dict.get(OpT::getSspPropertiesAttrName(state.name));
    if ((symName && !isa<StringAttr>(symName)) ||
        (sspProperties && !isa<ArrayAttr>(sspProperties)) ||
        failed(OpT::setPropertiesFromAttr(
            props, dict, [&] { return emitError(state.location); })))
      llvm::report_fatal_error("Property conversion failed.");
  }

  // The state keeps a reference to `properties` and not a copy, so the caller's object has to stay
  // alive until the op has been created from the state.
  static void build(OperationState &state, TypeRange resultTypes,
                    ValueRange operands, const Properties &properties,
                    ArrayRef<NamedAttribute> discardableAttributes) {
    state.addOperands(operands);
    // Copied into the op when it is created.
    state.useProperties(const_cast<Properties &>(properties));
    // These are added as given and not converted, since the inherent fields already come from
    // `properties`.
    state.addAttributes(discardableAttributes);
    state.addTypes(resultTypes);
  }
};
} // namespace

// Defines the six `build` members of one type op, each forwarding to TypeOpBuilders. The forms
// without result types pass an empty range, and those taking a StringRef turn it into a StringAttr
// first, which is why only they use the builder. A macro is needed because members of different
// classes cannot be defined by one template.
#define SSP_DEFINE_TYPE_OP_BUILDERS(OpT)                                       \
  void OpT::build(OpBuilder &, OperationState &state, StringAttr symName,      \
                  ArrayAttr sspProperties) {                                   \
    TypeOpBuilders<OpT>::build(state, {}, symName, sspProperties);             \
  }                                                                            \
  void OpT::build(OpBuilder &, OperationState &state, TypeRange resultTypes,   \
                  StringAttr symName, ArrayAttr sspProperties) {               \
    TypeOpBuilders<OpT>::build(state, resultTypes, symName, sspProperties);    \
  }                                                                            \
  void OpT::build(OpBuilder &builder, OperationState &state,                   \
                  StringRef symName, ArrayAttr sspProperties) {                \
    TypeOpBuilders<OpT>::build(state, {}, builder.getStringAttr(symName),      \
                               sspProperties);                                 \
  }                                                                            \
  void OpT::build(OpBuilder &builder, OperationState &state,                   \
                  TypeRange resultTypes, StringRef symName,                    \
                  ArrayAttr sspProperties) {                                   \
    TypeOpBuilders<OpT>::build(state, resultTypes,                             \
                               builder.getStringAttr(symName), sspProperties); \
  }                                                                            \
  void OpT::build(OpBuilder &, OperationState &state, TypeRange resultTypes,   \
                  ValueRange operands, ArrayRef<NamedAttribute> attributes) {  \
    TypeOpBuilders<OpT>::build(state, resultTypes, operands, attributes);      \
  }                                                                            \
  void OpT::build(OpBuilder &, OperationState &state, TypeRange resultTypes,   \
                  ValueRange operands, const Properties &properties,           \
                  ArrayRef<NamedAttribute> discardableAttributes) {            \
    TypeOpBuilders<OpT>::build(state, resultTypes, operands, properties,       \
                               discardableAttributes);                         \
  }

// An op listed here has to declare all six signatures, or its expansion does not compile.
SSP_DEFINE_TYPE_OP_BUILDERS(OperatorTypeOp)
SSP_DEFINE_TYPE_OP_BUILDERS(ResourceTypeOp)

#undef SSP_DEFINE_TYPE_OP_BUILDERS
