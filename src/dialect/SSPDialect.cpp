//===- SSPDialect.cpp - The ssp dialect -----------------------------------===//

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

using namespace mlir;
using namespace orvane::ssp;

#include "ssp/SSPDialect.cpp.inc"

// Registers the dialect's operations and attributes when a context loads it.
void SSPDialect::initialize() {
  addOperations<
#define GET_OP_LIST
#include "ssp/SSPOps.cpp.inc"
      >();
  // Defined in SSPAttributes.cpp, where the generated attribute classes are complete.
  registerAttributes();
}
