//===- BytecodeTest.cpp - Bytecode encoding of the op properties ----------===//
//
// A recording writer and a scripted reader stand in for MLIR's bytecode
// writer and reader, so each op's entries, their encodings and order, and the
// read errors can be checked call by call.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/Bytecode/BytecodeImplementation.h"
#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

enum class Encoding { Plain, Optional };

/// A property name and its value; null for an absent property.
using Field = std::pair<StringRef, Attribute>;

/// One attribute entry as written, or as handed out by the reader. A null
/// attribute of the optional encoding is an absent entry.
struct Entry {
  Encoding encoding;
  Attribute attr;

  bool operator==(const Entry &other) const {
    return encoding == other.encoding && attr == other.attr;
  }
};

std::string print(Attribute attr) {
  if (!attr)
    return "<absent>";
  std::string text;
  llvm::raw_string_ostream os(text);
  attr.print(os);
  return text;
}

std::ostream &operator<<(std::ostream &os, const Entry &entry) {
  return os << (entry.encoding == Encoding::Plain ? "plain " : "optional ")
            << print(entry.attr);
}

/// Records the attributes written; the properties of the dialect's ops
/// consist of attribute entries only, so any other call is a failure.
class RecordingWriter : public DialectBytecodeWriter {
public:
  std::vector<Entry> entries;

  void writeAttribute(Attribute attr) override {
    entries.push_back({Encoding::Plain, attr});
  }
  void writeOptionalAttribute(Attribute attr) override {
    entries.push_back({Encoding::Optional, attr});
  }

  void writeType(Type) override { ADD_FAILURE() << "writeType"; }
  void writeResourceHandle(const AsmDialectResourceHandle &) override {
    ADD_FAILURE() << "writeResourceHandle";
  }
  void writeVarInt(uint64_t) override { ADD_FAILURE() << "writeVarInt"; }
  void writeSignedVarInt(int64_t) override {
    ADD_FAILURE() << "writeSignedVarInt";
  }
  void writeAPIntWithKnownWidth(const APInt &) override {
    ADD_FAILURE() << "writeAPIntWithKnownWidth";
  }
  void writeAPFloatWithKnownSemantics(const APFloat &) override {
    ADD_FAILURE() << "writeAPFloatWithKnownSemantics";
  }
  void writeOwnedString(StringRef) override {
    ADD_FAILURE() << "writeOwnedString";
  }
  void writeOwnedBlob(ArrayRef<char>) override {
    ADD_FAILURE() << "writeOwnedBlob";
  }
  void writeOwnedBool(bool) override { ADD_FAILURE() << "writeOwnedBool"; }
  int64_t getBytecodeVersion() const override {
    ADD_FAILURE() << "the entries do not depend on the bytecode version";
    return 6;
  }
  FailureOr<const DialectVersion *>
  getDialectVersion(StringRef) const override {
    ADD_FAILURE() << "the dialect has no version";
    return failure();
  }
};

/// Hands out a scripted sequence of entries. Each read must use the encoding
/// of the next scripted entry; a step marked as failing makes the read fail
/// the way MLIR's reader does on bad data (it reports on its own, which is
/// left out here).
class ScriptedReader : public DialectBytecodeReader {
public:
  struct Step {
    Entry entry;
    bool fails = false;
  };

  ScriptedReader(MLIRContext *context, std::vector<Step> script)
      : context(context), script(script.begin(), script.end()) {}

  /// The number of steps read so far.
  unsigned consumed = 0;
  /// Steps left unread.
  size_t remaining() const { return script.size(); }

  LogicalResult readAttribute(Attribute &result) override {
    return next(Encoding::Plain, result);
  }
  LogicalResult readOptionalAttribute(Attribute &result) override {
    return next(Encoding::Optional, result);
  }

  InFlightDiagnostic emitError(const Twine &msg) const override {
    return mlir::emitError(UnknownLoc::get(context), msg);
  }
  MLIRContext *getContext() const override { return context; }
  uint64_t getBytecodeVersion() const override {
    ADD_FAILURE() << "the entries do not depend on the bytecode version";
    return 6;
  }
  FailureOr<const DialectVersion *>
  getDialectVersion(StringRef) const override {
    ADD_FAILURE() << "the dialect has no version";
    return failure();
  }

  LogicalResult readType(Type &) override { return unexpected("readType"); }
  LogicalResult readVarInt(uint64_t &) override {
    return unexpected("readVarInt");
  }
  LogicalResult readSignedVarInt(int64_t &) override {
    return unexpected("readSignedVarInt");
  }
  FailureOr<APInt> readAPIntWithKnownWidth(unsigned) override {
    return unexpected("readAPIntWithKnownWidth");
  }
  FailureOr<APFloat>
  readAPFloatWithKnownSemantics(const llvm::fltSemantics &) override {
    return unexpected("readAPFloatWithKnownSemantics");
  }
  LogicalResult readString(StringRef &) override {
    return unexpected("readString");
  }
  LogicalResult readBlob(ArrayRef<char> &) override {
    return unexpected("readBlob");
  }
  LogicalResult readBool(bool &) override { return unexpected("readBool"); }

private:
  FailureOr<AsmDialectResourceHandle> readResourceHandle() override {
    return unexpected("readResourceHandle");
  }

  LogicalResult unexpected(StringRef what) {
    ADD_FAILURE() << what.str();
    return failure();
  }

  LogicalResult next(Encoding encoding, Attribute &result) {
    if (script.empty()) {
      ADD_FAILURE() << "read past the last entry";
      return failure();
    }
    Step step = script.front();
    script.pop_front();
    ++consumed;
    EXPECT_EQ(step.entry.encoding, encoding) << "entry " << consumed;
    if (step.fails)
      return failure();
    result = step.entry.attr;
    return success();
  }

  MLIRContext *context;
  std::deque<Step> script;
};

class BytecodeTest : public ::testing::Test {
protected:
  BytecodeTest()
      : handler(&context, [this](Diagnostic &diag) {
          errors.push_back(diag.str());
          return success();
        }) {
    context.loadDialect<SSPDialect>();
    module = ModuleOp::create(UnknownLoc::get(&context));
    problemName = str("ModuloProblem");
    symName = str("name");
    sspProperties = builder.getArrayAttr({LatencyAttr::get(&context, 3)});
    dependences =
        builder.getArrayAttr({DependenceAttr::get(&context, 0, {}, {})});
  }
  ~BytecodeTest() override { module->erase(); }

  static bool isContainer(StringRef name) {
    return name == "ssp.instance" || name == "ssp.library" ||
           name == "ssp.resource" || name == "ssp.graph";
  }

  /// Creates the op `name` with the given properties (null values are left
  /// out) in the module, unverified.
  Operation *makeOp(StringRef name, ArrayRef<Field> props) {
    OperationState state(UnknownLoc::get(&context), name);
    for (auto [field, value] : props)
      if (value)
        state.addAttribute(field, value);
    return finish(state);
  }

  /// Creates the op that `state` describes at the end of the module.
  Operation *finish(OperationState &state) {
    if (isContainer(state.name.getStringRef()))
      state.addRegion()->emplaceBlock();
    OpBuilder builder(&context);
    builder.setInsertionPointToEnd(module.getBody());
    return builder.create(state);
  }

  std::vector<Entry> write(Operation *op) {
    auto iface = dyn_cast<BytecodeOpInterface>(op);
    EXPECT_TRUE(iface) << op->getName().getStringRef().str();
    RecordingWriter writer;
    if (iface)
      iface.writeProperties(writer);
    return writer.entries;
  }

  /// Reads the properties of the op `state` names through the interface
  /// registered for it, as MLIR's reader does.
  LogicalResult read(OperationState &state, ScriptedReader &reader) {
    auto *iface = state.name.getInterface<BytecodeOpInterface>();
    if (!iface) {
      ADD_FAILURE() << "no bytecode interface";
      return failure();
    }
    return iface->readProperties(reader, state);
  }

  static std::vector<ScriptedReader::Step> script(ArrayRef<Entry> entries) {
    std::vector<ScriptedReader::Step> steps;
    for (const Entry &entry : entries)
      steps.push_back({entry});
    return steps;
  }

  StringAttr str(StringRef value) { return builder.getStringAttr(value); }

  /// The dictionary form of a record holding the given fields.
  Attribute record(ArrayRef<Field> fields) {
    SmallVector<NamedAttribute> entries;
    for (auto [field, value] : fields)
      if (value)
        entries.push_back(builder.getNamedAttr(field, value));
    return entries.empty() ? Attribute() : builder.getDictionaryAttr(entries);
  }

  MLIRContext context;
  Builder builder{&context};
  std::vector<std::string> errors;
  ScopedDiagnosticHandler handler;
  ModuleOp module;

  // One distinct value per field, so that entries in the wrong slot show.
  StringAttr problemName, symName;
  ArrayAttr sspProperties, dependences;
};

/// The property names of one op in record order and the encoding of each.
struct OpLayout {
  StringRef name;
  std::vector<std::pair<StringRef, Encoding>> fields;
};

const OpLayout layouts[] = {
    {"ssp.instance",
     {{"problemName", Encoding::Plain},
      {"sspProperties", Encoding::Optional},
      {"sym_name", Encoding::Optional}}},
    {"ssp.operation",
     {{"dependences", Encoding::Optional},
      {"sspProperties", Encoding::Optional},
      {"sym_name", Encoding::Optional}}},
    {"ssp.library", {{"sym_name", Encoding::Optional}}},
    {"ssp.resource", {{"sym_name", Encoding::Optional}}},
    {"ssp.operator_type",
     {{"sspProperties", Encoding::Optional}, {"sym_name", Encoding::Plain}}},
    {"ssp.resource_type",
     {{"sspProperties", Encoding::Optional}, {"sym_name", Encoding::Plain}}},
};

TEST_F(BytecodeTest, WritesEveryFieldInRecordOrder) {
  auto valueOf = [&](StringRef field) -> Attribute {
    if (field == "problemName")
      return problemName;
    if (field == "sym_name")
      return symName;
    if (field == "dependences")
      return dependences;
    return sspProperties;
  };

  for (const OpLayout &layout : layouts) {
    SCOPED_TRACE(layout.name.str());
    // Once with every field present, once with only the required ones: an
    // absent field is still written, as an absent optional entry.
    for (bool onlyRequired : {false, true}) {
      SCOPED_TRACE(onlyRequired ? "required fields only" : "all fields");
      std::vector<Field> props;
      std::vector<Entry> expected;
      for (auto [field, encoding] : layout.fields) {
        Attribute value = onlyRequired && encoding == Encoding::Optional
                              ? Attribute()
                              : valueOf(field);
        props.push_back({field, value});
        expected.push_back({encoding, value});
      }
      Operation *op = makeOp(layout.name, props);
      std::vector<Entry> written = write(op);
      EXPECT_EQ(written, expected);

      // Reading the entries back in the same context gives an equal record.
      ScriptedReader reader(&context, script(written));
      OperationState state(UnknownLoc::get(&context), layout.name);
      ASSERT_TRUE(succeeded(read(state, reader)));
      EXPECT_EQ(reader.remaining(), 0u);
      Operation *copy = finish(state);
      EXPECT_TRUE(op->getName().compareOpProperties(
          op->getPropertiesStorage(), copy->getPropertiesStorage()));
      EXPECT_EQ(copy->getPropertiesAsAttribute(),
                op->getPropertiesAsAttribute());
    }
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(BytecodeTest, ReadErrorsStopAtTheFirstBadEntry) {
  Attribute integer = builder.getI64IntegerAttr(5);
  Attribute unit = builder.getUnitAttr();
  auto plain = [](Attribute attr) {
    return ScriptedReader::Step{{Encoding::Plain, attr}};
  };
  auto optional = [](Attribute attr) {
    return ScriptedReader::Step{{Encoding::Optional, attr}};
  };
  auto failing = [](Encoding encoding) {
    return ScriptedReader::Step{{encoding, Attribute()}, true};
  };

  struct Case {
    StringRef op;
    std::vector<ScriptedReader::Step> script;
    // The single message expected, or empty when the reader's own failure
    // must not get a message added.
    std::string error;
    unsigned consumed;
    // The fields read before the failure, which stay in the record.
    std::vector<Field> kept;
  };
  const Case cases[] = {
      {"ssp.instance",
       {plain(sspProperties), optional(sspProperties), optional(symName)},
       "expected mlir::StringAttr, but got: [#ssp.latency<3>]",
       1,
       {}},
      {"ssp.instance",
       {plain(problemName), optional(symName), optional(symName)},
       "expected mlir::ArrayAttr, but got: \"name\"",
       2,
       {{"problemName", problemName}}},
      {"ssp.instance",
       {plain(problemName), optional(sspProperties), optional(integer)},
       "expected mlir::StringAttr, but got: 5 : i64",
       3,
       {{"problemName", problemName}, {"sspProperties", sspProperties}}},
      {"ssp.operation",
       {optional(symName), optional(sspProperties), optional(symName)},
       "expected mlir::ArrayAttr, but got: \"name\"",
       1,
       {}},
      {"ssp.operation",
       {optional(dependences), optional(unit), optional(symName)},
       "expected mlir::ArrayAttr, but got: unit",
       2,
       {{"dependences", dependences}}},
      {"ssp.library",
       {optional(sspProperties)},
       "expected mlir::StringAttr, but got: [#ssp.latency<3>]",
       1,
       {}},
      {"ssp.resource",
       {optional(integer)},
       "expected mlir::StringAttr, but got: 5 : i64",
       1,
       {}},
      // The type ops read the optional array first: a string there fails
      // before `sym_name` is looked at.
      {"ssp.operator_type",
       {optional(symName), plain(symName)},
       "expected mlir::ArrayAttr, but got: \"name\"",
       1,
       {}},
      {"ssp.resource_type",
       {optional(Attribute()), plain(unit)},
       "expected mlir::StringAttr, but got: unit",
       2,
       {}},
      // MLIR's reader failing (truncated data, a bad index) adds no message
      // of the dialect's and also stops at once.
      {"ssp.instance",
       {plain(problemName), failing(Encoding::Optional), optional(symName)},
       "",
       2,
       {{"problemName", problemName}}},
      {"ssp.operator_type",
       {optional(sspProperties), failing(Encoding::Plain)},
       "",
       2,
       {{"sspProperties", sspProperties}}},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.op.str() + ": " +
                 (c.error.empty() ? "reader failure" : c.error));
    errors.clear();
    ScriptedReader reader(&context, c.script);
    OperationState state(UnknownLoc::get(&context), c.op);
    EXPECT_TRUE(failed(read(state, reader)));
    EXPECT_EQ(reader.consumed, c.consumed);
    if (c.error.empty())
      EXPECT_TRUE(errors.empty());
    else
      EXPECT_EQ(errors, std::vector<std::string>{c.error});

    // What was read before the failure stays; the bad field and everything
    // after it are absent.
    Operation *op = finish(state);
    EXPECT_EQ(op->getPropertiesAsAttribute(), record(c.kept))
        << print(op->getPropertiesAsAttribute());
  }
}

TEST_F(BytecodeTest, ReadingIntoAFilledRecord) {
  // An absent optional entry leaves the field alone; an entry of the wrong
  // kind clears it.
  OperationState state(UnknownLoc::get(&context), "ssp.instance");
  auto &prop = state.getOrAddProperties<InstanceOp::Properties>();
  prop.sspProperties = sspProperties;
  prop.sym_name = symName;
  ScriptedReader reader(&context, {{{Encoding::Plain, problemName}},
                                   {{Encoding::Optional, Attribute()}},
                                   {{Encoding::Optional, sspProperties}}});
  EXPECT_TRUE(failed(InstanceOp::readProperties(reader, state)));
  EXPECT_EQ(prop.problemName, problemName);
  EXPECT_EQ(prop.sspProperties, sspProperties);
  EXPECT_EQ(prop.sym_name, StringAttr());
  EXPECT_EQ(errors,
            std::vector<std::string>{"expected mlir::StringAttr, but got: "
                                     "[#ssp.latency<3>]"});
}

TEST_F(BytecodeTest, AbsentRequiredFieldIsRefused) {
  // The slot of the missing field holds a unit attribute, which no reader
  // takes for a string; the entries after it are written as usual.
  struct Case {
    StringRef op;
    std::vector<Field> props;
    std::string error;
    std::vector<Entry> written;
  };
  Attribute unit = builder.getUnitAttr();
  const Case cases[] = {
      {"ssp.instance",
       {{"sym_name", symName}},
       "'ssp.instance' op requires attribute 'problemName' to be written to "
       "bytecode",
       {{Encoding::Plain, unit},
        {Encoding::Optional, Attribute()},
        {Encoding::Optional, symName}}},
      {"ssp.operator_type",
       {{"sspProperties", sspProperties}},
       "'ssp.operator_type' op requires attribute 'sym_name' to be written to "
       "bytecode",
       {{Encoding::Optional, sspProperties}, {Encoding::Plain, unit}}},
      {"ssp.resource_type",
       {},
       "'ssp.resource_type' op requires attribute 'sym_name' to be written to "
       "bytecode",
       {{Encoding::Optional, Attribute()}, {Encoding::Plain, unit}}},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.op.str());
    errors.clear();
    Operation *op = makeOp(c.op, c.props);
    std::vector<Entry> written = write(op);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(errors, std::vector<std::string>{c.error});

    errors.clear();
    ScriptedReader reader(&context, script(written));
    OperationState state(UnknownLoc::get(&context), c.op);
    EXPECT_TRUE(failed(read(state, reader)));
    EXPECT_EQ(errors,
              std::vector<std::string>{"expected mlir::StringAttr, but got: "
                                       "unit"});
  }
}

TEST_F(BytecodeTest, IntegerDependencesReadButFailVerification) {
  // Reading tests the kind only; the elements are left to verification.
  OwningOpRef<ModuleOp> parsed = parseSourceString<ModuleOp>(
      R"mlir(
        ssp.instance of "Problem" {
          library { operator_type @add [latency<1>] }
          graph { operation<@add>() }
        }
      )mlir",
      &context);
  ASSERT_TRUE(parsed);
  DependenceGraphOp graph;
  parsed->walk([&](DependenceGraphOp op) { graph = op; });
  ASSERT_TRUE(graph);

  ArrayAttr integers = builder.getArrayAttr(
      {builder.getI64IntegerAttr(1), builder.getI64IntegerAttr(2)});
  ScriptedReader reader(&context, {{{Encoding::Optional, integers}},
                                   {{Encoding::Optional, sspProperties}},
                                   {{Encoding::Optional, Attribute()}}});
  OperationState state(UnknownLoc::get(&context), "ssp.operation");
  ASSERT_TRUE(succeeded(read(state, reader)));
  EXPECT_TRUE(errors.empty());

  OpBuilder opBuilder(&context);
  opBuilder.setInsertionPointToEnd(&graph.getBody().front());
  auto op = cast<OperationOp>(opBuilder.create(state));
  EXPECT_EQ(op.getDependencesAttr(), integers);
  EXPECT_TRUE(failed(verify(*parsed)));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "'ssp.operation' op attribute 'dependences' "
                            "failed to satisfy constraint: dependence array "
                            "attribute");
}

TEST_F(BytecodeTest, GraphHasNoBytecodeInterface) {
  Operation *graph = makeOp("ssp.graph", {});
  EXPECT_FALSE(dyn_cast<BytecodeOpInterface>(graph));
  EXPECT_FALSE(
      OperationName("ssp.graph", &context).hasInterface<BytecodeOpInterface>());
  for (const OpLayout &layout : layouts)
    EXPECT_TRUE(OperationName(layout.name, &context)
                    .hasInterface<BytecodeOpInterface>())
        << layout.name.str();
}

} // namespace
