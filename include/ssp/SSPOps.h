//===- SSPOps.h - Problem-instance operations -------------------*- C++ -*-===//

#ifndef SSP_SSPOPS_H
#define SSP_SSPOPS_H

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/RegionKindInterface.h"
#include "mlir/IR/SymbolTable.h"

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"

namespace orvane::ssp {

/// Fails, with an op error, when `op` has a `sym_name` that is the empty
/// string.
mlir::LogicalResult verifyNonEmptySymbolName(mlir::Operation *op);

/// The ops whose symbol name, when set, must not be empty: `@""` prints in
/// a form that no parser reads back.
template <typename ConcreteType>
class NonEmptySymbolName
    : public mlir::OpTrait::TraitBase<ConcreteType, NonEmptySymbolName> {
public:
  static mlir::LogicalResult verifyTrait(mlir::Operation *op) {
    return verifyNonEmptySymbolName(op);
  }
};

} // namespace orvane::ssp

#define GET_OP_CLASSES
#include "ssp/SSPOps.h.inc"

namespace orvane::ssp {

/// Resolves a reference to an operator or resource type the way an
/// operation's verifier resolves its linked operator type: in each of
/// `libraries` in turn, then in `instance`, then from the nearest symbol table
/// around the instance. The first op found decides, whatever its kind; null
/// when nothing is found.
mlir::Operation *lookupLinkedType(InstanceOp instance,
                                  llvm::ArrayRef<mlir::Operation *> libraries,
                                  mlir::SymbolRefAttr reference,
                                  mlir::SymbolTableCollection &symbolTables);

} // namespace orvane::ssp

#endif // SSP_SSPOPS_H
