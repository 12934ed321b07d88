//===- PropertyArray.cpp - Compact property-array syntax ------------------===//

#include "ssp/PropertyArray.h"
#include "ssp/SSPDialect.h"

#include "attributes/AttributeDispatch.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/raw_ostream.h"

#include <cstring>

using namespace mlir;

OptionalParseResult
orvane::ssp::parseOptionalPropertyArray(ArrayAttr &result, AsmParser &parser,
                                        ArrayRef<Attribute> leadingProperties) {
  if (failed(parser.parseOptionalLSquare())) {
    if (leadingProperties.empty())
      return std::nullopt;
    result = parser.getBuilder().getArrayAttr(leadingProperties);
    return success();
  }

  SmallVector<Attribute, 8> elements(leadingProperties.begin(),
                                     leadingProperties.end());
  auto parseElement = [&]() -> ParseResult {
    // Anything MLIR's generic syntax recognises is a long-form element; only
    // a bare word is read as a mnemonic.
    Attribute element;
    OptionalParseResult longForm = parser.parseOptionalAttribute(element);
    if (!longForm.has_value()) {
      StringRef mnemonic;
      OptionalParseResult shortForm =
          detail::parseAttributeByMnemonic(parser, &mnemonic, Type(), element);
      if (!shortForm.has_value())
        return parser.emitError(parser.getCurrentLocation(),
                                "carries unknown shortform property: ")
               << mnemonic;
      if (failed(*shortForm))
        return failure();
    } else if (failed(*longForm)) {
      return failure();
    }
    elements.push_back(element);
    return success();
  };
  if (parser.parseCommaSeparatedList(parseElement) || parser.parseRSquare())
    return failure();

  result = parser.getBuilder().getArrayAttr(elements);
  return success();
}

bool orvane::ssp::detail::discardsText(AsmPrinter &printer) {
  // Compares the stream's dynamic type through its vtable pointer, which
  // needs no RTTI; a stream of any other type, including one derived from a
  // null stream, counts as keeping the text.
  static const llvm::raw_null_ostream nullStream;
  const void *streamVtable, *nullVtable;
  // Through `const void *`: the copy reads the vtable pointer on purpose.
  std::memcpy(&streamVtable, static_cast<const void *>(&printer.getStream()),
              sizeof(streamVtable));
  std::memcpy(&nullVtable, static_cast<const void *>(&nullStream),
              sizeof(nullVtable));
  return streamVtable == nullVtable;
}

/// Hands to `printer` what printing `property` as an element would, without
/// the text. The dialect's attributes hand over nothing but their attribute
/// and type parameters, so those without any only write text.
static void visitPropertyElement(Attribute property, AsmPrinter &printer) {
  if (property && property.getDialect().getTypeID() ==
                      TypeID::get<orvane::ssp::SSPDialect>()) {
    bool hasSubElements = false;
    property.walkImmediateSubElements([&](Attribute) { hasSubElements = true; },
                                      [&](Type) { hasSubElements = true; });
    if (!hasSubElements)
      return;
  }
  if (failed(orvane::ssp::detail::printAttributeByMnemonic(property, printer)))
    printer.printAttribute(property);
}

void orvane::ssp::printPropertyArray(ArrayAttr properties, AsmPrinter &printer,
                                     ArrayRef<Attribute> omittedProperties) {
  if (detail::discardsText(printer)) {
    for (Attribute property : properties)
      if (!llvm::is_contained(omittedProperties, property))
        visitPropertyElement(property, printer);
    return;
  }
  bool first = true;
  for (Attribute property : properties) {
    if (llvm::is_contained(omittedProperties, property))
      continue;
    printer << (first ? "[" : ", ");
    first = false;
    if (failed(detail::printAttributeByMnemonic(property, printer)))
      printer.printAttribute(property);
  }
  if (!first)
    printer << ']';
}
