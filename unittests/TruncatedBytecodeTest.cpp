//===- TruncatedBytecodeTest.cpp - Reading cut-off bytecode ---------------===//
//
// Bytecode cut off anywhere is refused with a diagnostic, never read in part
// or crashed on.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPDialect.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/Block.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/MemoryBufferRef.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

using namespace mlir;

namespace {

// Every op of the dialect, with every kind of property.
constexpr const char *kInstance = R"(
ssp.instance @fir of "ModuloProblem" [II<2>] {
  library @lib {
    operator_type @load [latency<1>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
    operator_type @mul [latency<3>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %x = operation<@load> @x() uses[@port] [t<0>, z<0.0 : f32>]
    %p = operation<@lib::@mul> @p(%x [#ssp.dist<0>], @x [dist<1>]) [t<1>]
    operation<@mul>(%p, @p [dist<2>]) [t<4>, 7 : i32]
  }
}
)";

// Serialises the parsed module once into memory, then reads back each proper prefix of those bytes
// and finally the whole buffer. The complete read is the control: it shows that the failures come
// from the cut and not from the bytes or the config.
TEST(TruncatedBytecodeTest, EveryPrefixFailsWithADiagnostic) {
  MLIRContext context;
  context.loadDialect<orvane::ssp::SSPDialect>();
  unsigned numErrors = 0;
  // The callback returns void, so MLIR treats each diagnostic as handled and doesn't print it;
  // only errors are counted, not warnings or notes.
  ScopedDiagnosticHandler handler(&context, [&](Diagnostic &diag) {
    numErrors += diag.getSeverity() == DiagnosticSeverity::Error;
  });

  OwningOpRef<ModuleOp> module =
      parseSourceString<ModuleOp>(kInstance, &context);
  ASSERT_TRUE(module);
  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  ASSERT_TRUE(succeeded(writeBytecodeToFile(*module, os)));
  ASSERT_EQ(numErrors, 0u);

  ParserConfig config(&context);
  // For N bytes this tries lengths 0 to N-1, so the empty buffer is included and the full one is
  // left out.
  for (size_t size = 0; size < bytes.size(); ++size) {
    // Without this reset, an error from a shorter prefix would hide a silent failure at this
    // length.
    numErrors = 0;
    Block block;
    llvm::MemoryBufferRef prefix(StringRef(bytes.data(), size), "prefix");
    EXPECT_TRUE(failed(readBytecodeFile(prefix, &block, config))) << size;
    EXPECT_GT(numErrors, 0u) << size;
  }

  numErrors = 0;
  Block block;
  EXPECT_TRUE(succeeded(
      readBytecodeFile(llvm::MemoryBufferRef(bytes, "whole"), &block, config)));
  EXPECT_EQ(numErrors, 0u);
  // The one top-level operation is the module that was written; the instance is nested inside it.
  EXPECT_EQ(block.getOperations().size(), 1u);
}

} // namespace
