//===- OpsTest.cpp - Builders and getters of the container and type ops ---===//

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/IR/Verifier.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

/// A module to build into, and the diagnostics emitted meanwhile.
class OpsTest : public ::testing::Test {
protected:
  // Both builders start at the end of the module but keep separate insertion points, so moving one
  // does not move the other. The file location differs from an unknown one, which gives the
  // location checks on the implicit builder something definite to compare.
  OpsTest()
      : loc(FileLineColLoc::get(&context, "ops", 1, 1)), builder(&context),
        implicitBuilder(loc, &context), module(ModuleOp::create(loc)) {
    context.loadDialect<SSPDialect>();
    builder.setInsertionPointToEnd(module->getBody());
    implicitBuilder.setInsertionPointToEnd(module->getBody());
    handler.emplace(&context,
                    [&](Diagnostic &diag) { messages.push_back(diag.str()); });
  }

  /// Prints `op` in custom form, without verifying it first.
  static std::string print(Operation *op) {
    std::string text;
    llvm::raw_string_ostream os(text);
    // Without assumeVerified the printer would verify first and fall back to the generic form for
    // an invalid op, and several tests print ops that are invalid on purpose.
    op->print(os, OpPrintingFlags().assumeVerified());
    return text;
  }

  /// Verifies `op` and returns the messages it produced.
  std::vector<std::string> verifyMessages(Operation *op) {
    // Drops what earlier steps left behind, so the result holds this run's messages alone and an
    // empty list means that nothing was reported. Messages stay in the member afterwards, so a
    // test that calls another check directly has to clear them itself.
    messages.clear();
    (void)mlir::verify(op);
    return messages;
  }

  // Declared first because the location, builders and module are initialized from it, and so that
  // it is destroyed after them.
  MLIRContext context;
  Location loc;
  OpBuilder builder;
  ImplicitLocOpBuilder implicitBuilder;
  // Owns every op built through the two builders while they insert into it; tests erase ops mainly
  // to change what gets verified.
  OwningOpRef<ModuleOp> module;
  std::optional<ScopedDiagnosticHandler> handler;
  std::vector<std::string> messages;
};

//===----------------------------------------------------------------------===//
// InstanceOp
//===----------------------------------------------------------------------===//

TEST_F(OpsTest, InstanceCreateFormsStoreTheArgumentsAndOneEmptyBlock) {
  ArrayAttr props =
      builder.getArrayAttr({InitiationIntervalAttr::get(&context, 2)});
  InstanceOp explicitLoc =
      InstanceOp::create(builder, loc, builder.getStringAttr("P"), props);
  InstanceOp implicitLoc = InstanceOp::create(
      implicitBuilder, builder.getStringAttr("Q"), ArrayAttr());
  // One form receives the location as an argument, the other takes it from the builder; both must
  // give the same location, parent and empty block.
  for (InstanceOp op : {explicitLoc, implicitLoc}) {
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getLoc(), loc);
    EXPECT_EQ(op->getParentOp(), module->getOperation());
    ASSERT_EQ(op.getBody().getBlocks().size(), 1u);
    EXPECT_TRUE(op.getBody().front().empty());
    EXPECT_EQ(op.getBody().front().getNumArguments(), 0u);
    EXPECT_FALSE(op.getSymName());
    EXPECT_FALSE(op.getSymNameAttr());
  }
  EXPECT_EQ(explicitLoc.getProblemName(), "P");
  ASSERT_TRUE(explicitLoc.getSspProperties());
  EXPECT_EQ(*explicitLoc.getSspProperties(), props);
  EXPECT_EQ(implicitLoc.getProblemName(), "Q");
  // A null array adds no `sspProperties`, so none is printed either.
  EXPECT_FALSE(implicitLoc.getSspProperties());
  EXPECT_FALSE(implicitLoc.getProperties().sspProperties);
  // With no property array two blanks stand before the brace; with one, the list sits between
  // single blanks, as the next line shows. The missing symbol name leaves no extra blank.
  EXPECT_EQ(print(implicitLoc), "ssp.instance of \"Q\"  {\n}");
  EXPECT_EQ(print(explicitLoc), "ssp.instance of \"P\" [II<2>] {\n}");
}

TEST_F(OpsTest, InstanceSetSymNameSetsAndClears) {
  InstanceOp op =
      InstanceOp::create(builder, loc, builder.getStringAttr("P"), ArrayAttr());
  op.setSymName("inst");
  EXPECT_EQ(op.getSymName(), "inst");
  // String attributes are uniqued in the context, so comparing with a freshly requested one
  // compares the text.
  EXPECT_EQ(op.getSymNameAttr(), builder.getStringAttr("inst"));
  EXPECT_EQ(print(op), "ssp.instance @inst of \"P\"  {\n}");
  op.setSymName(std::nullopt);
  EXPECT_FALSE(op.getSymName());
  EXPECT_EQ(print(op), "ssp.instance of \"P\"  {\n}");

  // The setter takes plain text and stores it as a string attribute, which the attribute getter
  // then returns.
  op.setProblemName("Other");
  EXPECT_EQ(op.getProblemNameAttr(), builder.getStringAttr("Other"));
}

TEST_F(OpsTest, InstanceGettersFindTheFirstOfEachKind) {
  InstanceOp op =
      InstanceOp::create(builder, loc, builder.getStringAttr("P"), ArrayAttr());
  // A built instance is empty: the getters find nothing and the containment
  // check fails.
  EXPECT_FALSE(op.getOperatorLibrary());
  EXPECT_FALSE(op.getResourceLibrary());
  EXPECT_FALSE(op.getDependenceGraph());
  EXPECT_EQ(verifyMessages(op),
            std::vector<std::string>{
                "'ssp.instance' op must contain exactly one 'library' op "
                "and one 'graph' op"});

  // Resource libraries are placed before, between and after the two required ops. The check
  // accepts this, so neither their number nor their position matters to it, while the getter has
  // three candidates and must return the first.
  builder.setInsertionPointToEnd(&op.getBody().front());
  ResourceLibraryOp firstResource = ResourceLibraryOp::create(builder, loc);
  OperatorLibraryOp library = OperatorLibraryOp::create(builder, loc);
  ResourceLibraryOp secondResource = ResourceLibraryOp::create(builder, loc);
  DependenceGraphOp graph = DependenceGraphOp::create(builder, loc);
  ResourceLibraryOp thirdResource = ResourceLibraryOp::create(builder, loc);
  secondResource.setSymName("second");
  thirdResource.setSymName("third");

  EXPECT_EQ(op.getOperatorLibrary(), library);
  EXPECT_EQ(op.getResourceLibrary(), firstResource);
  EXPECT_EQ(op.getDependenceGraph(), graph);
  EXPECT_TRUE(verifyMessages(op).empty());

  // Graph before library.
  graph->moveBefore(library);
  // There is still one library and one graph, so the count check passes and the order check is the
  // one that reports.
  EXPECT_EQ(verifyMessages(op),
            std::vector<std::string>{
                "'ssp.instance' op must contain the 'library' op followed by "
                "the 'graph' op"});
}

TEST_F(OpsTest, InstanceWithoutProblemNameFailsWithoutCrashing) {
  InstanceOp op =
      InstanceOp::create(builder, loc, builder.getStringAttr("P"), ArrayAttr());
  // Clears the required attribute directly in the property record, a state the regular create call
  // above does not produce.
  op.getProperties().problemName = {};
  EXPECT_EQ(verifyMessages(op),
            std::vector<std::string>{
                "'ssp.instance' op requires attribute 'problemName'"});

  // The adaptor check is called without verifyMessages, so the earlier message has to be removed
  // by hand before the lists are compared.
  messages.clear();
  EXPECT_TRUE(failed(InstanceOpAdaptor(op).verify(loc)));
  EXPECT_EQ(messages,
            std::vector<std::string>{
                "'ssp.instance' op requires attribute 'problemName'"});

  // Printed anyway, a placeholder stands for the name.
  EXPECT_EQ(print(op), "ssp.instance of <<NULL ATTRIBUTE>>  {\n}");

  // Without its region the getters and the containment check still answer.
  OperationState state(loc, InstanceOp::getOperationName());
  // Creating from a bare state bypasses the op's own builder, which is what normally adds the
  // region and its block. The result has no region at all, so the getters must not assume that
  // there is a body.
  auto bare = cast<InstanceOp>(builder.create(state));
  EXPECT_FALSE(bare.getOperatorLibrary());
  EXPECT_FALSE(bare.getResourceLibrary());
  EXPECT_FALSE(bare.getDependenceGraph());
  messages.clear();
  // Called directly, the containment check must fail by itself without touching the missing
  // region.
  EXPECT_TRUE(failed(bare.verify()));
  // In a full run the region count is checked first, so its message is the only one and the
  // containment message does not appear.
  EXPECT_EQ(verifyMessages(bare),
            std::vector<std::string>{"'ssp.instance' op requires one region"});
}

TEST_F(OpsTest, InstanceAdaptorReadsTheRecord) {
  // An empty array is a present value, unlike a null one, and must come back from the adaptor as
  // given.
  ArrayAttr props = builder.getArrayAttr({});
  InstanceOp op =
      InstanceOp::create(builder, loc, builder.getStringAttr("P"), props);
  op.setSymName("i");
  InstanceOpAdaptor adaptor(op);
  EXPECT_EQ(adaptor.getProblemName(), "P");
  EXPECT_EQ(adaptor.getSymName(), "i");
  EXPECT_EQ(adaptor.getSspProperties(), props);
  EXPECT_TRUE(succeeded(adaptor.verify(loc)));
}

//===----------------------------------------------------------------------===//
// Libraries and graph
//===----------------------------------------------------------------------===//

/// Both create forms of a container op without arguments.
template <typename OpT>
static void checkContainerCreateForms(OpBuilder &builder, Location loc,
                                      ImplicitLocOpBuilder &implicitBuilder) {
  // OpT is a light handle, so iterating by value copies no op. Both ops are created before the
  // first check runs.
  for (OpT op : {OpT::create(builder, loc), OpT::create(implicitBuilder)}) {
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getLoc(), loc);
    ASSERT_EQ(op->getNumRegions(), 1u);
    ASSERT_EQ(op.getBody().getBlocks().size(), 1u);
    EXPECT_TRUE(op.getBody().front().empty());
    EXPECT_EQ(op.getBody().front().getNumArguments(), 0u);
  }
}

TEST_F(OpsTest, ContainerCreateFormsMakeOneEmptyBlock) {
  // Neither builder has been moved, so the containers are placed directly in the module; creating
  // them there works because nothing is verified in this test.
  checkContainerCreateForms<OperatorLibraryOp>(builder, loc, implicitBuilder);
  checkContainerCreateForms<ResourceLibraryOp>(builder, loc, implicitBuilder);
  checkContainerCreateForms<DependenceGraphOp>(builder, loc, implicitBuilder);
}

TEST_F(OpsTest, LibrariesAreAnonymousUntilNamed) {
  OperatorLibraryOp library = OperatorLibraryOp::create(builder, loc);
  ResourceLibraryOp resource = ResourceLibraryOp::create(builder, loc);
  EXPECT_FALSE(library.getSymName());
  EXPECT_FALSE(resource.getSymName());
  EXPECT_EQ(print(library), "ssp.library {\n}");

  library.setSymName("ops");
  resource.setSymName("units");
  EXPECT_EQ(library.getSymName(), "ops");
  EXPECT_EQ(print(library), "ssp.library @ops {\n}");
  EXPECT_EQ(print(resource), "ssp.resource @units {\n}");
  EXPECT_EQ(OperatorLibraryOpAdaptor(library).getSymName(), "ops");
  // The adaptor verifies attributes alone, and since the symbol name is optional on libraries, it
  // accepts them with or without one.
  EXPECT_TRUE(succeeded(OperatorLibraryOpAdaptor(library).verify(loc)));
  EXPECT_TRUE(succeeded(ResourceLibraryOpAdaptor(resource).verify(loc)));

  // Clearing the name must bring back the anonymous printed form from above, without a leftover
  // blank.
  library.setSymName(std::nullopt);
  EXPECT_FALSE(library.getSymName());
  EXPECT_EQ(print(library), "ssp.library {\n}");

  // The symbol interface names it through the same property.
  SymbolTable::setSymbolName(resource, "renamed");
  EXPECT_EQ(resource.getSymName(), "renamed");
}

TEST_F(OpsTest, GraphVerifiesOnlyInAnInstance) {
  DependenceGraphOp outside = DependenceGraphOp::create(builder, loc);
  EXPECT_EQ(verifyMessages(outside),
            std::vector<std::string>{
                "'ssp.graph' op expects parent op 'ssp.instance'"});
  // The parent rule belongs to the op. The adaptor sees attributes and no parent, so it accepts
  // the same graph that the verifier has just rejected.
  EXPECT_TRUE(succeeded(DependenceGraphOpAdaptor(outside).verify(loc)));

  InstanceOp instance =
      InstanceOp::create(builder, loc, builder.getStringAttr("P"), ArrayAttr());
  builder.setInsertionPointToEnd(&instance.getBody().front());
  // The library goes before the graph because the instance's own check requires that order;
  // otherwise the final verification would fail for another reason.
  OperatorLibraryOp::create(builder, loc);
  DependenceGraphOp::create(builder, loc);
  // The whole module is verified next, so the misplaced graph has to go first.
  outside->erase();
  EXPECT_TRUE(verifyMessages(*module).empty());
}

TEST_F(OpsTest, SymbolAndAssemblyInterfaceAnswers) {
  InstanceOp instance =
      InstanceOp::create(builder, loc, builder.getStringAttr("P"), ArrayAttr());
  builder.setInsertionPointToEnd(&instance.getBody().front());
  OperatorLibraryOp library = OperatorLibraryOp::create(builder, loc);
  ResourceLibraryOp resource = ResourceLibraryOp::create(builder, loc);
  DependenceGraphOp graph = DependenceGraphOp::create(builder, loc);
  builder.setInsertionPointToEnd(&library.getBody().front());
  OperatorTypeOp opType = OperatorTypeOp::create(builder, loc, "t", {});
  builder.setInsertionPointToEnd(&resource.getBody().front());
  ResourceTypeOp resType = ResourceTypeOp::create(builder, loc, "r", {});

  struct SymbolCase {
    Operation *op;
    bool optional;
  };
  for (SymbolCase c : {SymbolCase{instance, true}, SymbolCase{library, true},
                       SymbolCase{resource, true}, SymbolCase{opType, false},
                       SymbolCase{resType, false}}) {
    SCOPED_TRACE(c.op->getName().getStringRef().str());
    // An optional symbol is one only while it has a name.
    if (c.optional) {
      EXPECT_FALSE(isa<SymbolOpInterface>(c.op));
    }
    SymbolTable::setSymbolName(c.op, "s");
    auto symbol = dyn_cast<SymbolOpInterface>(c.op);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol.isOptionalSymbol(), c.optional);
    EXPECT_FALSE(symbol.isDeclaration());
    // Discardable exactly when not public.
    EXPECT_TRUE(symbol.isPublic());
    EXPECT_FALSE(symbol.canDiscardOnUseEmpty());
    symbol.setPrivate();
    EXPECT_TRUE(symbol.canDiscardOnUseEmpty());
    symbol.setNested();
    EXPECT_TRUE(symbol.isNested());
    EXPECT_TRUE(symbol.canDiscardOnUseEmpty());
  }
  // The graph is a symbol table but no symbol.
  EXPECT_FALSE(isa<SymbolOpInterface>(graph.getOperation()));
  EXPECT_TRUE(graph->hasTrait<OpTrait::SymbolTable>());

  for (Operation *op : {instance.getOperation(), library.getOperation(),
                        resource.getOperation(), graph.getOperation()}) {
    auto asmOp = dyn_cast<OpAsmOpInterface>(op);
    ASSERT_TRUE(asmOp);
    EXPECT_EQ(asmOp.getDefaultDialect(), "ssp");
  }
}

//===----------------------------------------------------------------------===//
// Type ops
//===----------------------------------------------------------------------===//

template <typename OpT> class TypeOpTest : public OpsTest {
protected:
  // The base constructor has already loaded the dialect, so the library and the latency attribute
  // can be created here. The library kind follows the op under test: OperatorTypeOp goes into an
  // operator library, the other type into a resource library.
  TypeOpTest() {
    using LibraryOp = std::conditional_t<std::is_same_v<OpT, OperatorTypeOp>,
                                         OperatorLibraryOp, ResourceLibraryOp>;
    auto library = LibraryOp::create(builder, loc);
    builder.setInsertionPointToEnd(&library.getBody().front());
    // The two builders keep separate positions, so both have to move; the builder table test
    // expects ops from either one in the same block.
    implicitBuilder.setInsertionPointToEnd(&library.getBody().front());
    props = builder.getArrayAttr({LatencyAttr::get(&context, 1)});
  }

  ArrayAttr props;
};

using TypeOps = ::testing::Types<OperatorTypeOp, ResourceTypeOp>;
// The trailing comma passes an empty name-generator argument, which avoids a warning about missing
// variadic macro arguments on some compilers.
TYPED_TEST_SUITE(TypeOpTest, TypeOps, );

/// Expected record and discardable attributes of a built type op.
struct TypeOpExpectation {
  // A null name or array here means that the built op is expected to have none.
  StringAttr symName;
  ArrayAttr sspProperties;
  size_t numResults = 0;
  // Null stands for no discardable attributes; the comparison turns it into an empty dictionary,
  // which is what the op returns in that case.
  DictionaryAttr discardable = {};
};

TYPED_TEST(TypeOpTest, EveryBuilderRowInBothCreateForms) {
  using OpT = TypeParam;
  MLIRContext *ctx = &this->context;
  // Taken by reference, so the rows use the fixture's builders with their insertion points.
  // Members need this-> because the base class depends on the type parameter.
  OpBuilder &b = this->builder;
  ImplicitLocOpBuilder &ib = this->implicitBuilder;
  Location loc = this->loc;
  StringAttr name = b.getStringAttr("t");
  ArrayAttr props = this->props;
  // The key is not a property of the op, so wherever it is passed it has to end up among the
  // discardable attributes.
  NamedAttribute foo(b.getStringAttr("foo"), UnitAttr::get(ctx));
  typename OpT::Properties record;
  record.sym_name = name;
  record.sspProperties = props;

  // One overload of create, called once with an explicit and once with an implicit location,
  // together with the outcome both must share.
  struct Row {
    const char *what;
    // Held as functions so that the ops are built inside the loop, where a failure is traced to
    // its row. The lambdas capture locals by reference and are valid only within this test.
    std::function<OpT()> explicitLoc, implicitLoc;
    TypeOpExpectation expected;
  };
  const Row rows[] = {
      {"attr, array",
       [&] { return OpT::create(b, loc, name, props); },
       [&] { return OpT::create(ib, name, props); },
       {name, props}},
      {"null name and array are kept apart",
       [&] { return OpT::create(b, loc, StringAttr(), ArrayAttr()); },
       [&] { return OpT::create(ib, StringAttr(), ArrayAttr()); },
       {StringAttr(), ArrayAttr()}},
      {"types, attr, array",
       [&] { return OpT::create(b, loc, TypeRange(), name, props); },
       [&] { return OpT::create(ib, TypeRange(), name, props); },
       {name, props}},
      {"text, array",
       [&] { return OpT::create(b, loc, StringRef("t"), props); },
       [&] { return OpT::create(ib, StringRef("t"), props); },
       {name, props}},
      {"types, text, array",
       [&] {
         // The text overload with a null array: the name is turned into an attribute, and the
         // absent array stays absent.
         return OpT::create(b, loc, TypeRange(), StringRef("t"), ArrayAttr());
       },
       [&] {
         return OpT::create(ib, TypeRange(), StringRef("t"), ArrayAttr());
       },
       {name, ArrayAttr()}},
      {"types, operands, attribute list",
       [&] {
         // In the combined list the two known keys are moved into the property record, and only
         // foo remains discardable.
         return OpT::create(b, loc, TypeRange(), ValueRange(),
                            ArrayRef<NamedAttribute>{
                                b.getNamedAttr("sym_name", name),
                                b.getNamedAttr("sspProperties", props), foo});
       },
       [&] {
         return OpT::create(ib, TypeRange(), ValueRange(),
                            ArrayRef<NamedAttribute>{
                                b.getNamedAttr("sym_name", name),
                                b.getNamedAttr("sspProperties", props), foo});
       },
       {name, props, 0, b.getDictionaryAttr({foo})}},
      {"foreign attributes only",
       [&] {
         // A list without the known keys still builds an op. Both properties stay null, and the
         // missing name becomes an error at verification, not at creation.
         return OpT::create(b, loc, TypeRange(), ValueRange(),
                            ArrayRef<NamedAttribute>{foo});
       },
       [&] {
         return OpT::create(ib, TypeRange(), ValueRange(),
                            ArrayRef<NamedAttribute>{foo});
       },
       {StringAttr(), ArrayAttr(), 0, b.getDictionaryAttr({foo})}},
      {"types, operands, record, discardable",
       [&] {
         // Here the properties arrive as a finished record and the list holds discardable
         // attributes alone, yet the outcome equals that of the combined list above.
         return OpT::create(b, loc, TypeRange(), ValueRange(), record,
                            ArrayRef<NamedAttribute>{foo});
       },
       [&] {
         return OpT::create(ib, TypeRange(), ValueRange(), record,
                            ArrayRef<NamedAttribute>{foo});
       },
       {name, props, 0, b.getDictionaryAttr({foo})}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    OpT explicitOp = row.explicitLoc();
    OpT implicitOp = row.implicitLoc();
    for (OpT op : {explicitOp, implicitOp}) {
      ASSERT_TRUE(op);
      EXPECT_EQ(op->getLoc(), loc);
      // Also confirms that the implicit builder was moved into the same library block as the
      // explicit one.
      EXPECT_EQ(op->getBlock(), b.getInsertionBlock());
      EXPECT_EQ(op->getNumResults(), row.expected.numResults);
      EXPECT_EQ(op.getSymNameAttr(), row.expected.symName);
      EXPECT_EQ(op.getSspPropertiesAttr(), row.expected.sspProperties);
      // The op returns an empty dictionary, never null, when nothing is discardable, so a null
      // expectation is mapped before comparing.
      EXPECT_EQ(op->getDiscardableAttrDictionary(),
                row.expected.discardable ? row.expected.discardable
                                         : b.getDictionaryAttr({}));
    }
  }
}

TYPED_TEST(TypeOpTest, ResultsAndOperandsFailAtTheirTraits) {
  using OpT = TypeParam;
  std::string prefix = "'" + OpT::getOperationName().str() + "' op ";
  Type i32 = this->builder.getI32Type();
  // Both checks come before the missing name is noticed.
  OpT withResult = OpT::create(this->builder, this->loc, TypeRange{i32},
                               StringAttr(), ArrayAttr());
  ASSERT_TRUE(withResult);
  EXPECT_EQ(withResult->getNumResults(), 1u);
  // The op lacks its name too, but the trait failure ends the verification, so exactly one message
  // appears.
  EXPECT_EQ(this->verifyMessages(withResult),
            std::vector<std::string>{prefix + "requires zero results"});

  // The invalid result serves as a ready-made value to pass as an operand.
  Value operand = withResult->getResult(0);
  OpT withOperand =
      OpT::create(this->builder, this->loc, TypeRange(), ValueRange{operand},
                  ArrayRef<NamedAttribute>());
  EXPECT_EQ(withOperand->getNumOperands(), 1u);
  // The empty attribute list leaves the name unset, so this op has two faults, and the operand
  // trait is the one reported.
  EXPECT_FALSE(withOperand.getSymNameAttr());
  EXPECT_EQ(this->verifyMessages(withOperand),
            std::vector<std::string>{prefix + "requires zero operands"});
  // Removes the user, so the value of the first op has no uses left when the module is torn down.
  withOperand->erase();
}

TYPED_TEST(TypeOpTest, MissingNameFailsInVerifierAndAdaptor) {
  using OpT = TypeParam;
  OpT op = OpT::create(this->builder, this->loc, StringAttr(), this->props);
  std::string message = "'" + OpT::getOperationName().str() +
                        "' op requires attribute 'sym_name'";
  EXPECT_EQ(this->verifyMessages(op), std::vector<std::string>{message});

  // The adaptor is checked directly, without verifyMessages, so the verifier's identical message
  // must be cleared for the comparison to mean anything.
  this->messages.clear();
  typename OpT::Adaptor adaptor(op);
  EXPECT_TRUE(failed(adaptor.verify(this->loc)));
  EXPECT_EQ(this->messages, std::vector<std::string>{message});
  // A missing name does not keep the other property from being read.
  EXPECT_EQ(adaptor.getSspProperties(), this->props);

  // Printed anyway, a placeholder stands for the name.
  std::string printed = this->print(op);
  EXPECT_NE(printed.find(" <<NULL ATTRIBUTE>> [latency<1>]"), std::string::npos)
      << printed;
}

TYPED_TEST(TypeOpTest, AccessorsAndPrintedForm) {
  using OpT = TypeParam;
  OpT op = OpT::create(this->builder, this->loc, "t", ArrayAttr());
  EXPECT_EQ(op.getSymName(), "t");
  EXPECT_FALSE(op.getSspProperties());
  EXPECT_FALSE(typename OpT::Adaptor(op).getSspProperties());
  EXPECT_EQ(typename OpT::Adaptor(op).getSymName(), "t");
  // Verifies without messages because the constructor put the builder into the matching library
  // and the op has its name.
  EXPECT_TRUE(this->verifyMessages(op).empty());

  // A trailing blank after the name, two blanks before the dictionary.
  StringRef mnemonic = OpT::getOperationName();
  EXPECT_EQ(this->print(op), (mnemonic + " @t ").str());
  // Set as discardable, so it is printed in the trailing dictionary and not in the property
  // brackets.
  op->setDiscardableAttr("foo", UnitAttr::get(&this->context));
  EXPECT_EQ(this->print(op), (mnemonic + " @t  {foo}").str());
  op.setSymName("renamed");
  // A generic setAttr with a property's name writes to the property itself. The value therefore
  // prints in brackets before the dictionary, and the typed getter returns it.
  op->setAttr("sspProperties", this->props);
  EXPECT_EQ(this->print(op), (mnemonic + " @renamed [latency<1>] {foo}").str());
  EXPECT_EQ(op.getSspProperties(), this->props);
}

using TypeOpDeathTest = OpsTest;

TEST_F(TypeOpDeathTest, AttributeListOfTheWrongKindIsFatal) {
  // A context can own worker threads, and a plain fork from a threaded process is risky. The
  // threadsafe style starts the test binary afresh for the child process instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto library = ResourceLibraryOp::create(builder, loc);
  builder.setInsertionPointToEnd(&library.getBody().front());
  // Each list has one known key with a value of the wrong kind. Unlike a foreign key, which is
  // kept as discardable, such a value cannot be converted to the property.
  const NamedAttribute badLists[] = {
      builder.getNamedAttr("sym_name", builder.getI64IntegerAttr(1)),
      builder.getNamedAttr("sspProperties", builder.getStringAttr("x")),
  };
  for (NamedAttribute bad : badLists) {
    SCOPED_TRACE(bad.getName().str());
    // The create call has no way to return a failure, so a bad conversion ends the process. It
    // runs in the child, and the parent goes on to the next list with its library still empty.
    EXPECT_DEATH(ResourceTypeOp::create(builder, loc, TypeRange(), ValueRange(),
                                        ArrayRef<NamedAttribute>{bad}),
                 "^LLVM ERROR: Property conversion failed.");
  }
}

} // namespace
