//===- DialectTest.cpp - Registration and code completion -----------------===//

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/AsmParser/CodeComplete.h"
#include "mlir/IR/AsmState.h"
#include "mlir/IR/Block.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

TEST(DialectTest, LoadingRegistersTheSevenOps) {
  MLIRContext context;
  context.loadDialect<SSPDialect>();

  // The attribute names are compared as a sequence, so their order in each case matters as much as
  // their spelling.
  struct OpCase {
    StringRef name;
    TypeID typeID;
    std::vector<StringRef> attributeNames;
  };
  const OpCase cases[] = {
      {"ssp.graph", TypeID::get<DependenceGraphOp>(), {}},
      {"ssp.instance",
       TypeID::get<InstanceOp>(),
       {"problemName", "sspProperties", "sym_name"}},
      {"ssp.operation",
       TypeID::get<OperationOp>(),
       {"dependences", "sspProperties", "sym_name"}},
      {"ssp.library", TypeID::get<OperatorLibraryOp>(), {"sym_name"}},
      {"ssp.operator_type",
       TypeID::get<OperatorTypeOp>(),
       {"sspProperties", "sym_name"}},
      {"ssp.resource", TypeID::get<ResourceLibraryOp>(), {"sym_name"}},
      {"ssp.resource_type",
       TypeID::get<ResourceTypeOp>(),
       {"sspProperties", "sym_name"}},
  };
  for (const OpCase &op : cases) {
    SCOPED_TRACE(op.name.str());
    std::optional<RegisteredOperationName> info =
        RegisteredOperationName::lookup(op.name, &context);
    // Stops here if the name is unknown, since the checks below dereference the lookup's result.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->getTypeID(), op.typeID);
    EXPECT_EQ(info->getDialectNamespace(), "ssp");
    // The strings are not copied: they point into attributes owned by the context, which outlives
    // this vector.
    std::vector<StringRef> names;
    for (StringAttr name : info->getAttributeNames())
      names.push_back(name.getValue());
    EXPECT_EQ(names, op.attributeNames);
  }
}

TEST(DialectTest, RegistrationNeedsNoOtherDialect) {
  MLIRContext context;
  context.loadDialect<SSPDialect>();
  std::vector<StringRef> loaded;
  for (Dialect *dialect : context.getLoadedDialects())
    loaded.push_back(dialect->getNamespace());
  // Sorting keeps the comparison independent of the order in which the context lists its dialects.
  // The builtin dialect is there because each context loads it itself.
  llvm::sort(loaded);
  EXPECT_EQ(loaded, (std::vector<StringRef>{"builtin", "ssp"}));

  // Without the dialect nothing of it is known.
  MLIRContext bare;
  // Registration belongs to one context, so loading the dialect above has no effect on this one.
  EXPECT_FALSE(RegisteredOperationName::lookup("ssp.graph", &bare));
}

/// Records the tokens the parser offers; everything else is ignored.
class RecordingCompleteContext : public AsmParserCodeCompleteContext {
public:
  explicit RecordingCompleteContext(SMLoc loc)
      : AsmParserCodeCompleteContext(loc) {}

  // The tokens are copied into strings of their own because the references are only good for the
  // call, while the list is read after the parse. Repeated calls append, so a second offer would
  // show up in the result.
  void completeExpectedTokens(ArrayRef<StringRef> tokens, bool) override {
    for (StringRef token : tokens)
      expectedTokens.push_back(token.str());
  }
  // The base class declares these hooks pure virtual, so they need bodies, even empty ones, before
  // a recorder can be created.
  void completeDialectName(StringRef) override {}
  void completeOperationName(StringRef) override {}
  void appendSSAValueCompletion(StringRef, std::string) override {}
  void appendBlockCompletion(StringRef) override {}
  void completeAttribute(const llvm::StringMap<Attribute> &) override {}
  void
  completeDialectAttributeOrAlias(const llvm::StringMap<Attribute> &) override {
  }
  void completeType(const llvm::StringMap<Type> &) override {}
  void completeDialectTypeOrAlias(const llvm::StringMap<Type> &) override {}

  std::vector<std::string> expectedTokens;
};

/// Parses `text` in code-completion mode with the cursor at `cursor` and
/// returns the offered tokens.
std::vector<std::string> completeAt(StringRef text, size_t cursor) {
  MLIRContext context;
  context.loadDialect<SSPDialect>();
  // Completion always ends the parse with an error; keep it off stderr.
  ScopedDiagnosticHandler quiet(&context, [](Diagnostic &) {});

  // The copy ends in a null character, which the lexer needs and a StringRef does not promise. It
  // also makes a cursor at the very end of the text a valid position.
  auto buffer = llvm::MemoryBuffer::getMemBufferCopy(text, "completion");
  // The location has to be taken before the buffer is moved into the source manager. It must point
  // into this copy, not into `text`, for the lexer to meet it; the move passes on ownership and
  // leaves the characters in place.
  SMLoc loc = SMLoc::getFromPointer(buffer->getBufferStart() + cursor);
  llvm::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer(std::move(buffer), SMLoc());
  RecordingCompleteContext completion(loc);
  // Receives whatever operations are parsed; only the recorded tokens matter here.
  Block block;
  ParserConfig config(&context);
  (void)parseAsmSourceFile(sourceMgr, &block, config, /*asmState=*/nullptr,
                           &completion);
  return completion.expectedTokens;
}

TEST(DialectTest, CompletionOffersTheMnemonicsInDispatchOrder) {
  // Compared element by element, so adding, dropping or reordering a mnemonic in the dialect means
  // changing this list too.
  const std::vector<std::string> mnemonics = {
      "dependence", "opr", "rsrcs",    "t",        "latency", "dist",
      "II",         "z",   "incDelay", "outDelay", "limit"};
  StringRef text = "#prop = #ssp.";
  EXPECT_EQ(completeAt(text, text.size()), mnemonics);
  // A partial word after the cursor does not narrow the list.
  StringRef partial = "#prop = #ssp.lat";
  // The cursor is at offset 13, right after the dot, just as in the first text; only the letters
  // behind it differ.
  EXPECT_EQ(completeAt(partial, partial.find("lat")), mnemonics);
}

} // namespace
