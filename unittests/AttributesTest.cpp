//===- AttributesTest.cpp - C++ API of the property attributes ------------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/MLIRContext.h"

#include <gtest/gtest.h>

using namespace mlir;
using namespace orvane::ssp;

namespace {

class AttributesTest : public ::testing::Test {
protected:
  AttributesTest() { context.loadDialect<SSPDialect>(); }
  MLIRContext context;
  Builder builder{&context};
};

TEST_F(AttributesTest, GetUniquesByValueAndKind) {
  EXPECT_EQ(LatencyAttr::get(&context, 3), LatencyAttr::get(&context, 3));
  EXPECT_NE(LatencyAttr::get(&context, 3), LatencyAttr::get(&context, 4));
  EXPECT_NE(Attribute(LatencyAttr::get(&context, 3)),
            Attribute(DistanceAttr::get(&context, 3)));
  EXPECT_EQ(LatencyAttr::get(&context, 3).getValue(), 3u);
}

} // namespace
