//===- OperationPrintingTest.cpp - Printing operation ops from C++ --------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

using namespace mlir;
using namespace orvane::ssp;

namespace {

std::string print(Operation *op) {
  std::string text;
  llvm::raw_string_ostream os(text);
  op->print(os, OpPrintingFlags().assumeVerified());
  return text;
}

// The printer looks at the ops that follow an op in its block; one printed
// on its own has none, and neighbours of other kinds are passed over.
TEST(OperationPrintingTest, DetachedAndNextToOtherOps) {
  MLIRContext context;
  context.loadDialect<SSPDialect>();
  Location loc = UnknownLoc::get(&context);
  OpBuilder builder(&context);
  auto properties = builder.getArrayAttr(
      {LinkedOperatorTypeAttr::get(&context,
                                   FlatSymbolRefAttr::get(&context, "add")),
       StartTimeAttr::get(&context, 3)});

  OperationOp detached =
      OperationOp::create(builder, loc, 1, {}, {}, {}, properties);
  EXPECT_EQ(print(detached), "%0 = ssp.operation<@add>() [t<3>]\n");

  OwningOpRef<ModuleOp> module = ModuleOp::create(loc);
  builder.setInsertionPointToEnd(module->getBody());
  OperationOp first =
      OperationOp::create(builder, loc, 0, {}, {}, {}, properties);
  ModuleOp::create(builder, loc);
  OperationOp::create(builder, loc, 0, {}, {}, {}, properties);
  EXPECT_EQ(print(first), "ssp.operation<@add>() [t<3>]");
  EXPECT_EQ(print(*module), "module {\n"
                            "  ssp.operation<@add>() [t<3>]\n"
                            "  module {\n"
                            "  }\n"
                            "  ssp.operation<@add>() [t<3>]\n"
                            "}\n");
  detached->destroy();
}

} // namespace
