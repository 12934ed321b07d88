//===- PropertyArray.cpp - Compact property-array syntax ------------------===//

#include "ssp/PropertyArray.h"

#include "attributes/AttributeDispatch.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"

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

void orvane::ssp::printPropertyArray(ArrayAttr properties, AsmPrinter &printer,
                                     ArrayRef<Attribute> omittedProperties) {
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
