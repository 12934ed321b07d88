//===- AttributesTest.cpp - C++ API of the property attributes ------------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

// Checks the ssp dialect attributes through their C++ API: uniquing, names, printing, parsing,
// getters, access to sub-elements and parse diagnostics. Each test gets its own fixture, hence a
// new MLIRContext with the dialect already loaded, and builds attributes with the get functions or
// by parsing text. MLIR attributes are uniqued per context, so the equality checks compare
// identity, and expected values must come from the fixture's context. Tests that compare text use
// the full form with the #ssp prefix, which parseAttribute reads back.
class AttributesTest : public ::testing::Test {
protected:
  // MLIR needs the dialect loaded before its attributes are built. The members are already
  // constructed when this body runs, so the context is ready, and each test body starts after it.
  AttributesTest() { context.loadDialect<SSPDialect>(); }

  // Equal names yield the same uniqued attribute in this context, so a test can call this again
  // for an expected value instead of keeping the first one.
  FlatSymbolRefAttr sym(StringRef name) {
    return FlatSymbolRefAttr::get(&context, name);
  }
  FloatAttr f32(double value) { return builder.getF32FloatAttr(value); }

  // Collects only the direct children, in the order the walk reports them; attributes nested
  // deeper are not visited. A type among them counts as a failure, since the tests using this
  // expect attributes alone.
  std::vector<Attribute> subElements(Attribute attr) {
    std::vector<Attribute> attrs;
    // ADD_FAILURE is non-fatal, so the walk goes on and the caller still compares whatever was
    // collected.
    attr.walkImmediateSubElements([&](Attribute sub) { attrs.push_back(sub); },
                                  [&](Type) { ADD_FAILURE() << "a type"; });
    return attrs;
  }

  // Gives the complete spelling, such as "#ssp.t<3>", so the result can go straight back into
  // parseAttribute. The string is returned without a flush, which relies on raw_string_ostream
  // being unbuffered.
  static std::string print(Attribute attr) {
    std::string text;
    llvm::raw_string_ostream os(text);
    attr.print(os);
    return text;
  }

  // Declared before the builder, which holds a pointer to it. Members are destroyed in reverse
  // order, so the context outlives the builder.
  MLIRContext context;
  Builder builder{&context};
};

/// One attribute of each kind: built twice from one value and once from
/// another, with its static name and printed form.
struct KindCase {
  StringRef name;
  // The same field comes from a separate get call with equal parameters, which makes its equality
  // with attr a test of uniquing. The other field has the same kind but a different value; for
  // StartTimeInCycleAttr that is 3 as f64 instead of f32, so the float type alone must separate
  // them.
  Attribute attr, same, other;
  // Exact printed form of attr. It is also parsed back and serves as the trace label of a failing
  // row.
  std::string text;
};

// Builds a table with one row per kind and runs the same checks on every row. A new kind needs a
// row here and its name at the same position in the list below.
TEST_F(AttributesTest, EveryKindUniquesNamesAndRoundTrips) {
  // The unsigned kinds share one value, so only the kind tells them apart.
  const KindCase cases[] = {
      {DependenceAttr::name, DependenceAttr::get(&context, 3, {}, {}),
       DependenceAttr::get(&context, 3, {}, {}),
       DependenceAttr::get(&context, 4, {}, {}), "#ssp.dependence<3>"},
      {LinkedOperatorTypeAttr::name,
       LinkedOperatorTypeAttr::get(&context, sym("add")),
       LinkedOperatorTypeAttr::get(&context, sym("add")),
       LinkedOperatorTypeAttr::get(&context, sym("mul")), "#ssp.opr<@add>"},
      {LinkedResourceTypesAttr::name,
       LinkedResourceTypesAttr::get(&context, builder.getArrayAttr(sym("m"))),
       LinkedResourceTypesAttr::get(&context, builder.getArrayAttr(sym("m"))),
       LinkedResourceTypesAttr::get(&context, builder.getArrayAttr({})),
       "#ssp.rsrcs<[@m]>"},
      {StartTimeAttr::name, StartTimeAttr::get(&context, 3),
       StartTimeAttr::get(&context, 3), StartTimeAttr::get(&context, 0),
       "#ssp.t<3>"},
      {LatencyAttr::name, LatencyAttr::get(&context, 3),
       LatencyAttr::get(&context, 3), LatencyAttr::get(&context, 4),
       "#ssp.latency<3>"},
      {DistanceAttr::name, DistanceAttr::get(&context, 3),
       DistanceAttr::get(&context, 3), DistanceAttr::get(&context, 4),
       "#ssp.dist<3>"},
      {InitiationIntervalAttr::name, InitiationIntervalAttr::get(&context, 3),
       InitiationIntervalAttr::get(&context, 3),
       InitiationIntervalAttr::get(&context, 4), "#ssp.II<3>"},
      {StartTimeInCycleAttr::name, StartTimeInCycleAttr::get(&context, f32(3)),
       StartTimeInCycleAttr::get(&context, f32(3)),
       StartTimeInCycleAttr::get(&context, builder.getF64FloatAttr(3)),
       "#ssp.z<3.000000e+00 : f32>"},
      {IncomingDelayAttr::name, IncomingDelayAttr::get(&context, f32(0.5)),
       IncomingDelayAttr::get(&context, f32(0.5)),
       IncomingDelayAttr::get(&context, f32(1.5)),
       "#ssp.incDelay<5.000000e-01 : f32>"},
      {OutgoingDelayAttr::name, OutgoingDelayAttr::get(&context, f32(0.5)),
       OutgoingDelayAttr::get(&context, f32(0.5)),
       OutgoingDelayAttr::get(&context, f32(1.5)),
       "#ssp.outDelay<5.000000e-01 : f32>"},
      {LimitAttr::name, LimitAttr::get(&context, 3),
       LimitAttr::get(&context, 3), LimitAttr::get(&context, 4294967295u),
       "#ssp.limit<3>"},
  };
  // Spelled out as literals in row order, so that a changed mnemonic fails here. Comparing the
  // static names only with the registered names would let both change together unnoticed.
  const StringRef names[] = {"ssp.dependence", "ssp.opr",     "ssp.rsrcs",
                             "ssp.t",          "ssp.latency", "ssp.dist",
                             "ssp.II",         "ssp.z",       "ssp.incDelay",
                             "ssp.outDelay",   "ssp.limit"};
  // Fatal, because the loop uses one index for both arrays and would read past the end of the
  // shorter one.
  ASSERT_EQ(std::size(cases), std::size(names));

  for (size_t i = 0; i < std::size(cases); ++i) {
    const KindCase &kind = cases[i];
    SCOPED_TRACE(kind.text);
    EXPECT_EQ(kind.name, names[i]);
    // The name registered in the context must agree with the static one, which was checked against
    // its literal just before.
    EXPECT_EQ(kind.attr.getAbstractAttribute().getName(), kind.name);
    // Compares addresses: the attribute must belong to the very dialect instance loaded in this
    // context.
    EXPECT_EQ(&kind.attr.getDialect(), context.getLoadedDialect("ssp"));

    EXPECT_EQ(kind.attr, kind.same);
    EXPECT_NE(kind.attr, kind.other);
    // Looking only at earlier rows visits each pair once, 55 pairs for 11 rows. Rows such as t<3>
    // and latency<3> hold the same number and must still differ.
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(kind.attr, cases[j].attr) << "same as " << cases[j].text;

    EXPECT_EQ(print(kind.attr), kind.text);
    // Sends the second value through text as well, which covers spellings without a literal in the
    // table: an empty resource list, an f64 float and the limit 4294967295.
    EXPECT_EQ(parseAttribute(print(kind.other), &context), kind.other);
    EXPECT_EQ(parseAttribute(kind.text, &context), kind.attr);
  }
}

// Reads back what get was given, including both ends of the 32-bit range: 0 as a start time and
// 4294967295 as a limit.
TEST_F(AttributesTest, GettersReturnTheValues) {
  EXPECT_EQ(StartTimeAttr::get(&context, 0).getValue(), 0u);
  EXPECT_EQ(LatencyAttr::get(&context, 3).getValue(), 3u);
  EXPECT_EQ(DistanceAttr::get(&context, 1).getValue(), 1u);
  EXPECT_EQ(InitiationIntervalAttr::get(&context, 2).getValue(), 2u);
  EXPECT_EQ(LimitAttr::get(&context, 4294967295u).getValue(), 4294967295u);

  // Stands for @lib::@add. An operator type link accepts such a nested reference, while the source
  // of a dependence must be flat.
  SymbolRefAttr nested =
      SymbolRefAttr::get(&context, "lib", {FlatSymbolRefAttr(sym("add"))});
  EXPECT_EQ(LinkedOperatorTypeAttr::get(&context, nested).getValue(), nested);
  ArrayAttr resources = builder.getArrayAttr({sym("mem"), sym("port")});
  EXPECT_EQ(LinkedResourceTypesAttr::get(&context, resources).getValue(),
            resources);

  // The float's own type is kept, not widened or narrowed.
  FloatAttr half = builder.getFloatAttr(builder.getF16Type(), 0.25);
  // Comparing the whole FloatAttr covers number and type at once; 0.25 is exact in f16, so
  // rounding plays no part.
  EXPECT_EQ(StartTimeInCycleAttr::get(&context, half).getValue(), half);
  EXPECT_EQ(IncomingDelayAttr::get(&context, half).getValue().getType(),
            builder.getF16Type());
  EXPECT_EQ(OutgoingDelayAttr::get(&context, f32(2)).getValue(), f32(2));

  ArrayAttr props = builder.getArrayAttr({DistanceAttr::get(&context, 1)});
  auto dep = DependenceAttr::get(&context, 2, sym("load"), props);
  EXPECT_EQ(dep.getOperandIdx(), 2u);
  EXPECT_EQ(dep.getSourceRef(), sym("load"));
  EXPECT_EQ(dep.getProperties(), props);
  // Optional parameters that were not given are held as null attributes, which convert to false.
  // Callers must test them before use.
  auto bare = DependenceAttr::get(&context, 0, {}, {});
  EXPECT_FALSE(bare.getSourceRef());
  EXPECT_FALSE(bare.getProperties());
}

// Every parameter has to take part in the uniquing key. If one were left out, two different
// dependences would collapse into one attribute.
TEST_F(AttributesTest, DependenceUniquesOnAllThreeParameters) {
  ArrayAttr props = builder.getArrayAttr({DistanceAttr::get(&context, 1)});
  ArrayAttr empty = builder.getArrayAttr({});
  // Changes the operand index, the source and the properties in turn, then combines null and
  // empty. A null source differs from @a, and null properties differ from an empty array, so none
  // of the eight entries may coincide.
  const Attribute variants[] = {
      DependenceAttr::get(&context, 1, sym("a"), props),
      DependenceAttr::get(&context, 2, sym("a"), props),
      DependenceAttr::get(&context, 1, sym("b"), props),
      DependenceAttr::get(&context, 1, {}, props),
      DependenceAttr::get(&context, 1, sym("a"), empty),
      DependenceAttr::get(&context, 1, sym("a"), {}),
      DependenceAttr::get(&context, 1, {}, empty),
      DependenceAttr::get(&context, 1, {}, {}),
  };
  for (size_t i = 0; i < std::size(variants); ++i)
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(variants[i], variants[j]) << i << " vs " << j;
  // Builds the first variant again from a new array. The array is uniqued too, so equal contents
  // lead to the same dependence.
  EXPECT_EQ(variants[0],
            DependenceAttr::get(
                &context, 1, sym("a"),
                builder.getArrayAttr({DistanceAttr::get(&context, 1)})));

  // Null and empty properties also print and parse apart.
  Attribute withoutProps = parseAttribute("#ssp.dependence<0>", &context);
  // The colon with empty brackets is what keeps an empty array visible in the text; without it the
  // parameter reads back as null.
  Attribute withEmptyProps =
      parseAttribute("#ssp.dependence<0 : []>", &context);
  EXPECT_EQ(withoutProps, DependenceAttr::get(&context, 0, {}, {}));
  EXPECT_EQ(withEmptyProps, DependenceAttr::get(&context, 0, {}, empty));
}

// Runs through the four combinations of source and properties being present or absent. The comma
// introduces the source and the colon the properties, so either can be missing without making the
// text ambiguous.
TEST_F(AttributesTest, DependenceTextsParseToTheirParameters) {
  ArrayAttr dist1 = builder.getArrayAttr({DistanceAttr::get(&context, 1)});
  const std::pair<StringRef, Attribute> cases[] = {
      {"#ssp.dependence<0>", DependenceAttr::get(&context, 0, {}, {})},
      {"#ssp.dependence<2, @load>",
       DependenceAttr::get(&context, 2, sym("load"), {})},
      {"#ssp.dependence<0 : [#ssp.dist<1>]>",
       DependenceAttr::get(&context, 0, {}, dist1)},
      {"#ssp.dependence<2, @load : []>",
       DependenceAttr::get(&context, 2, sym("load"), builder.getArrayAttr({}))},
  };
  for (const auto &[text, expected] : cases) {
    SCOPED_TRACE(text.str());
    EXPECT_EQ(parseAttribute(text, &context), expected);
    // Requires the printer to give back the input character for character, so the texts in the
    // table must use the printer's own spacing.
    EXPECT_EQ(print(expected), text);
  }
}

// A plain unsigned is neither an attribute nor a type, so the walk has nothing to report and
// replacement has nothing to consume.
TEST_F(AttributesTest, UnsignedKindsHaveNoSubElements) {
  const Attribute attrs[] = {
      StartTimeAttr::get(&context, 1), LatencyAttr::get(&context, 2),
      DistanceAttr::get(&context, 3), InitiationIntervalAttr::get(&context, 4),
      LimitAttr::get(&context, 5)};
  for (Attribute attr : attrs) {
    SCOPED_TRACE(print(attr));
    EXPECT_TRUE(subElements(attr).empty());
    // With empty replacement lists the attribute is rebuilt from its unchanged number, and
    // uniquing returns the same instance.
    EXPECT_EQ(attr.replaceImmediateSubElements({}, {}), attr);
  }
}

TEST_F(AttributesTest, AttributeValuedKindsReportAndReplaceTheirValue) {
  struct ValueCase {
    // The value is the only child expected from the walk, and replaced is the attribute expected
    // once replacement has taken its place.
    Attribute attr, value, replacement, replaced;
  };
  SymbolRefAttr nested =
      SymbolRefAttr::get(&context, "lib", {FlatSymbolRefAttr(sym("add"))});
  ArrayAttr mem = builder.getArrayAttr({sym("mem")});
  ArrayAttr port = builder.getArrayAttr({sym("port")});
  // The operator type row swaps a flat reference for a nested one, which works because its
  // parameter takes any symbol reference. The float rows keep f32 and change only the number.
  const ValueCase cases[] = {
      {LinkedOperatorTypeAttr::get(&context, sym("add")), sym("add"), nested,
       LinkedOperatorTypeAttr::get(&context, nested)},
      {LinkedResourceTypesAttr::get(&context, mem), mem, port,
       LinkedResourceTypesAttr::get(&context, port)},
      {StartTimeInCycleAttr::get(&context, f32(1)), f32(1), f32(2),
       StartTimeInCycleAttr::get(&context, f32(2))},
      {IncomingDelayAttr::get(&context, f32(1)), f32(1), f32(2),
       IncomingDelayAttr::get(&context, f32(2))},
      {OutgoingDelayAttr::get(&context, f32(1)), f32(1), f32(2),
       OutgoingDelayAttr::get(&context, f32(2))},
  };
  for (const ValueCase &c : cases) {
    SCOPED_TRACE(print(c.attr));
    EXPECT_EQ(subElements(c.attr), std::vector<Attribute>{c.value});
    // Replacements are matched by position with the children the walk reports, one for each.
    // Attributes are immutable, so the result is another uniqued attribute and c.attr stays as it
    // was.
    EXPECT_EQ(c.attr.replaceImmediateSubElements({c.replacement}, {}),
              c.replaced);
  }

  // A null value is no sub-element and stays null.
  auto nullValue = LinkedOperatorTypeAttr::get(&context, SymbolRefAttr());
  EXPECT_TRUE(subElements(nullValue).empty());
  EXPECT_EQ(nullValue.replaceImmediateSubElements({}, {}), nullValue);
}

// The order matters because replacements carry no parameter names: the source comes first, then
// the properties. Parameters that are null are skipped and take no replacement.
TEST_F(AttributesTest, DependenceReportsPresentParametersInOrder) {
  ArrayAttr props = builder.getArrayAttr({DistanceAttr::get(&context, 1)});
  ArrayAttr other = builder.getArrayAttr({DistanceAttr::get(&context, 2)});

  auto full = DependenceAttr::get(&context, 7, sym("a"), props);
  EXPECT_EQ(subElements(full), (std::vector<Attribute>{sym("a"), props}));
  // The operand index 7 is not a child, so it must be carried over while both other parameters
  // change.
  EXPECT_EQ(full.replaceImmediateSubElements({sym("b"), other}, {}),
            DependenceAttr::get(&context, 7, sym("b"), other));

  // With null properties the list has one entry, not two, and the properties must still be null
  // after the replacement.
  auto sourceOnly = DependenceAttr::get(&context, 7, sym("a"), {});
  EXPECT_EQ(subElements(sourceOnly), std::vector<Attribute>{sym("a")});
  EXPECT_EQ(sourceOnly.replaceImmediateSubElements({sym("b")}, {}),
            DependenceAttr::get(&context, 7, sym("b"), {}));

  // With only properties present the one replacement goes to them.
  auto propsOnly = DependenceAttr::get(&context, 7, {}, props);
  EXPECT_EQ(subElements(propsOnly), std::vector<Attribute>{props});
  EXPECT_EQ(propsOnly.replaceImmediateSubElements({other}, {}),
            DependenceAttr::get(&context, 7, {}, other));

  auto bare = DependenceAttr::get(&context, 7, {}, {});
  EXPECT_TRUE(subElements(bare).empty());
  EXPECT_EQ(bare.replaceImmediateSubElements({}, {}), bare);
}

// Unlike the immediate versions above, walk and replace descend through each level, here from the
// dependence through its property array, the resource list and the delay down to a float.
TEST_F(AttributesTest, DeepWalkAndReplaceReachNestedValues) {
  Attribute attr = parseAttribute(
      "#ssp.dependence<2, @a : [#ssp.z<1.0 : f32>, #ssp.opr<@a>, "
      "#ssp.rsrcs<[#ssp.incDelay<2.0 : f32>]>]>",
      &context);
  ASSERT_TRUE(attr);

  std::vector<double> floats;
  // The callback's parameter type selects what it sees, so only floats arrive. The one inside z
  // comes before the one inside incDelay, as in the text.
  attr.walk(
      [&](FloatAttr value) { floats.push_back(value.getValueAsDouble()); });
  EXPECT_EQ(floats, (std::vector<double>{1.0, 2.0}));

  // Rename @a and double every float, keeping the float types.
  Attribute replaced = attr.replace(
      [&](FloatAttr value) -> Attribute {
        // Doubling gives 1.0 to 2.0 and 2.0 to 4.0. Passing the old type keeps f32, without which
        // the comparison with the parsed text would fail.
        return builder.getFloatAttr(value.getType(),
                                    2 * value.getValueAsDouble());
      },
      [&](FlatSymbolRefAttr ref) -> Attribute {
        // Returning the reference itself leaves it unchanged. The symbol @a occurs twice, as the
        // source and inside opr, and both must be renamed.
        return ref == sym("a") ? sym("b") : ref;
      });
  EXPECT_EQ(replaced, parseAttribute("#ssp.dependence<2, @b : [#ssp.z<2.0 : "
                                     "f32>, #ssp.opr<@b>, "
                                     "#ssp.rsrcs<[#ssp.incDelay<4.0 : "
                                     "f32>]>]>",
                                     &context));
}

TEST_F(AttributesTest, PrintedFloatKeepsItsType) {
  // Each element is wrapped in Type because the getters return different classes and the list
  // needs a single element type.
  for (Type type : {Type(builder.getF16Type()), Type(builder.getBF16Type()),
                    Type(builder.getF32Type()), Type(builder.getF64Type())}) {
    // 0.1 has no exact binary form and rounds differently in each format. The printed digits must
    // therefore be precise enough to restore the same bits, and the type suffix must select the
    // same format.
    Attribute attr =
        IncomingDelayAttr::get(&context, builder.getFloatAttr(type, 0.1));
    Attribute reparsed = parseAttribute(print(attr), &context);
    EXPECT_EQ(reparsed, attr) << print(attr);
  }
}

// Covers unknown names, numbers out of range, missing or extra tokens, parameters of the wrong
// kind, wrong order and text that stops early. 4294967296 is one past the largest 32-bit unsigned.
TEST_F(AttributesTest, BadTextGivesNullAndDiagnostics) {
  const char *texts[] = {
      "#ssp.foo<1>",
      "#ssp.latency<-1>",
      "#ssp.latency<4294967296>",
      "#ssp.latency<x>",
      "#ssp.latency",
      "#ssp.latency<3",
      "#ssp.latency<3 4>",
      "#ssp.z<1>",
      "#ssp.opr<5>",
      "#ssp.rsrcs<@a>",
      "#ssp.dependence<@load>",
      "#ssp.dependence<0, @",
      "#ssp.dependence<0, @>",
      "#ssp.dependence<0, @lib::@load>",
      "#ssp.dependence<0 : [#ssp.dist<1>], @load>",
      "#ssp.dependence<0 : [dist<1>]>",
      "#ssp.dependence<0 : [",
      "#ssp.",
      "#ssp",
  };
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::string> messages;
    // Collects the errors instead of letting them reach the default output. The handler is removed
    // at the end of each round, before the message vector it refers to is destroyed.
    ScopedDiagnosticHandler handler(
        &context, [&](Diagnostic &diag) { messages.push_back(diag.str()); });
    EXPECT_FALSE(parseAttribute(text, &context));
    // A null result alone is not enough: a caller must also be told why. The wording is left open
    // here and pinned down in the next test.
    EXPECT_FALSE(messages.empty());
  }
}

TEST_F(AttributesTest, MalformedValueReportsParserThenAttribute) {
  // The messages must match word for word. They name the property kinds with a Prop suffix, as in
  // StartTimeProp for StartTimeAttr, while dependence keeps DependenceAttr. The last row expects
  // one message, since an unknown name fails before any parameter is read.
  const std::pair<const char *, std::vector<std::string>> cases[] = {
      {"#ssp.t<-1>",
       {"expected a non-negative integer value",
        "failed to parse StartTimeProp parameter 'value' which is to be a "
        "`unsigned`"}},
      {"#ssp.dependence<-1>",
       {"expected a non-negative integer value",
        "failed to parse DependenceAttr parameter 'operandIdx' which is to "
        "be a `unsigned`"}},
      {"#ssp.limit<4294967296>",
       {"integer value too large",
        "failed to parse LimitProp parameter 'value' which is to be a "
        "`unsigned`"}},
      {"#ssp.outDelay<1>",
       {"invalid kind of attribute specified",
        "failed to parse OutgoingDelayProp parameter 'value' which is to be a "
        "`::mlir::FloatAttr`"}},
      {"#ssp.dependence<1, 5>",
       {"invalid kind of attribute specified",
        "failed to parse DependenceAttr parameter 'sourceRef' which is to be "
        "a `::mlir::FlatSymbolRefAttr`"}},
      {"#ssp.dependence<0 : @load>",
       {"invalid kind of attribute specified",
        "failed to parse DependenceAttr parameter 'properties' which is to "
        "be a `::mlir::ArrayAttr`"}},
      {"#ssp.Latency<1>", {"unknown attribute `Latency` in dialect `ssp`"}},
  };
  for (const auto &[text, expected] : cases) {
    SCOPED_TRACE(text);
    std::vector<std::string> messages;
    ScopedDiagnosticHandler handler(
        &context, [&](Diagnostic &diag) { messages.push_back(diag.str()); });
    EXPECT_FALSE(parseAttribute(text, &context));
    // Comparing whole vectors checks the number and order of messages too: the parser's specific
    // complaint first, then the attribute naming the parameter.
    EXPECT_EQ(messages, expected);
  }
}

TEST_F(AttributesTest, TrueAndFalseReadAsOneAndZero) {
  // The integer parser reads these keywords as 1-bit values; they must not
  // pass for negative numbers or wrap around.
  EXPECT_EQ(parseAttribute("#ssp.latency<true>", &context),
            LatencyAttr::get(&context, 1));
  EXPECT_EQ(parseAttribute("#ssp.dependence<false>", &context),
            DependenceAttr::get(&context, 0, {}, {}));
}

} // namespace
