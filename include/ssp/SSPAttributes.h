//===- SSPAttributes.h - Scheduling property attributes ---------*- C++ -*-===//

#ifndef SSP_SSPATTRIBUTES_H
#define SSP_SSPATTRIBUTES_H

#include "mlir/IR/Attributes.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/DialectImplementation.h"

namespace orvane::ssp::detail {

/// Reads a 32-bit unsigned integer, rejecting negative literals.
mlir::FailureOr<unsigned> parseUnsignedParameter(mlir::AsmParser &parser);

/// Reads one builtin attribute of kind `AttrT` in generic syntax.
template <typename AttrT>
mlir::FailureOr<AttrT> parseBuiltinAttrParameter(mlir::AsmParser &parser) {
  parser.getContext()->getOrLoadDialect("builtin");
  return mlir::FieldParser<AttrT>::parse(parser);
}

/// Prints a float parameter exactly as MLIR prints a FloatAttr (`0.5 : f32`,
/// or its alias), taking the text of the value from a per-thread memo:
/// formatting a float and checking that the text reads back costs more than
/// printing the rest of an operation, and instances repeat a few values.
void printFloatParameter(mlir::AsmPrinter &printer, mlir::FloatAttr value);

} // namespace orvane::ssp::detail

#define GET_ATTRDEF_CLASSES
#include "ssp/SSPAttributes.h.inc"

#endif // SSP_SSPATTRIBUTES_H
