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
  OptionalParseResult result =
      parseOptionalPropertyArray(properties, parser, {});
  return result.has_value() ? *result : success();
}

static void printSSPProperties(OpAsmPrinter &printer, Operation *,
                               ArrayAttr properties) {
  if (properties)
    printPropertyArray(properties, printer, {});
}

#define GET_OP_CLASSES
#include "ssp/SSPOps.cpp.inc"

//===----------------------------------------------------------------------===//
// InstanceOp
//===----------------------------------------------------------------------===//

template <typename OpT>
static OpT getFirstOpOf(Region &body) {
  for (Block &block : body)
    for (Operation &op : block)
      if (auto found = dyn_cast<OpT>(op))
        return found;
  return {};
}

OperatorLibraryOp InstanceOp::getOperatorLibrary() {
  return getFirstOpOf<OperatorLibraryOp>(getBody());
}

ResourceLibraryOp InstanceOp::getResourceLibrary() {
  return getFirstOpOf<ResourceLibraryOp>(getBody());
}

DependenceGraphOp InstanceOp::getDependenceGraph() {
  return getFirstOpOf<DependenceGraphOp>(getBody());
}

LogicalResult InstanceOp::verify() {
  unsigned numLibraries = 0, numGraphs = 0;
  bool graphBeforeLibrary = false;
  for (Block &block : getBody()) {
    for (Operation &op : block) {
      if (isa<OperatorLibraryOp>(op)) {
        graphBeforeLibrary |= numLibraries == 0 && numGraphs > 0;
        ++numLibraries;
      } else if (isa<DependenceGraphOp>(op)) {
        ++numGraphs;
      }
    }
  }
  if (numLibraries != 1 || numGraphs != 1)
    return emitOpError(
        "must contain exactly one 'library' op and one 'graph' op");
  if (graphBeforeLibrary)
    return emitOpError(
        "must contain the 'library' op followed by the 'graph' op");
  return success();
}
