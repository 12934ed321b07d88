//===- AttributeDispatch.h - Mnemonic dispatch of the attributes *- C++ -*-===//
//
// The generated mnemonic dispatch is local to the attribute definitions; these
// forward to it so the property-array syntax uses the same dispatch.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_ATTRIBUTES_ATTRIBUTEDISPATCH_H
#define SSP_ATTRIBUTES_ATTRIBUTEDISPATCH_H

#include "mlir/IR/OpImplementation.h"

namespace orvane::ssp::detail {

/// Reads a mnemonic and the parameters of that attribute. Has no value if
/// the keyword names none of the dialect's attributes; the keyword is then
/// stored in `mnemonic`.
mlir::OptionalParseResult parseAttributeByMnemonic(mlir::AsmParser &parser,
                                                   llvm::StringRef *mnemonic,
                                                   mlir::Type type,
                                                   mlir::Attribute &value);

/// Writes the mnemonic and parameters of one of the dialect's attributes;
/// fails without writing anything for any other attribute.
llvm::LogicalResult printAttributeByMnemonic(mlir::Attribute attr,
                                             mlir::AsmPrinter &printer);

/// Whether `printer` writes into a stream that discards everything, as MLIR's
/// alias collection does before it prints. Only the attributes and types
/// handed to such a printer matter, not the text around them, so printers
/// may skip the text as long as they hand over the same attributes and types
/// in the same order.
bool discardsText(mlir::AsmPrinter &printer);

} // namespace orvane::ssp::detail

#endif // SSP_ATTRIBUTES_ATTRIBUTEDISPATCH_H
