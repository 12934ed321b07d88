//===- SSPAttributes.cpp - Scheduling property attributes -----------------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"

#include "attributes/AttributeDispatch.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane::ssp;

#define GET_ATTRDEF_CLASSES
#include "ssp/SSPAttributes.cpp.inc"

void SSPDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "ssp/SSPAttributes.cpp.inc"
      >();
}

OptionalParseResult orvane::ssp::detail::parseAttributeByMnemonic(
    AsmParser &parser, StringRef *mnemonic, Type type, Attribute &value) {
  return generatedAttributeParser(parser, mnemonic, type, value);
}

LogicalResult
orvane::ssp::detail::printAttributeByMnemonic(Attribute attr,
                                              AsmPrinter &printer) {
  return generatedAttributePrinter(attr, printer);
}

FailureOr<unsigned>
orvane::ssp::detail::parseUnsignedParameter(AsmParser &parser) {
  // Same messages and positions as AsmParser::parseInteger, which would
  // accept `-1` and wrap it around.
  SMLoc loc = parser.getCurrentLocation();
  APInt value;
  OptionalParseResult result = parser.parseOptionalInteger(value);
  if (!result.has_value()) {
    parser.emitError(loc, "expected integer value");
    return failure();
  }
  if (failed(*result))
    return failure();
  // `true` and `false` read as 1-bit values; widen them so that only a
  // negated literal has its sign bit set.
  if (value.getBitWidth() == 1)
    value = value.zext(2);
  if (value.isNegative()) {
    parser.emitError(loc, "expected a non-negative integer value");
    return failure();
  }
  if (value.getActiveBits() > 32) {
    parser.emitError(loc, "integer value too large");
    return failure();
  }
  return static_cast<unsigned>(value.getZExtValue());
}
