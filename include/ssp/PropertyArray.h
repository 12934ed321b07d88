//===- PropertyArray.h - Compact property-array syntax ----------*- C++ -*-===//
//
// Property arrays are written as bracketed lists in which the dialect's
// attributes stand in short form (`latency<1>`) and all others in MLIR's
// generic attribute form.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_PROPERTYARRAY_H
#define SSP_PROPERTYARRAY_H

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/OpImplementation.h"

namespace orvane::ssp {

/// Parses an optional property array. Without a "[" the result has no value
/// if `leadingProperties` is empty, and is success with an array of
/// `leadingProperties` otherwise. A parsed list is appended to
/// `leadingProperties`. `result` is only written on success.
mlir::OptionalParseResult
parseOptionalPropertyArray(mlir::ArrayAttr &result, mlir::AsmParser &parser,
                           llvm::ArrayRef<mlir::Attribute> leadingProperties);

/// Prints `properties` without the elements in `omittedProperties`; prints
/// nothing when no element remains.
void printPropertyArray(mlir::ArrayAttr properties, mlir::AsmPrinter &printer,
                        llvm::ArrayRef<mlir::Attribute> omittedProperties);

/// The first element of kind `AttrT` in a property array, or null: where a
/// property is given twice, the first one counts.
template <typename AttrT> AttrT getFirstPropertyOf(mlir::ArrayAttr properties) {
  if (!properties)
    return {};
  for (mlir::Attribute property : properties)
    if (auto found = llvm::dyn_cast_or_null<AttrT>(property))
      return found;
  return {};
}

} // namespace orvane::ssp

#endif // SSP_PROPERTYARRAY_H
