//===- PropertiesTest.cpp - Property records and property arrays ----------===//

#include "ssp/PropertyArray.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ExtensibleDialect.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

// Checks how the SSP operations' property records are converted from and to dictionaries, reached
// by attribute name, verified, hashed and compared, and how property arrays are parsed and
// printed. The fixture loads the dialect and turns diagnostics into strings in `messages`, which
// the tests compare word for word. They pile up there until cleared, so a test that expects
// messages from several steps clears the list in between. The property array tests extend the
// fixture with a dynamic op whose parse and print callbacks take their inputs from fixture
// members, and the parse callback leaves its results in others.
class PropertiesTest : public ::testing::Test {
protected:
  PropertiesTest() : loc(UnknownLoc::get(&context)), b(&context) {
    context.loadDialect<SSPDialect>();
    // The callback returns nothing, which counts as having handled the diagnostic, so it is not
    // passed on to be printed.
    handler.emplace(&context,
                    [&](Diagnostic &diag) { messages.push_back(diag.str()); });
  }

  /// An emitError callback whose messages land in `messages`.
  InFlightDiagnostic emitErr() { return mlir::emitError(loc); }

  // Entries may be given in any order, because a dictionary attribute keeps them sorted by name,
  // but a name must not occur twice.
  DictionaryAttr dict(ArrayRef<std::pair<StringRef, Attribute>> entries) {
    SmallVector<NamedAttribute> attrs;
    for (auto [name, value] : entries)
      attrs.push_back(b.getNamedAttr(name, value));
    return b.getDictionaryAttr(attrs);
  }

  ArrayAttr array(ArrayRef<Attribute> elements) {
    return b.getArrayAttr(elements);
  }

  // The declaration order matters. `loc` and `b` are built from `context` in the initializer list,
  // and members are destroyed in reverse order, so the handler is unregistered while the context
  // still exists.
  MLIRContext context;
  Location loc;
  Builder b;
  std::optional<ScopedDiagnosticHandler> handler;
  std::vector<std::string> messages;
};

//===----------------------------------------------------------------------===//
// From and to a dictionary
//===----------------------------------------------------------------------===//

TEST_F(PropertiesTest, NonDictionaryIsRejectedAndRecordKept) {
  InstanceOp::Properties props;
  // Gives the record something to lose: had the rejected call reset it, the name would be gone
  // below.
  props.sym_name = b.getStringAttr("old");
  EXPECT_TRUE(failed(InstanceOp::setPropertiesFromAttr(
      props, b.getStringAttr("x"), [&] { return emitErr(); })));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "expected DictionaryAttr to set properties"});
  EXPECT_EQ(props.sym_name, b.getStringAttr("old"));
  EXPECT_FALSE(props.problemName);
}

TEST_F(PropertiesTest, ForeignKeysIgnoredAndMissingFieldsKept) {
  OperatorTypeOp::Properties props;
  props.sym_name = b.getStringAttr("old");
  // `problemName` is a field of the instance, not of an operator type, so it is as foreign here as
  // `foo`. Its value, a unit attribute, would be the wrong kind for the instance, yet nothing is
  // reported because the key is not looked at.
  EXPECT_TRUE(succeeded(OperatorTypeOp::setPropertiesFromAttr(
      props,
      dict({{"foo", b.getI64IntegerAttr(1)}, {"problemName", b.getUnitAttr()}}),
      [&] { return emitErr(); })));
  EXPECT_EQ(props.sym_name, b.getStringAttr("old"));
  EXPECT_FALSE(props.sspProperties);

  ArrayAttr latency = array({LatencyAttr::get(&context, 1)});
  // This dictionary has no `sym_name`, and the old name survives: conversion merges into the
  // record and does not start from an empty one.
  EXPECT_TRUE(succeeded(OperatorTypeOp::setPropertiesFromAttr(
      props, dict({{"sspProperties", latency}}), [&] { return emitErr(); })));
  EXPECT_EQ(props.sspProperties, latency);
  EXPECT_EQ(props.sym_name, b.getStringAttr("old"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(PropertiesTest, FailureKeepsWhatWasStoredBefore) {
  // `sspProperties` comes before `sym_name` in record order.
  ArrayAttr latency = array({LatencyAttr::get(&context, 1)});
  OperatorTypeOp::Properties type;
  // There is no rollback. The array is stored before the integer given for `sym_name` is refused,
  // so after a failure a caller must expect a partly updated record.
  EXPECT_TRUE(failed(OperatorTypeOp::setPropertiesFromAttr(
      type,
      dict({{"sspProperties", latency}, {"sym_name", b.getI64IntegerAttr(1)}}),
      [&] { return emitErr(); })));
  EXPECT_EQ(type.sspProperties, latency);
  EXPECT_FALSE(type.sym_name);
  EXPECT_EQ(
      messages,
      std::vector<std::string>{
          "Invalid attribute `sym_name` in property conversion: 1 : i64"});

  // `problemName` is stored, `sspProperties` fails, `sym_name` is not looked
  // at.
  messages.clear();
  InstanceOp::Properties instance;
  // The dictionary below offers a valid new name, so the old one surviving shows that conversion
  // stopped at the first bad field.
  instance.sym_name = b.getStringAttr("old");
  EXPECT_TRUE(failed(InstanceOp::setPropertiesFromAttr(
      instance,
      dict({{"problemName", b.getStringAttr("P")},
            {"sspProperties", b.getStringAttr("x")},
            {"sym_name", b.getStringAttr("new")}}),
      [&] { return emitErr(); })));
  EXPECT_EQ(instance.problemName, b.getStringAttr("P"));
  EXPECT_FALSE(instance.sspProperties);
  EXPECT_EQ(instance.sym_name, b.getStringAttr("old"));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Invalid attribute `sspProperties` in property "
                          "conversion: \"x\""});
}

TEST_F(PropertiesTest, EveryFieldReportsItsConversionMessage) {
  struct Case {
    StringRef op, field;
  };
  // One row for each field of each operation, so a field whose message named the wrong attribute
  // would show up under its own trace.
  const Case cases[] = {
      {"ssp.instance", "problemName"},
      {"ssp.instance", "sspProperties"},
      {"ssp.instance", "sym_name"},
      {"ssp.operation", "dependences"},
      {"ssp.operation", "sspProperties"},
      {"ssp.operation", "sym_name"},
      {"ssp.library", "sym_name"},
      {"ssp.resource", "sym_name"},
      {"ssp.operator_type", "sspProperties"},
      {"ssp.operator_type", "sym_name"},
      {"ssp.resource_type", "sspProperties"},
      {"ssp.resource_type", "sym_name"},
  };
  // A unit attribute is neither a string nor an array.
  for (const Case &c : cases) {
    SCOPED_TRACE((c.op + " " + c.field).str());
    // Creating an operation from a bare state runs no verifier, so the regions and attributes it
    // would normally need can be left out. It serves only to reach the conversion through the
    // operation's registered hooks.
    OperationState state(loc, c.op);
    Operation *op = Operation::create(state);
    messages.clear();
    EXPECT_TRUE(failed(op->setPropertiesFromAttribute(
        dict({{c.field, b.getUnitAttr()}}), [&] { return emitErr(); })));
    EXPECT_EQ(messages,
              std::vector<std::string>{("Invalid attribute `" + c.field +
                                        "` in property conversion: unit")
                                           .str()});
    // The operation was never inserted into a block, so nothing else owns it.
    op->destroy();
  }
}

TEST_F(PropertiesTest, DictionaryFormHasPresentFieldsOnly) {
  InstanceOp::Properties props;
  // A record with no field set converts to a null attribute, not to an empty dictionary.
  EXPECT_FALSE(InstanceOp::getPropertiesAsAttr(&context, props));

  props.sym_name = b.getStringAttr("i");
  EXPECT_EQ(InstanceOp::getPropertiesAsAttr(&context, props),
            dict({{"sym_name", b.getStringAttr("i")}}));

  props.problemName = b.getStringAttr("P");
  // An empty array is still a present field. Only a null handle counts as absent, so the key must
  // appear in the dictionary.
  props.sspProperties = array({});
  auto full = dyn_cast_or_null<DictionaryAttr>(
      InstanceOp::getPropertiesAsAttr(&context, props));
  ASSERT_TRUE(full);
  std::vector<StringRef> keys;
  for (NamedAttribute entry : full)
    keys.push_back(entry.getName().getValue());
  EXPECT_EQ(keys, (std::vector<StringRef>{"problemName", "sspProperties",
                                          "sym_name"}));
  EXPECT_EQ(full.get("sspProperties"), array({}));

  // Converting back gives the same record.
  InstanceOp::Properties back;
  EXPECT_TRUE(succeeded(InstanceOp::setPropertiesFromAttr(
      back, full, [&] { return emitErr(); })));
  EXPECT_TRUE(back == props);

  EXPECT_FALSE(OperatorLibraryOp::getPropertiesAsAttr(
      &context, OperatorLibraryOp::Properties()));
}

//===----------------------------------------------------------------------===//
// Inherent attributes by name
//===----------------------------------------------------------------------===//

TEST_F(PropertiesTest, GetInherentAttrTellsAbsentFromUnknown) {
  OperatorTypeOp::Properties props;
  // The answer has two levels: the optional tells whether the operation has an attribute of that
  // name at all, and the attribute inside is null when it is known but not set.
  std::optional<Attribute> absent =
      OperatorTypeOp::getInherentAttr(&context, props, "sym_name");
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(*absent);
  EXPECT_FALSE(OperatorTypeOp::getInherentAttr(&context, props, "foo"));
  // One letter short of a real name: the whole name has to match, not a prefix.
  EXPECT_FALSE(OperatorTypeOp::getInherentAttr(&context, props, "sym_nam"));

  props.sym_name = b.getStringAttr("t");
  EXPECT_EQ(OperatorTypeOp::getInherentAttr(&context, props, "sym_name"),
            b.getStringAttr("t"));
}

TEST_F(PropertiesTest, SetInherentAttrClearsOnTheWrongKind) {
  ArrayAttr latency = array({LatencyAttr::get(&context, 1)});
  InstanceOp::Properties props;
  InstanceOp::setInherentAttr(props, "sspProperties", latency);
  EXPECT_EQ(props.sspProperties, latency);
  // A name the operation does not know is ignored and leaves the other fields as they were.
  InstanceOp::setInherentAttr(props, "foo", b.getStringAttr("x"));
  EXPECT_EQ(props.sspProperties, latency);
  // The setter returns nothing and takes no error callback, so a value of the wrong kind shows
  // only as an emptied field. Code that needs a message has to verify the attribute or convert
  // from a dictionary.
  InstanceOp::setInherentAttr(props, "sspProperties", b.getStringAttr("x"));
  EXPECT_FALSE(props.sspProperties);

  InstanceOp::setInherentAttr(props, "problemName", b.getStringAttr("P"));
  EXPECT_EQ(props.problemName, b.getStringAttr("P"));
  // A null attribute clears the field too, which makes this the way to remove one by name.
  InstanceOp::setInherentAttr(props, "problemName", Attribute());
  EXPECT_FALSE(props.problemName);
  EXPECT_TRUE(messages.empty());
}

TEST_F(PropertiesTest, PopulateInherentAttrsInRecordOrder) {
  OperationOp::Properties props;
  NamedAttrList none;
  OperationOp::populateInherentAttrs(&context, props, none);
  EXPECT_TRUE(none.empty());

  props.sym_name = b.getStringAttr("a");
  props.dependences = array({DependenceAttr::get(&context, 0, {}, {})});
  NamedAttrList attrs;
  // Something already in the list must stay in place. The fields are appended behind it in record
  // order, and `sspProperties`, which is not set, adds no entry.
  attrs.append("zzz", b.getUnitAttr());
  OperationOp::populateInherentAttrs(&context, props, attrs);
  std::vector<StringRef> names;
  for (NamedAttribute attr : attrs)
    names.push_back(attr.getName().getValue());
  EXPECT_EQ(names, (std::vector<StringRef>{"zzz", "dependences", "sym_name"}));
  EXPECT_EQ(attrs.get("sym_name"), b.getStringAttr("a"));
}

TEST_F(PropertiesTest, VerifyInherentAttrsStopsAtTheFirstInRecordOrder) {
  OperationName name(InstanceOp::getOperationName(), &context);
  // Runs the check on a list and returns its result with a copy of the messages it caused. The
  // callback has already begun the diagnostic with a prefix, so the expected texts also show that
  // the check appends to what it is handed.
  auto run = [&](NamedAttrList attrs) {
    messages.clear();
    bool ok = succeeded(InstanceOp::verifyInherentAttrs(
        name, attrs, [&] { return emitErr() << "prefix: "; }));
    return std::make_pair(ok, messages);
  };
  using Result = std::pair<bool, std::vector<std::string>>;

  // The wrong attributes are appended in the reverse of record order. A check that walked the list
  // would report `sym_name` first, whereas the expected message names `problemName`.
  NamedAttrList allWrong;
  allWrong.append("sym_name", b.getI64IntegerAttr(1));
  allWrong.append("sspProperties", b.getStringAttr("x"));
  allWrong.append("problemName", b.getI64IntegerAttr(2));
  EXPECT_EQ(run(allWrong),
            Result(false, {"prefix: attribute 'problemName' failed to satisfy "
                           "constraint: string attribute"}));

  NamedAttrList laterWrong;
  laterWrong.append("sym_name", b.getI64IntegerAttr(1));
  laterWrong.append("sspProperties", b.getStringAttr("x"));
  EXPECT_EQ(run(laterWrong),
            Result(false, {"prefix: attribute 'sspProperties' failed to "
                           "satisfy constraint: array attribute"}));

  NamedAttrList nameWrong;
  nameWrong.append("sym_name", b.getI64IntegerAttr(1));
  // An attribute that is not inherent to the instance is passed over, whatever its value.
  nameWrong.append("foo", b.getI64IntegerAttr(1));
  EXPECT_EQ(run(nameWrong),
            Result(false, {"prefix: attribute 'sym_name' failed to satisfy "
                           "constraint: string attribute"}));

  NamedAttrList fine;
  fine.append("problemName", b.getStringAttr("P"));
  // For this field the constraint asks only for an array and does not look at the elements, so an
  // integer inside it passes. The dependence array of an operation is stricter.
  fine.append("sspProperties", array({b.getI64IntegerAttr(1)}));
  fine.append("foo", b.getI64IntegerAttr(1));
  EXPECT_EQ(run(fine), Result(true, {}));
}

TEST_F(PropertiesTest, DependenceArrayCheck) {
  OperationName name(OperationOp::getOperationName(), &context);
  Attribute dep = DependenceAttr::get(&context, 0, {}, {});
  struct Case {
    const char *what;
    Attribute value;
    bool passes;
  };
  // An empty array passes because it has no element that could be wrong. One foreign element is
  // enough to fail the whole array, even if it is another SSP attribute, and a single dependence
  // must still be wrapped in an array.
  const Case cases[] = {
      {"empty array", array({}), true},
      {"dependences", array({dep, DependenceAttr::get(&context, 1, {}, {})}),
       true},
      {"an integer among dependences", array({dep, b.getI64IntegerAttr(1)}),
       false},
      {"other ssp attribute", array({LatencyAttr::get(&context, 1)}), false},
      {"not an array", dep, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    NamedAttrList attrs;
    attrs.append("dependences", c.value);
    EXPECT_EQ(succeeded(OperationOp::verifyInherentAttrs(
                  name, attrs, [&] { return emitErr(); })),
              c.passes);
    if (c.passes)
      EXPECT_TRUE(messages.empty());
    else
      EXPECT_EQ(messages,
                std::vector<std::string>{
                    "attribute 'dependences' failed to satisfy constraint: "
                    "dependence array attribute"});
  }
  // The attribute is optional, so a list without it verifies.
  NamedAttrList absent;
  EXPECT_TRUE(succeeded(OperationOp::verifyInherentAttrs(
      name, absent, [&] { return emitErr(); })));
}

//===----------------------------------------------------------------------===//
// Hash, equality and the registered hooks
//===----------------------------------------------------------------------===//

TEST_F(PropertiesTest, HashAndEqualityFollowTheHandles) {
  ArrayAttr latency = array({LatencyAttr::get(&context, 1)});
  OperatorTypeOp::Properties lhs, rhs;
  lhs.sym_name = rhs.sym_name = b.getStringAttr("t");
  lhs.sspProperties = latency;
  // Uniqued: rebuilt attributes are the same handles.
  rhs.sspProperties = array({LatencyAttr::get(&context, 1)});
  EXPECT_TRUE(lhs == rhs);
  EXPECT_EQ(OperatorTypeOp::computePropertiesHash(lhs),
            OperatorTypeOp::computePropertiesHash(rhs));
  // The hash combines the handles' addresses in record order, `sspProperties` before `sym_name`.
  // Adding or reordering fields changes it, and as it rests on addresses it means nothing outside
  // this process.
  EXPECT_EQ(
      OperatorTypeOp::computePropertiesHash(lhs),
      llvm::hash_combine(llvm::hash_value(latency.getAsOpaquePointer()),
                         llvm::hash_value(lhs.sym_name.getAsOpaquePointer())));

  // The lookup result is dereferenced unchecked, which relies on the fixture having loaded the
  // dialect. The hooks take untyped pointers, so the records passed to them must be of this
  // operation's own type.
  RegisteredOperationName info = *RegisteredOperationName::lookup(
      OperatorTypeOp::getOperationName(), &context);
  EXPECT_TRUE(info.compareOpProperties(&lhs, &rhs));
  EXPECT_EQ(info.hashOpProperties(&lhs),
            OperatorTypeOp::computePropertiesHash(lhs));

  // A latency of 2 in place of 1 gives another uniqued array, hence another handle, so both the
  // equality and the hash must tell the records apart.
  rhs.sspProperties = array({LatencyAttr::get(&context, 2)});
  EXPECT_FALSE(lhs == rhs);
  EXPECT_FALSE(info.compareOpProperties(&lhs, &rhs));
  EXPECT_NE(OperatorTypeOp::computePropertiesHash(lhs),
            OperatorTypeOp::computePropertiesHash(rhs));

  // An absent field hashes as a null handle.
  OperatorTypeOp::Properties empty;
  EXPECT_EQ(OperatorTypeOp::computePropertiesHash(empty),
            llvm::hash_combine(llvm::hash_value((const void *)nullptr),
                               llvm::hash_value((const void *)nullptr)));

  // Copying through the registration copies the handles.
  OperatorTypeOp::Properties copy;
  // The destination comes first, then the source.
  info.copyOpProperties(&copy, &lhs);
  EXPECT_TRUE(copy == lhs);
}

TEST_F(PropertiesTest, GraphRegistrationHasNoProperties) {
  RegisteredOperationName info = *RegisteredOperationName::lookup(
      DependenceGraphOp::getOperationName(), &context);
  EXPECT_EQ(info.getOpPropertyByteSize(), 0);
  EXPECT_TRUE(info.getAttributeNames().empty());

  // The registration rejects any dictionary, even an empty one.
  EmptyProperties props;
  // The handlers behind the registration are not the operation's static functions, which accept
  // any dictionary; here even an empty one fails.
  for (Attribute attr :
       {Attribute(b.getDictionaryAttr({})),
        Attribute(dict({{"sym_name", b.getStringAttr("g")}}))}) {
    messages.clear();
    EXPECT_TRUE(failed(info.setOpPropertiesFromAttribute(
        info, &props, attr, [&] { return emitErr(); })));
    EXPECT_EQ(messages, std::vector<std::string>{
                            "this operation does not support properties"});
  }
  // With no fields, any two records are equal, so a constant hash agrees with the comparison.
  EXPECT_EQ(info.hashOpProperties(&props), llvm::hash_code(0));
  EXPECT_TRUE(info.compareOpProperties(&props, &props));

  // The same answers have to come out of a live operation, where the calls go through its
  // registered name.
  OperationState state(loc, DependenceGraphOp::getOperationName());
  state.addRegion();
  Operation *graph = Operation::create(state);
  EXPECT_FALSE(graph->getPropertiesAsAttribute());
  EXPECT_EQ(graph->hashProperties(), llvm::hash_code(0));
  graph->destroy();
}

TEST_F(PropertiesTest, GraphStaticFunctions) {
  EmptyProperties props;
  // Called directly, the static function takes any dictionary and ignores its keys, and refuses
  // only an attribute that is not a dictionary.
  EXPECT_TRUE(succeeded(DependenceGraphOp::setPropertiesFromAttr(
      props, dict({{"foo", b.getUnitAttr()}}), [&] { return emitErr(); })));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(failed(DependenceGraphOp::setPropertiesFromAttr(
      props, b.getUnitAttr(), [&] { return emitErr(); })));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "expected DictionaryAttr to set properties"});

  EXPECT_FALSE(DependenceGraphOp::getPropertiesAsAttr(&context, props));
  // This hash combines an empty list of fields, and is checked apart from the constant 0 that the
  // registration returns.
  EXPECT_EQ(DependenceGraphOp::computePropertiesHash(props),
            llvm::hash_combine());
  EXPECT_FALSE(DependenceGraphOp::getInherentAttr(&context, props, "sym_name"));
  NamedAttrList attrs;
  DependenceGraphOp::populateInherentAttrs(&context, props, attrs);
  EXPECT_TRUE(attrs.empty());
  // On the other operations a unit attribute would be the wrong kind for `sym_name`. The graph has
  // no inherent attributes, so the name means nothing to it and the list verifies.
  attrs.append("sym_name", b.getUnitAttr());
  EXPECT_TRUE(succeeded(DependenceGraphOp::verifyInherentAttrs(
      OperationName(DependenceGraphOp::getOperationName(), &context), attrs,
      [&] { return emitErr(); })));
  EXPECT_TRUE(DependenceGraphOp::getAttributeNames().empty());
}

//===----------------------------------------------------------------------===//
// Property arrays, driven by a dynamic test op
//===----------------------------------------------------------------------===//

/// `test.props` reads an optional property array with `leading` properties
/// and prints its `props` attribute between bars, leaving out `omitted`.
class PropertyArrayTest : public PropertiesTest {
protected:
  // The three states of an optional parse result: nothing was there to parse, an array was
  // produced, or an error was reported.
  enum class Outcome { NoValue, Success, Failure };

  PropertyArrayTest() {
    sentinel = array({b.getStringAttr("untouched")});
    // The callbacks keep a pointer to the fixture and run whenever the context parses or prints
    // this op. That holds because the context is itself a member and so cannot outlive the
    // fixture.
    context.getOrLoadDynamicDialect("test", [&](DynamicDialect *dialect) {
      auto verify = [](Operation *) { return success(); };
      auto parse = [this](OpAsmParser &parser,
                          OperationState &state) -> ParseResult {
        // The result starts out as a marker array that no case expects from the parser, so a test
        // can tell a result that was written from one that was left alone.
        ArrayAttr result = sentinel;
        OptionalParseResult parsed =
            parseOptionalPropertyArray(result, parser, leading);
        // Whether there is a value has to be asked first, because dereferencing the result is
        // valid only when there is one.
        outcome = !parsed.has_value()  ? Outcome::NoValue
                  : succeeded(*parsed) ? Outcome::Success
                                       : Outcome::Failure;
        // Stored before the early return, so that a test can look at the array after a failed
        // parse as well.
        parsedArray = result;
        if (outcome == Outcome::Failure)
          return failure();
        // Without a value the op simply gets no `props` attribute and parsing still succeeds.
        if (outcome == Outcome::Success)
          state.addAttribute("props", result);
        return success();
      };
      auto print = [this](Operation *op, OpAsmPrinter &printer, StringRef) {
        // The bars make the printed extent visible: when the printer writes nothing, the text is
        // exactly `test.props ||`, and a stray space would show.
        printer << "test.props |";
        if (auto props = op->getAttrOfType<ArrayAttr>("props"))
          printPropertyArray(props, printer, omitted);
        printer << "|";
      };
      // The same callback serves as the op's verifier and as its region verifier. Both accept
      // everything, so a failed parse comes from the syntax alone.
      dialect->registerDynamicOp(DynamicOpDefinition::get(
          "props", dialect, verify, verify, parse, print));
    });
  }

  /// Parses `text` as one `test.props` op.
  OwningOpRef<ModuleOp> parse(StringRef text) {
    // Results of an earlier parse are dropped first, so that they cannot be taken for this one's
    // if the op's callback is never reached.
    outcome = Outcome::NoValue;
    parsedArray = {};
    messages.clear();
    // The text holds no module of its own, so the parser wraps the op in one. A null module means
    // the parse failed.
    return parseSourceString<ModuleOp>(text, &context);
  }

  /// Prints a `test.props` op holding `props`.
  std::string print(ArrayAttr props) {
    // The op is built on its own, without a module or a verifier run, and destroyed once its text
    // is in the string.
    OperationState state(loc, "test.props");
    state.addAttribute("props", props);
    Operation *op = Operation::create(state);
    std::string text;
    llvm::raw_string_ostream os(text);
    op->print(os);
    op->destroy();
    // A top-level op ends its line.
    return StringRef(text).rtrim('\n').str();
  }

  // The callbacks read these when they run, so a test must set `leading` before parse() and
  // `omitted` before print().
  std::vector<Attribute> leading, omitted;
  ArrayAttr sentinel, parsedArray;
  Outcome outcome = Outcome::NoValue;
  /// A property that leads the array (an operation's operator type) and
  /// one that may follow it.
  Attribute lead = LinkedOperatorTypeAttr::get(
      &context, FlatSymbolRefAttr::get(&context, "add"));
  // Like `lead`, this is built in a member initializer. That works because the base class
  // constructor has by then created the context and loaded the dialect that owns these attributes.
  Attribute latency = LatencyAttr::get(&context, 1);
};

TEST_F(PropertyArrayTest, ParseOutcomes) {
  struct Case {
    const char *text;
    std::vector<Attribute> leading;
    Outcome outcome;
    ArrayAttr result; // null: the sentinel stays
  };
  // With a leading property, text without brackets still yields an array, holding just that
  // property; without one there is no value. Brackets must contain something, so `[]` fails even
  // when there is a leading property. Inside them, shorthand names, the full `#ssp.` form and
  // attributes from outside the dialect may be mixed, and the written order is kept after the
  // leading ones.
  const Case cases[] = {
      {"test.props", {}, Outcome::NoValue, {}},
      {"test.props", {lead}, Outcome::Success, array({lead})},
      {"test.props [latency<1>]",
       {lead},
       Outcome::Success,
       array({lead, latency})},
      {"test.props [latency<1>, #ssp.t<2>, 5 : i32]",
       {},
       Outcome::Success,
       array(
           {latency, StartTimeAttr::get(&context, 2), b.getI32IntegerAttr(5)})},
      {"test.props [dependence<0>, \"s\"]",
       {},
       Outcome::Success,
       array({DependenceAttr::get(&context, 0, {}, {}), b.getStringAttr("s")})},
      {"test.props [foo<1>]", {lead}, Outcome::Failure, {}},
      {"test.props []", {lead}, Outcome::Failure, {}},
      {"test.props [latency<1>", {}, Outcome::Failure, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    leading = c.leading;
    OwningOpRef<ModuleOp> module = parse(c.text);
    EXPECT_EQ(outcome, c.outcome);
    // When parsing fails or gives no value the marker must still be there, so the leading property
    // is not written to the result ahead of a later error.
    EXPECT_EQ(parsedArray, c.result ? c.result : sentinel);
    // Having no value is not an error: the module exists and no message is issued, just as for a
    // success.
    EXPECT_EQ(static_cast<bool>(module), c.outcome != Outcome::Failure);
    EXPECT_EQ(messages.empty(), c.outcome != Outcome::Failure);
  }
}

TEST_F(PropertyArrayTest, FailureMessages) {
  struct Case {
    const char *text, *message;
  };
  const Case cases[] = {
      {"test.props [latency<1>, foo<1>]",
       "custom op 'test.props' carries unknown shortform property: foo"},
      // No keyword: the dialect adds nothing to the parser's message.
      {"test.props []", "custom op 'test.props' expected valid keyword"},
      {"test.props [latency<1> t<1>]", "expected ']'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(parse(c.text));
    // Exactly one message per failure: the callers further up must not add a second one of their
    // own.
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
}

TEST_F(PropertyArrayTest, PrintDropsOmittedAndUsesShortForms) {
  struct Case {
    const char *what;
    ArrayAttr props;
    std::vector<Attribute> omitted;
    const char *text;
  };
  // A property is dropped by equality, wherever and however often it occurs. When nothing is left
  // the brackets go as well, which matters because the parser does not accept `[]`. SSP attributes
  // lose their dialect prefix, while other attributes print in their usual form.
  const Case cases[] = {
      {"empty", array({}), {}, "test.props ||"},
      {"all omitted", array({lead, lead}), {lead}, "test.props ||"},
      {"every occurrence dropped",
       array({lead, latency, lead}),
       {lead},
       "test.props |[latency<1>]|"},
      {"short and long forms",
       array({latency, StartTimeAttr::get(&context, 2),
              DependenceAttr::get(&context, 0, {}, {}), b.getStringAttr("s"),
              b.getI32IntegerAttr(5)}),
       {},
       "test.props |[latency<1>, t<2>, dependence<0>, \"s\", 5 : i32]|"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    omitted = c.omitted;
    EXPECT_EQ(print(c.props), c.text);
  }
}

TEST_F(PropertyArrayTest, OmittedPropertyComesBackInFront) {
  ArrayAttr props = array(
      {LatencyAttr::get(&context, 1), lead, StartTimeAttr::get(&context, 2)});
  // The same property is left out when printing and supplied when parsing, as the pair has to be
  // used for the text to give back the property.
  omitted = leading = {lead};
  std::string text = print(props);
  EXPECT_EQ(text, "test.props |[latency<1>, t<2>]|");
  // The bars are no part of the syntax.
  text.erase(std::remove(text.begin(), text.end(), '|'), text.end());
  ASSERT_TRUE(parse(text));
  // The set of properties survives the round trip but their order may not: latency, lead, start
  // time comes back as lead, latency, start time, because the text no longer says where the
  // omitted one stood.
  EXPECT_EQ(parsedArray, array({lead, LatencyAttr::get(&context, 1),
                                StartTimeAttr::get(&context, 2)}));
}

} // namespace
