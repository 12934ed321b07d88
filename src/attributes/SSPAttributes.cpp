//===- SSPAttributes.cpp - Scheduling property attributes -----------------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"

#include "attributes/AttributeDispatch.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/DenseMap.h"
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

namespace {
/// The texts of recently printed float values, keyed by their semantics and
/// bits: the text is a function of the value alone, so an entry never goes
/// stale, and each thread has its own. Bounded, since a module may hold
/// many distinct values.
class FloatTextMemo {
public:
  static constexpr unsigned kMaxEntries = 4096;

  StringRef get(const APFloat &value, FloatAttr attr) {
    Key key{&value.getSemantics(), value.bitcastToAPInt().getZExtValue()};
    auto it = texts.find(key);
    if (it != texts.end())
      return it->second;
    if (texts.size() >= kMaxEntries)
      texts.clear();
    std::string text;
    llvm::raw_string_ostream os(text);
    // MLIR's own formatting of the value, without the type.
    attr.print(os, /*elideType=*/true);
    os.flush();
    return texts.try_emplace(key, std::move(text)).first->second;
  }

private:
  using Key = std::pair<const llvm::fltSemantics *, uint64_t>;
  llvm::DenseMap<Key, std::string> texts;
};
} // namespace

void orvane::ssp::detail::printFloatParameter(AsmPrinter &printer,
                                              FloatAttr value) {
  // What the memo cannot key (wider than 64 bits) is printed as it is.
  if (!value || APFloat::getSizeInBits(value.getValue().getSemantics()) > 64) {
    printer.printAttribute(value);
    return;
  }
  // An alias stands for the whole attribute, as in printAttribute.
  if (succeeded(printer.printAlias(value)))
    return;
  static thread_local FloatTextMemo memo;
  raw_ostream &os = printer.getStream();
  os << memo.get(value.getValue(), value) << " : ";
  // The common float types print as their keyword unless aliased; this
  // saves printType's dispatch.
  Type type = value.getType();
  StringRef keyword = llvm::TypeSwitch<Type, StringRef>(type)
                          .Case<Float32Type>([](auto) { return "f32"; })
                          .Case<Float64Type>([](auto) { return "f64"; })
                          .Case<Float16Type>([](auto) { return "f16"; })
                          .Case<BFloat16Type>([](auto) { return "bf16"; })
                          .Default([](auto) { return StringRef(); });
  if (keyword.empty())
    printer.printType(type);
  else if (failed(printer.printAlias(type)))
    os << keyword;
}
