//===- OperationOpTest.cpp - C++ API of the operation op ------------------===//

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

/// A module holding one instance with an operator library (`@lib`, holding
/// `@add`) and an empty graph; builders insert into the graph.
class OperationOpTest : public ::testing::Test {
protected:
  // The member initializers already use the context: creating a module before the dialect is
  // loaded works because the builtin dialect is present in every context. The body then builds
  // from the outside in, moving the one builder along, and leaves it at the end of the graph's
  // block, where the tests expect their ops to land.
  OperationOpTest()
      : loc(UnknownLoc::get(&context)), builder(&context),
        module(ModuleOp::create(loc)) {
    // Creating an op or attribute of a dialect that is not loaded is a fatal error, so this has to
    // come before the first SSP op below.
    context.loadDialect<SSPDialect>();
    builder.setInsertionPointToEnd(module->getBody());
    instance = InstanceOp::create(builder, loc, builder.getStringAttr("P"),
                                  ArrayAttr());
    // The instance is created with one empty block, so front() is valid here; the same holds for
    // the library and graph bodies below.
    builder.setInsertionPointToEnd(&instance.getBody().front());
    library = OperatorLibraryOp::create(builder, loc);
    // The name is what lets a nested reference such as @lib::@add reach the operator type; a flat
    // @add is used by tests that do not name the library.
    library.setSymName("lib");
    graph = DependenceGraphOp::create(builder, loc);
    builder.setInsertionPointToEnd(&library.getBody().front());
    OperatorTypeOp::create(builder, loc, builder.getStringAttr("add"),
                           ArrayAttr());
    builder.setInsertionPointToEnd(&graph.getBody().front());
    // Installed last, so the list starts with what a test itself triggers. The callback returns
    // nothing, which the diagnostic engine takes as handled, so messages are collected here
    // instead of also going to stderr.
    handler.emplace(&context,
                    [&](Diagnostic &diag) { messages.push_back(diag.str()); });
  }

  // Builds at the builder's current insertion point, so a test that moves the builder also moves
  // where these ops go. Arguments left at their defaults are passed on as null attributes, which
  // the op treats as absent properties.
  OperationOp createOp(unsigned numResults = 0, ValueRange operands = {},
                       StringAttr symName = {}, ArrayAttr dependences = {},
                       ArrayAttr sspProperties = {}) {
    return OperationOp::create(builder, loc, numResults, operands, symName,
                               dependences, sspProperties);
  }

  ArrayAttr array(ArrayRef<Attribute> elements) {
    return builder.getArrayAttr(elements);
  }

  FlatSymbolRefAttr ref(StringRef name) {
    return FlatSymbolRefAttr::get(&context, name);
  }

  // Gives the property reader a way to report errors without an op to attach them to. The function
  // captures the fixture, so it must not outlive the test.
  std::function<InFlightDiagnostic()> emitter() {
    return [this] { return mlir::emitError(loc); };
  }

  /// Runs the symbol-use check with a fresh collection.
  LogicalResult verifySymbolUses(OperationOp op) {
    // A collection caches each symbol table it builds. Tests move, rename and add ops between
    // checks, and a reused collection could answer from a table made before such a change.
    SymbolTableCollection symbolTables;
    return op.verifySymbolUses(symbolTables);
  }

  // Must stay the first member: the location, builder and module are initialized from it, and
  // members are destroyed in reverse order, so the IR goes away before its context.
  MLIRContext context;
  Location loc;
  OpBuilder builder;
  // Owns the whole op tree. The three op members below are plain handles into it and dangle once
  // their op is erased.
  OwningOpRef<ModuleOp> module;
  InstanceOp instance;
  OperatorLibraryOp library;
  DependenceGraphOp graph;
  // Declared before the handler that appends to it, so the handler is unregistered before the list
  // is destroyed.
  std::vector<std::string> messages;
  std::optional<ScopedDiagnosticHandler> handler;
};

//===----------------------------------------------------------------------===//
// Builders and accessors
//===----------------------------------------------------------------------===//

TEST_F(OperationOpTest, CreateMakesNoneResultsAndAbsentProperties) {
  OperationOp none = createOp(0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->getNumResults(), 0u);
  EXPECT_EQ(none->getBlock(), &graph.getBody().front());
  EXPECT_FALSE(none.getSymName());
  EXPECT_FALSE(none.getDependences());
  EXPECT_FALSE(none.getSspProperties());
  // With no property array at all, the linked getters return null instead of looking into it.
  EXPECT_FALSE(none.getLinkedOperatorTypeAttr());
  EXPECT_FALSE(none.getLinkedResourceTypesAttr());

  OperationOp three = createOp(3);
  ASSERT_EQ(three->getNumResults(), 3u);
  for (Type type : three->getResultTypes())
    EXPECT_TRUE(isa<NoneType>(type));
}

TEST_F(OperationOpTest, CreateStoresProperties) {
  OperationOp source = createOp(2, {}, builder.getStringAttr("src"));
  // The op gets two operands, which take indices 0 and 1. The second dependence names its source
  // by symbol instead of by operand, so it uses the next index, 2; this numbering is what the
  // invariant check further down accepts.
  ArrayAttr dependences =
      array({DependenceAttr::get(&context, 0, {}, array({})),
             DependenceAttr::get(&context, 2, ref("src"), {})});
  ArrayAttr properties = array({StartTimeAttr::get(&context, 1)});
  OperationOp op =
      createOp(1, source->getResults(), builder.getStringAttr("op"),
               dependences, properties);
  EXPECT_EQ(op.getSymName(), StringRef("op"));
  EXPECT_EQ(op.getDependences(), dependences);
  EXPECT_EQ(op.getSspProperties(), properties);
  EXPECT_EQ(op->getNumOperands(), 2u);
  EXPECT_TRUE(succeeded(op.verifyInvariants()));
  // The three properties are inherent, none is discardable.
  EXPECT_TRUE(op->getDiscardableAttrDictionary().empty());
}

TEST_F(OperationOpTest, ImplicitLocCreate) {
  // Copies the builder together with its insertion point, so the op still lands in the graph
  // although the fixture's own builder is not passed to create.
  ImplicitLocOpBuilder implicit(loc, builder);
  OperationOp op = OperationOp::create(implicit, 2, {}, {}, {}, {});
  ASSERT_TRUE(op);
  EXPECT_EQ(op->getNumResults(), 2u);
  EXPECT_EQ(op->getLoc(), loc);
  EXPECT_EQ(op->getBlock(), &graph.getBody().front());
}

TEST_F(OperationOpTest, SetSymName) {
  OperationOp op = createOp();
  op.setSymName(StringRef("a"));
  EXPECT_EQ(op.getSymName(), StringRef("a"));
  EXPECT_EQ(op.getSymNameAttr(), builder.getStringAttr("a"));
  // Clearing takes nullopt, not an empty string; afterwards both the optional text and the
  // attribute getter report absence.
  op.setSymName(std::nullopt);
  EXPECT_FALSE(op.getSymName());
  EXPECT_FALSE(op.getSymNameAttr());
}

TEST_F(OperationOpTest, OperandAndResultGroups) {
  OperationOp source = createOp(3);
  OperationOp op = createOp(2, source->getResults());
  // Operands and results each form a single variadic group, number 0, that starts at index 0 and
  // spans everything: (0, 3) for three operands and (0, 2) for two results. An op without operands
  // still has the group, with length 0.
  EXPECT_EQ(op.getOperandsMutable().size(), 3u);
  EXPECT_EQ(op.getODSOperandIndexAndLength(0), std::make_pair(0u, 3u));
  EXPECT_EQ(op.getODSResultIndexAndLength(0), std::make_pair(0u, 2u));
  EXPECT_EQ(createOp(0).getODSOperandIndexAndLength(0), std::make_pair(0u, 0u));

  // Erasing through the mutable range edits the op itself, so the adaptor built next sees a group
  // of two instead of three.
  op.getOperandsMutable().erase(0);
  EXPECT_EQ(op->getNumOperands(), 2u);

  OperationOpAdaptor adaptor(op);
  EXPECT_EQ(adaptor.getODSOperandIndexAndLength(0), std::make_pair(0u, 2u));
  EXPECT_EQ(adaptor.getOperands().size(), 2u);
  // The adaptor base does not count operands itself but takes the total as an argument: given 5 it
  // answers (0, 5), although the op has two operands at this point.
  EXPECT_EQ(orvane::ssp::detail::OperationOpGenericAdaptorBase(op)
                .getODSOperandIndexAndLength(0, 5),
            std::make_pair(0u, 5u));
}

TEST_F(OperationOpTest, LinkedPropertyGettersTakeTheFirst) {
  auto oprA = LinkedOperatorTypeAttr::get(&context, ref("a"));
  auto oprB = LinkedOperatorTypeAttr::get(&context, ref("b"));
  auto rsrcsA = LinkedResourceTypesAttr::get(&context, array({ref("m")}));
  auto rsrcsB = LinkedResourceTypesAttr::get(&context, array({}));
  // The latency entry in front shows that other kinds are skipped, and the mixed order shows that
  // each getter searches for its own kind. Of the two candidates per kind, the one nearer the
  // front wins.
  OperationOp op = createOp(
      0, {}, {}, {},
      array({LatencyAttr::get(&context, 1), rsrcsA, oprA, oprB, rsrcsB}));
  EXPECT_EQ(op.getLinkedOperatorTypeAttr(), oprA);
  EXPECT_EQ(op.getLinkedResourceTypesAttr(), rsrcsA);

  // Replacing the array must show at once in the getters, which now find no linked entry in a
  // non-empty array.
  op.setSspPropertiesAttr(array({LatencyAttr::get(&context, 1)}));
  EXPECT_FALSE(op.getLinkedOperatorTypeAttr());
  EXPECT_FALSE(op.getLinkedResourceTypesAttr());
}

//===----------------------------------------------------------------------===//
// setPropertiesFromParsedAttr
//===----------------------------------------------------------------------===//

TEST_F(OperationOpTest, ParsedAttrNotADictionary) {
  OperationOp::Properties props;
  // The reader is static and fills a free-standing record, so no op is needed. A value that is not
  // a dictionary is rejected before any key is looked up.
  EXPECT_TRUE(failed(OperationOp::setPropertiesFromParsedAttr(
      props, builder.getI32IntegerAttr(1), emitter())));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "expected DictionaryAttr to set properties");
}

TEST_F(OperationOpTest, ParsedAttrWrongKinds) {
  // Each case gives one known key a value of the wrong kind. The message ends with the value in
  // its printed form, hence the type after the integer and the quotes around the string.
  struct Case {
    const char *name;
    Attribute value;
    const char *message;
  } cases[] = {
      {"sym_name", builder.getI64IntegerAttr(5),
       "Invalid attribute `sym_name` in property conversion: 5 : i64"},
      {"dependences", builder.getStringAttr("x"),
       "Invalid attribute `dependences` in property conversion: \"x\""},
      {"sspProperties", builder.getUnitAttr(),
       "Invalid attribute `sspProperties` in property conversion: unit"},
  };
  for (const Case &c : cases) {
    // Cleared for each case, because the count below expects exactly one message and messages[0]
    // must belong to this case.
    messages.clear();
    OperationOp::Properties props;
    DictionaryAttr dict =
        builder.getDictionaryAttr(builder.getNamedAttr(c.name, c.value));
    EXPECT_TRUE(failed(
        OperationOp::setPropertiesFromParsedAttr(props, dict, emitter())))
        << c.name;
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0], c.message);
  }
}

TEST_F(OperationOpTest, ParsedAttrReadsSymNameFirst) {
  // "dependences" sorts before "sym_name" but is read after it, so a bad
  // `sym_name` fails before `dependences` is stored.
  OperationOp::Properties props;
  DictionaryAttr dict = builder.getDictionaryAttr(
      {builder.getNamedAttr("dependences", array({})),
       builder.getNamedAttr("sym_name", builder.getUnitAttr())});
  EXPECT_TRUE(
      failed(OperationOp::setPropertiesFromParsedAttr(props, dict, emitter())));
  // The dependences value is well formed, so an unset field can only mean that the reader stopped
  // before reaching it.
  EXPECT_FALSE(props.dependences);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Invalid attribute `sym_name` in property conversion: unit");
}

TEST_F(OperationOpTest, ParsedAttrStoresFieldsBeforeUnknownKey) {
  ArrayAttr dependences = array({DependenceAttr::get(&context, 0, {}, {})});
  ArrayAttr properties = array({StartTimeAttr::get(&context, 2)});
  StringAttr name = builder.getStringAttr("op");
  OperationOp::Properties props;
  // "a_key" sorts first, so it is met before any known key.
  DictionaryAttr dict = builder.getDictionaryAttr(
      {builder.getNamedAttr("a_key", builder.getUnitAttr()),
       builder.getNamedAttr("dependences", dependences),
       builder.getNamedAttr("sspProperties", properties),
       builder.getNamedAttr("sym_name", name)});
  EXPECT_TRUE(
      failed(OperationOp::setPropertiesFromParsedAttr(props, dict, emitter())));
  // Failure does not leave the record untouched: unknown keys are reported after the known fields
  // have been stored, and nothing is rolled back. A caller must not rely on the old contents after
  // an error.
  EXPECT_EQ(props.sym_name, name);
  EXPECT_EQ(props.dependences, dependences);
  EXPECT_EQ(props.sspProperties, properties);
  // The generated reader prints the key as a string attribute.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "unknown key '\"a_key\"' when parsing properties dictionary");
}

TEST_F(OperationOpTest, ParsedAttrKeepsAbsentFields) {
  StringAttr name = builder.getStringAttr("kept");
  OperationOp::Properties props;
  // Set beforehand so the test can tell an absent key from a cleared one: the reader overwrites
  // fields whose key is present and leaves the others as they were, whether set or null.
  props.sym_name = name;
  ArrayAttr properties = array({StartTimeAttr::get(&context, 2)});
  DictionaryAttr dict = builder.getDictionaryAttr(
      builder.getNamedAttr("sspProperties", properties));
  EXPECT_TRUE(succeeded(
      OperationOp::setPropertiesFromParsedAttr(props, dict, emitter())));
  EXPECT_EQ(props.sym_name, name);
  EXPECT_EQ(props.sspProperties, properties);
  EXPECT_FALSE(props.dependences);
  EXPECT_TRUE(messages.empty());
}

//===----------------------------------------------------------------------===//
// Verification
//===----------------------------------------------------------------------===//

TEST_F(OperationOpTest, AdaptorVerifyChecksDependenceElements) {
  const char *message = "'ssp.operation' op attribute 'dependences' failed "
                        "to satisfy constraint: dependence array attribute";
  OperationOp::Properties props;
  // Captures the record by reference and builds a new adaptor on each call, so every call checks
  // the value assigned just before it. No op exists here; errors are reported at the given
  // location.
  auto verify = [&] {
    return OperationOpAdaptor(ValueRange(), DictionaryAttr(), props)
        .verify(loc);
  };
  EXPECT_TRUE(succeeded(verify()));
  props.dependences = array({});
  EXPECT_TRUE(succeeded(verify()));
  props.dependences = array({DependenceAttr::get(&context, 0, {}, {})});
  EXPECT_TRUE(succeeded(verify()));
  EXPECT_TRUE(messages.empty());

  // One valid element does not make up for a bad one; each element has to be a dependence
  // attribute.
  props.dependences = array(
      {DependenceAttr::get(&context, 0, {}, {}), builder.getI32IntegerAttr(1)});
  EXPECT_TRUE(failed(verify()));
  // A null element must fail the constraint as well, not be dereferenced by the element check.
  props.dependences = array({Attribute()});
  EXPECT_TRUE(failed(verify()));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], message);
  EXPECT_EQ(messages[1], message);
}

TEST_F(OperationOpTest, VerifyCalledDirectlyOnBadElements) {
  OperationOp op = createOp(0, {}, {}, array({builder.getI32IntegerAttr(1)}));
  // Calling verify() directly skips the generated constraint checks that normally run before it.
  // It must therefore cope with elements of the wrong kind itself, and it reports the same
  // constraint message.
  EXPECT_TRUE(failed(op.verify()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "'ssp.operation' op attribute 'dependences' failed "
                         "to satisfy constraint: dependence array attribute");
}

TEST_F(OperationOpTest, VerifyReportsWithoutOpName) {
  OperationOp source = createOp(1);
  // One operand makes 0 the only valid operand index, so index 1 is just past the end. Without a
  // source name the dependence counts as def-use and is checked against the operands.
  OperationOp op = createOp(0, source->getResults(), {},
                            array({DependenceAttr::get(&context, 1, {}, {})}));
  EXPECT_TRUE(failed(op.verify()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Operand index is out of bounds for def-use dependence attribute");
}

TEST_F(OperationOpTest, SymbolUsesInInstance) {
  // Gives the auxiliary dependence below a source to find: the name is looked up among the ops of
  // the graph.
  createOp(1, {}, builder.getStringAttr("src"));
  // The flat @add resolves through the instance's operator library. No resource type named @none
  // exists in the fixture, and the check still succeeds, so linked resource types are not resolved
  // here.
  OperationOp op = createOp(
      0, {}, {}, array({DependenceAttr::get(&context, 0, ref("src"), {})}),
      array({LinkedOperatorTypeAttr::get(&context, ref("add")),
             LinkedResourceTypesAttr::get(&context, array({ref("none")}))}));
  EXPECT_TRUE(succeeded(verifySymbolUses(op)));

  op.setSspPropertiesAttr(array({LinkedOperatorTypeAttr::get(
      &context, SymbolRefAttr::get(&context, "lib", {ref("add")}))}));
  EXPECT_TRUE(succeeded(verifySymbolUses(op)));
  EXPECT_TRUE(messages.empty());
}

TEST_F(OperationOpTest, SymbolUsesOutsideAnInstance) {
  // This builder has no insertion point, so its ops get no parent and there is no enclosing
  // instance to search.
  OpBuilder detached(&context);
  auto make = [&](ArrayAttr dependences, ArrayAttr properties) {
    return OperationOp::create(detached, loc, 0, {}, {}, dependences,
                               properties);
  };
  // Nothing to resolve: success.
  OperationOp plain = make({}, array({StartTimeAttr::get(&context, 0)}));
  EXPECT_TRUE(succeeded(verifySymbolUses(plain)));

  // A missing instance must lead to the ordinary unresolved-reference errors, one for the source
  // operation here and one for the operator type below.
  OperationOp aux =
      make(array({DependenceAttr::get(&context, 0, ref("src"), {})}), {});
  EXPECT_TRUE(failed(verifySymbolUses(aux)));
  OperationOp opr =
      make({}, array({LinkedOperatorTypeAttr::get(&context, ref("add"))}));
  EXPECT_TRUE(failed(verifySymbolUses(opr)));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "Auxiliary dependence references invalid source operation: @src");
  EXPECT_EQ(messages[1], "Linked operator type property references invalid "
                         "operator type: @add");
  // No block owns these ops, so the module's teardown would not free them.
  plain->destroy();
  aux->destroy();
  opr->destroy();
}

TEST_F(OperationOpTest, SymbolUsesWithoutLibrary) {
  // The operator type is still found through the instance's other tables;
  // a flat reference into the missing library is not.
  OperatorLibraryOp outer;
  {
    // Restores the insertion point to the graph when the scope ends; without it the ops created
    // below would land in the outer library.
    OpBuilder::InsertionGuard guard(builder);
    builder.setInsertionPoint(instance);
    outer = OperatorLibraryOp::create(builder, loc);
    outer.setSymName("outer");
    builder.setInsertionPointToEnd(&outer.getBody().front());
    OperatorTypeOp::create(builder, loc, builder.getStringAttr("mul"),
                           ArrayAttr());
  }
  // Moving keeps the op and its handle valid, but @add now sits in a library beside the instance,
  // not inside it.
  library->moveBefore(instance);
  ASSERT_FALSE(instance.getOperatorLibrary());

  // The outer library is a sibling of the instance in the module, so a nested reference that
  // spells out the library's name resolves beyond the instance's own body.
  OperationOp nested = createOp(
      0, {}, {}, {},
      array({LinkedOperatorTypeAttr::get(
          &context, SymbolRefAttr::get(&context, "outer", {ref("mul")}))}));
  EXPECT_TRUE(succeeded(verifySymbolUses(nested)));
  OperationOp flat =
      createOp(0, {}, {}, {},
               array({LinkedOperatorTypeAttr::get(&context, ref("add"))}));
  EXPECT_TRUE(failed(verifySymbolUses(flat)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Linked operator type property references invalid "
                         "operator type: @add");
}

TEST_F(OperationOpTest, SymbolUsesWithoutGraph) {
  // An op directly in an instance that has no graph: its sources cannot be
  // resolved, its operator type still can.
  graph->erase();
  // The builder was pointing into the graph's block, which is gone now, so it needs a new position
  // before the next create. The fixture's graph handle must not be used from here on either.
  builder.setInsertionPointToEnd(&instance.getBody().front());
  OperationOp op =
      createOp(0, {}, {}, {},
               array({LinkedOperatorTypeAttr::get(&context, ref("add"))}));
  EXPECT_TRUE(succeeded(verifySymbolUses(op)));

  // The same op passed while it had no dependences; adding a named source is what makes the graph
  // necessary, and its absence is reported as an unresolved source.
  op.setDependencesAttr(
      array({DependenceAttr::get(&context, 0, ref("src"), {})}));
  EXPECT_TRUE(failed(verifySymbolUses(op)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Auxiliary dependence references invalid source operation: @src");
}

} // namespace
