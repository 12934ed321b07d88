//===- FloatPrintingTest.cpp - Memoized printing of float parameters ------===//
//
// The float parameters (`z`, `incDelay`, `outDelay`) print their value from a
// per-thread memo; the text must be byte for byte what MLIR writes for the
// same FloatAttr, on the first print and on every later one.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/ADT/APFloat.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

std::string print(Attribute attr) {
  std::string text;
  llvm::raw_string_ostream os(text);
  attr.print(os);
  return text;
}

class FloatPrintingTest : public ::testing::Test {
protected:
  FloatPrintingTest() { context.loadDialect<SSPDialect>(); }

  /// Float attributes of every common type over values whose shortest text
  /// differs: exact, rounded, subnormal, huge, signed zero, infinities, NaN.
  std::vector<FloatAttr> values() {
    const double doubles[] = {0.0,
                              -0.0,
                              0.5,
                              0.1,
                              1.0 / 3.0,
                              2.5e-7,
                              123456789.0,
                              1e-40,
                              1e300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    std::vector<FloatAttr> attrs;
    Builder b(&context);
    for (Type type :
         {Type(b.getF16Type()), Type(b.getBF16Type()), Type(b.getF32Type()),
          Type(b.getF64Type()), Type(b.getF80Type())})
      for (double value : doubles)
        attrs.push_back(b.getFloatAttr(type, value));
    return attrs;
  }

  MLIRContext context;
};

TEST_F(FloatPrintingTest, MatchesMLIRsFloatAttrText) {
  for (FloatAttr value : values()) {
    std::string expected = print(value);
    // Twice: the second print comes from the memo.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(print(StartTimeInCycleAttr::get(&context, value)),
                "#ssp.z<" + expected + ">");
      EXPECT_EQ(print(IncomingDelayAttr::get(&context, value)),
                "#ssp.incDelay<" + expected + ">");
      EXPECT_EQ(print(OutgoingDelayAttr::get(&context, value)),
                "#ssp.outDelay<" + expected + ">");
    }
  }
}

// Equal bits of different types must not share a memo entry: 0x3c00 is 1.0
// in f16 but 2^-7 in bf16.
TEST_F(FloatPrintingTest, KeysOnTheSemantics) {
  Builder b(&context);
  FloatAttr half =
      b.getFloatAttr(b.getF16Type(), llvm::APFloat(llvm::APFloat::IEEEhalf(),
                                                   llvm::APInt(16, 0x3c00)));
  FloatAttr bf =
      b.getFloatAttr(b.getBF16Type(), llvm::APFloat(llvm::APFloat::BFloat(),
                                                    llvm::APInt(16, 0x3c00)));
  EXPECT_EQ(print(StartTimeInCycleAttr::get(&context, half)),
            "#ssp.z<1.000000e+00 : f16>");
  EXPECT_EQ(print(StartTimeInCycleAttr::get(&context, bf)),
            "#ssp.z<" + print(bf) + ">");
  EXPECT_EQ(print(bf), "7.812500e-03 : bf16");
}

// Each thread has its own memo; printing from many threads at once gives
// every thread MLIR's text.
TEST_F(FloatPrintingTest, ThreadsPrintTheSameText) {
  std::vector<FloatAttr> attrs = values();
  std::vector<std::string> expected;
  for (FloatAttr value : attrs)
    expected.push_back("#ssp.z<" + print(value) + ">");
  std::vector<StartTimeInCycleAttr> zs;
  for (FloatAttr value : attrs)
    zs.push_back(StartTimeInCycleAttr::get(&context, value));

  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < mismatches.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round)
        for (size_t i = 0; i < zs.size(); ++i) {
          size_t k = (i + t * 7) % zs.size();
          mismatches[t] += print(zs[k]) != expected[k];
        }
    });
  for (std::thread &thread : threads)
    thread.join();
  for (int count : mismatches)
    EXPECT_EQ(count, 0);
}

} // namespace
