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

} // namespace orvane::ssp::detail

#define GET_ATTRDEF_CLASSES
#include "ssp/SSPAttributes.h.inc"

#endif // SSP_SSPATTRIBUTES_H
