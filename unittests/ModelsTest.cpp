//===- ModelsTest.cpp - Input checks and solution verification ------------===//
//
// The models on views filled by hand (every constraint kind met and broken,
// with where the violation is placed), and on instances read from text: bad
// input gets exactly one error at the op that lacks something, and the IR
// stays as it was.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Models.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Pass/PassManager.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane::ssp;
using namespace orvane::ssp::sched;
using Where = Violation::Where;

namespace {

//===----------------------------------------------------------------------===//
// Views filled by hand
//===----------------------------------------------------------------------===//

/// A two-operation fixture: @a -> @b, latencies 2 and 1, solved at 0 and 2;
/// for chaining, @b starts as @a's result is ready (its outDelay, 0.5).
Problem makePair(ProblemKind kind) {
  // Slot numbers follow the order of the calls: @slow is operator type 0 and @fast is 1, @a is
  // operation 0 and @b is 1, and the dependence between them is number 0. The edits in the case
  // table and the expected violation indices use these literals, so reordering the calls here
  // changes what the cases mean.
  Problem problem;
  // Name and kind are set together; a case that wants an unknown problem has to change both.
  problem.problemName = getProblemKindName(kind).str();
  problem.kind = kind;
  // Delays are filled in for every kind, so a chaining case starts complete and a non-chaining
  // case can show that removing one makes no difference.
  unsigned slow = problem.addOperatorType("slow", 2, 0.0, 0.5);
  unsigned fast = problem.addOperatorType("fast", 1, 0.0, 0.5);
  unsigned a = problem.addOperation("a", slow);
  unsigned b = problem.addOperation("b", fast);
  problem.addDependence(a, b);
  // The dependence is met with no slack: @a finishes at 0 + 2 = 2, exactly when @b starts. Moving
  // @b one step earlier is therefore enough to break it.
  problem.operations[a].startTime = 0;
  problem.operations[b].startTime = 2;
  // With latency 2, the result of @a appears in step 2 at its outDelay 0.5, and @b starts in that
  // same step, so its z of 0.5 is also met without slack.
  if (isChaining(kind)) {
    problem.operations[a].startTimeInCycle = 0.0;
    problem.operations[b].startTimeInCycle = 0.5;
  }
  // The dependence has distance 0, so the II does not loosen it and 1 is enough. Under II 1 all
  // operations share slot 0, which matters once a case adds a limited resource; such cases set
  // their own II.
  if (isCyclic(kind))
    problem.initiationInterval = 1;
  // Returned before `finalize`, because the caller still edits the dependences and resources.
  return problem;
}

// Where a violation should be placed. `index` counts within the table that `where` selects
// (operations, operator types or resources) and is kNone for the instance as a whole.
struct Expected {
  Where where;
  unsigned index;
  // Compared in full, so a change in a message's wording has to be made here too.
  const char *message;
};

// One row of the table: a change to the fixture and the first violation it should lead to.
struct ModelCase {
  const char *name;
  ProblemKind kind;
  /// Changes the fixture before `finalize`.
  std::function<void(Problem &)> edit;
  /// Nothing when the solution is valid.
  std::optional<Expected> expected;
  // Comes last so that rows can leave it out and get a cycle time of 1. Passing std::nullopt
  // withholds the option, as the missing cycle time case does.
  std::optional<double> cycleTime = 1.0;
};

class ModelTableTest : public ::testing::TestWithParam<ModelCase> {};

// Verification reports a single violation, so a row that breaks several rules also pins down which
// one is checked first.
TEST_P(ModelTableTest, FirstViolation) {
  const ModelCase &c = GetParam();
  Problem problem = makePair(c.kind);
  // Rows without a change pass nullptr, which makes an empty std::function; calling that would
  // throw.
  if (c.edit)
    c.edit(problem);
  // Has to follow the edit, since edits add or clear dependences and attach resources.
  problem.finalize();
  CheckOptions options;
  options.cycleTime = c.cycleTime;
  std::optional<Violation> violation = verifySolution(problem, options);
  if (!c.expected) {
    // The message is streamed only if the expectation fails, that is when there is a violation to
    // dereference.
    EXPECT_FALSE(violation) << violation->message;
    return;
  }
  // Stops the test here when nothing was reported, as the lines below dereference the violation.
  ASSERT_TRUE(violation);
  EXPECT_EQ(violation->where, c.expected->where) << violation->message;
  EXPECT_EQ(violation->index, c.expected->index) << violation->message;
  EXPECT_EQ(violation->message, c.expected->message);
  // A view filled by hand has no ops to point at.
  EXPECT_EQ(violation->getOp(problem), nullptr);
}

using K = ProblemKind;
// Input checks come before solution checks. In the zero-distance cycle row, @a also starts at 0
// although @b finishes at 3, yet the cycle is what gets reported. A row about the solution must
// therefore leave the input complete. The names become test names, so they must be unique and made
// of letters and digits.
const ModelCase kModelCases[] = {
    // Met: every model accepts its fixture, a dependence met exactly.
    {"ProblemMet", K::Basic, nullptr, std::nullopt},
    {"CyclicMet", K::CyclicProblem, nullptr, std::nullopt},
    {"SharedOperatorsMet", K::SharedOperatorsProblem, nullptr, std::nullopt},
    {"ModuloMet", K::ModuloProblem, nullptr, std::nullopt},
    {"ChainingMet", K::ChainingProblem, nullptr, std::nullopt},
    {"ChainingCyclicMet", K::ChainingCyclicProblem, nullptr, std::nullopt},

    // Input.
    {"UnknownName", K::Basic,
     [](Problem &p) {
       // With the kind unset, the message quotes the name as it was given and lists the known
       // ones.
       p.kind.reset();
       p.problemName = "Foo";
     },
     Expected{Where::Instance, kNone,
              "unknown problem name 'Foo'; known names: Problem, "
              "CyclicProblem, SharedOperatorsProblem, ModuloProblem, "
              "ChainingProblem, ChainingCyclicProblem"}},
    {"NoOperatorType", K::Basic,
     [](Problem &p) { p.operations[1].operatorType = kNone; },
     Expected{Where::Operation, 1, "operation @b has no operator type"}},
    {"NoLatency", K::Basic,
     [](Problem &p) { p.operatorTypes[1].latency.reset(); },
     Expected{Where::OperatorType, 1,
              "operator type @fast has no latency (used by @b)"}},
    {"NoIncomingDelay", K::ChainingProblem,
     [](Problem &p) { p.operatorTypes[0].incomingDelay.reset(); },
     Expected{Where::OperatorType, 0,
              "operator type @slow has no incDelay, which a ChainingProblem "
              "needs (used by @a)"}},
    {"DelaysIgnoredWithoutChaining", K::Basic,
     [](Problem &p) { p.operatorTypes[0].outgoingDelay.reset(); },
     std::nullopt},
    {"Cycle", K::Basic, [](Problem &p) { p.addDependence(1, 0, 1); },
     Expected{Where::Operation, 0,
              "dependences form a cycle, which a Problem cannot have: @a -> "
              "@b -> @a"}},
    {"ZeroDistanceCycle", K::CyclicProblem,
     [](Problem &p) { p.addDependence(1, 0, 0); },
     Expected{Where::Operation, 0,
              "dependences form a cycle of total distance 0: @a -> @b -> "
              "@a"}},
    {"PositiveDistanceCycle", K::CyclicProblem,
     [](Problem &p) {
       // The back edge asks @a to start at 2 + 1 - 1 * II or later. II 3 makes that 0, which is
       // met; II 2 would make it 1 and fail.
       p.addDependence(1, 0, 1);
       p.initiationInterval = 3;
     },
     std::nullopt},
    {"NoLimit", K::SharedOperatorsProblem,
     [](Problem &p) {
       // The empty braces give a resource without a limit. It is the first resource of the view,
       // hence index 0 in the expected violation.
       p.operations[1].resources.push_back(p.addResource("port", {}));
     },
     Expected{Where::Resource, 0,
              "resource @port has no limit, which a SharedOperatorsProblem "
              "needs (used by @b)"}},
    {"NoLimitIgnoredWithoutResources", K::CyclicProblem,
     [](Problem &p) {
       // The same missing limit as in the row above, but a CyclicProblem does not constrain
       // resources, so it is accepted.
       p.operations[1].resources.push_back(p.addResource("port", {}));
     },
     std::nullopt},

    // Solution.
    {"NoStartTime", K::Basic,
     [](Problem &p) { p.operations[1].startTime.reset(); },
     Expected{Where::Operation, 1, "operation @b has no start time (t)"}},
    // @a waits for @b, which comes later and has no start time.
    {"NoStartTimeOfLaterPredecessor", K::CyclicProblem,
     [](Problem &p) {
       // Checking dependences in operation order would reach @a first and need the absent time of
       // @b. The violation must still name @b, the operation that lacks its time.
       p.addDependence(1, 0, 1);
       p.operations[1].startTime.reset();
     },
     Expected{Where::Operation, 1, "operation @b has no start time (t)"}},
    {"Dependence", K::Basic, [](Problem &p) { p.operations[1].startTime = 1; },
     Expected{Where::Operation, 1,
              "operation @b starts at 1, before its predecessor @a (start 0, "
              "latency 2) finishes"}},
    {"DistanceIgnoredWhenAcyclic", K::SharedOperatorsProblem,
     [](Problem &p) {
       // In an acyclic problem a distance gives no relief: @b still has to wait until 0 + 2 = 2,
       // and the message mentions neither distance nor II.
       p.dependences[0].distance = 1;
       p.operations[1].startTime = 1;
     },
     Expected{Where::Operation, 1,
              "operation @b starts at 1, before its predecessor @a (start 0, "
              "latency 2) finishes"}},
    {"NoII", K::ModuloProblem, [](Problem &p) { p.initiationInterval.reset(); },
     Expected{Where::Instance, kNone,
              "instance has no II, which a solution of a ModuloProblem needs"}},
    {"DistanceTimesII", K::CyclicProblem,
     [](Problem &p) {
       // The earliest start of @a is 2 + 1 - 2 * 1 = 1, and it starts at 0.
       p.addDependence(1, 0, 2);
       p.initiationInterval = 1;
     },
     Expected{Where::Operation, 0,
              "operation @a starts at 0, before its predecessor @b (start 2, "
              "latency 1) finishes at distance 2 with II 1: it must start at "
              "1 or later"}},
    {"DistanceTimesIIMet", K::CyclicProblem,
     [](Problem &p) {
       // Here the bound is 2 + 1 - 2 * 2 = -1, so a start at 0 is fine. A check that did this
       // subtraction in unsigned arithmetic would wrap and refuse it.
       p.addDependence(1, 0, 2);
       p.initiationInterval = 2;
     },
     std::nullopt},
    {"StepOverLimit", K::SharedOperatorsProblem,
     [](Problem &p) {
       unsigned port = p.addResource("port", 1);
       p.operations[0].resources.push_back(port);
       p.operations[1].resources.push_back(port);
       // Both operations now start in step 0 and compete for the one port.
       p.operations[1].startTime = 0;
       // Without this, @b starting at 0 would break its dependence on @a, which finishes at 2, and
       // the row would no longer isolate the resource limit.
       p.dependences.clear();
     },
     Expected{Where::Operation, 1,
              "resource @port is used by 2 operations in step 0 (limit 1): "
              "@a, @b"}},
    {"SlotOverLimit", K::ModuloProblem,
     [](Problem &p) {
       // The start times stay 0 and 2. Under II 2 both fall into slot 0, since 2 mod 2 = 0,
       // although they are in different steps.
       unsigned port = p.addResource("port", 1);
       p.operations[0].resources.push_back(port);
       p.operations[1].resources.push_back(port);
       p.initiationInterval = 2;
     },
     Expected{Where::Operation, 1,
              "resource @port is used by 2 operations in slot 0 (II 2) "
              "(limit 1): @a, @b"}},
    {"SlotsApart", K::ModuloProblem,
     [](Problem &p) {
       // The same port and start times as in the row above, but II 3 separates them: 0 mod 3 = 0
       // and 2 mod 3 = 2.
       unsigned port = p.addResource("port", 1);
       p.operations[0].resources.push_back(port);
       p.operations[1].resources.push_back(port);
       p.initiationInterval = 3;
     },
     std::nullopt},
    {"OperatorTypeLimit", K::SharedOperatorsProblem,
     [](Problem &p) {
       // A limit on an operator type counts its operations just as a resource limit does. Both
       // operations are moved to @fast and to step 0, and the dependence is dropped so that the
       // limit is what fails.
       p.operatorTypes[1].limit = 1;
       p.operations[0].operatorType = 1;
       p.operations[1].startTime = 0;
       p.dependences.clear();
     },
     Expected{Where::Operation, 1,
              "operator type @fast is used by 2 operations in step 0 (limit "
              "1): @a, @b"}},

    // Chaining, cycle time 1: @a (latency 0 after the edit) is ready at
    // z + 0.5.
    {"NoCycleTime", K::ChainingProblem, nullptr,
     Expected{Where::Instance, kNone,
              "verifying a ChainingProblem needs a cycle time: give the "
              "option cycle-time="},
     std::nullopt},
    {"NoZ", K::ChainingProblem,
     [](Problem &p) { p.operations[0].startTimeInCycle.reset(); },
     Expected{Where::Operation, 0,
              "operation @a has no start time within its cycle (z)"}},
    {"ZOutOfRange", K::ChainingProblem,
     [](Problem &p) { p.operations[1].startTimeInCycle = 1.0; },
     Expected{Where::Operation, 1,
              "operation @b starts at 1 within its cycle, outside [0, 1)"}},
    {"Chained", K::ChainingProblem,
     [](Problem &p) {
       // Latency 0 keeps the result of @a in step 0, where it is ready at 0.25 + 0.5 = 0.75. @b
       // starts in the same step at 0.5, which is too early.
       p.operatorTypes[0].latency = 0;
       p.operations[0].startTimeInCycle = 0.25;
       p.operations[1].startTime = 0;
       p.operations[1].startTimeInCycle = 0.5;
     },
     Expected{Where::Operation, 1,
              "operation @b starts at 0.5 in step 0, before the result of "
              "its predecessor @a (start 0, latency 0) is ready at 0.75"}},
    // 0.3 + 0.4 in double is above 0.7 rounded to f32: within tolerance.
    {"ChainedWithinTolerance", K::ChainingProblem,
     [](Problem &p) {
       p.operatorTypes[0].latency = 0;
       p.operatorTypes[0].outgoingDelay = 0.4;
       p.operations[0].startTimeInCycle = 0.3;
       p.operations[1].startTime = 0;
       // The float nearest to 0.7 lies roughly 0.00000001 below it, a gap that comes from storing
       // the value in f32 and must not count as a violation.
       p.operations[1].startTimeInCycle = double(0.7f);
     },
     std::nullopt},
    {"ChainedBeyondTolerance", K::ChainingProblem,
     [](Problem &p) {
       p.operatorTypes[0].latency = 0;
       p.operatorTypes[0].outgoingDelay = 0.4;
       p.operations[0].startTimeInCycle = 0.3;
       p.operations[1].startTime = 0;
       // The same setup, now 0.001 too early. Together with the row above, this brackets the
       // tolerance between rounding noise and a real gap.
       p.operations[1].startTimeInCycle = 0.699;
     },
     Expected{Where::Operation, 1,
              "operation @b starts at 0.699 in step 0, before the result of "
              "its predecessor @a (start 0, latency 0) is ready at 0.7"}},
    {"ChainedAfterRegister", K::ChainingProblem,
     [](Problem &p) { p.operations[1].startTimeInCycle = 0.25; },
     Expected{Where::Operation, 1,
              "operation @b starts at 0.25 in step 2, before the result of "
              "its predecessor @a (start 0, latency 2) is ready at 0.5"}},
    {"NotChainedLater", K::ChainingProblem,
     [](Problem &p) {
       // The result of @a is ready during step 2. One step later it is available from the start of
       // the cycle, so z may be 0 again.
       p.operations[1].startTime = 3;
       p.operations[1].startTimeInCycle = 0.0;
     },
     std::nullopt},
    {"IncomingDelay", K::ChainingProblem,
     [](Problem &p) {
       // The dependence is met, as 0.75 is after 0.5, but 0.75 + 0.5 = 1.25 runs past the cycle
       // time.
       p.operatorTypes[1].incomingDelay = 0.5;
       p.operations[1].startTimeInCycle = 0.75;
     },
     Expected{Where::Operation, 1,
              "operation @b starts at 0.75 within its cycle, too late for "
              "its incoming delay 0.5 in the cycle time 1"}},
    {"ReadyAfterCycleTime", K::ChainingProblem,
     [](Problem &p) {
       // With latency 0 the outDelay counts from the operation's own z: 0.75 + 0.5 = 1.25.
       p.operatorTypes[1].latency = 0;
       p.operations[1].startTimeInCycle = 0.75;
     },
     Expected{Where::Operation, 1,
              "the result of operation @b is ready at 1.25 within its cycle, "
              "after the cycle time 1"}},
    {"DelayOverCycleTime", K::ChainingProblem,
     [](Problem &p) { p.operatorTypes[0].outgoingDelay = 2.0; },
     Expected{Where::OperatorType, 0,
              "outDelay 2 of operator type @slow exceeds the cycle time 1"}},
    {"ChainingCyclicDistanceNotChained", K::ChainingCyclicProblem,
     [](Problem &p) {
       // The back edge is met exactly in steps: 2 + 0 - 1 * 2 = 0, the start of @a. Within the
       // cycle, @b is ready at 0.5 + 0.5 = 1 while @a starts at 0, which would fail if delays were
       // chained across iterations. A dependence with a distance is not chained, so the solution
       // is valid.
       p.operatorTypes[1].latency = 0;
       p.addDependence(1, 0, 1);
       p.initiationInterval = 2;
       p.operations[1].startTimeInCycle = 0.5;
     },
     std::nullopt},
};

// The last argument names each test after its row, so a failure shows the row's name instead of
// its position.
INSTANTIATE_TEST_SUITE_P(Models, ModelTableTest,
                         ::testing::ValuesIn(kModelCases),
                         [](const auto &info) { return info.param.name; });

// A printed cycle is cut after ten operations, followed by the total count and the operation it
// closes on.
TEST(ModelsTest, LongCycleIsShortened) {
  Problem problem;
  problem.problemName = "Problem";
  problem.kind = ProblemKind::Basic;
  // The entry added next takes index 0, so each later operation's number in its name equals its
  // index.
  unsigned type = problem.addOperatorType("op", 1);
  problem.addOperation("entry", type);
  for (unsigned i = 1; i <= 20; ++i)
    problem.addOperation("n" + std::to_string(i), type);
  // A cycle n20 -> n19 -> ... -> n1 -> n20; the entry is outside it.
  problem.addDependence(0, 20);
  for (unsigned i = 20; i > 1; --i)
    problem.addDependence(i, i - 1);
  // Closes the cycle. A walk from the entry meets it at @n20, yet the report is expected to start
  // at @n1, the lowest index on the cycle, so it does not depend on where the walk enters.
  problem.addDependence(1, 20);
  problem.finalize();
  // Only the input is checked, as no operation has a start time here.
  std::optional<Violation> violation = checkInput(problem);
  ASSERT_TRUE(violation);
  EXPECT_EQ(violation->index, 1u);
  EXPECT_EQ(violation->message,
            "dependences form a cycle, which a Problem cannot have: @n1 -> "
            "@n20 -> @n19 -> @n18 -> @n17 -> @n16 -> @n15 -> @n14 -> @n13 "
            "-> @n12 -> ... (20 operations) -> @n1");
}

// The list of users is cut after ten names: 13 users leave "3 more".
TEST(ModelsTest, ManyUsersAreShortened) {
  Problem problem;
  problem.problemName = "SharedOperatorsProblem";
  problem.kind = ProblemKind::SharedOperatorsProblem;
  unsigned type = problem.addOperatorType("op", 1);
  unsigned port = problem.addResource("port", 11);
  for (unsigned i = 0; i < 13; ++i) {
    // Operations without a name are shown by index, as #0, #1 and so on.
    unsigned op = problem.addOperation("", type, {port});
    problem.operations[op].startTime = 7;
  }
  problem.finalize();
  std::optional<Violation> violation = verifySolution(problem);
  ASSERT_TRUE(violation);
  // The violation is placed at the first user over the limit. Eleven users fit, so it is the
  // twelfth, index 11, while the message counts all 13.
  EXPECT_EQ(violation->index, 11u);
  EXPECT_EQ(violation->message,
            "resource @port is used by 13 operations in step 7 (limit 11): "
            "#0, #1, #2, #3, #4, #5, #6, #7, #8, #9, ... (3 more)");
}

//===----------------------------------------------------------------------===//
// Instances read from text
//===----------------------------------------------------------------------===//

struct InstanceCase {
  // One row: a module as text, the op to blame and the message. The texts name their instance @i,
  // which the test relies on when it matches the pass's error.
  const char *name;
  const char *text;
  /// The op name and `sym_name` of the op the error is expected at.
  const char *opName;
  const char *symbol;
  // The message from the function; the pass appends the instance's name to it.
  const char *message;
};

// Owns the context, which has to outlive the module parsed in the test body.
class InstanceTableTest : public ::testing::TestWithParam<InstanceCase> {
protected:
  // The dialect must be loaded before parsing, or the parser would not know the ssp ops.
  InstanceTableTest() { context.loadDialect<SSPDialect>(); }
  mlir::MLIRContext context;
};

/// Exactly one error, at the op the case names, from both the function and
/// the pass; the printed IR is the same before and after.
TEST_P(InstanceTableTest, OneErrorIRUnchanged) {
  const InstanceCase &c = GetParam();
  mlir::OwningOpRef<mlir::ModuleOp> module =
      mlir::parseSourceString<mlir::ModuleOp>(c.text, &context);
  // A null module means the text did not parse. The rows must be valid IR whose fault shows up
  // only in the scheduling checks.
  ASSERT_TRUE(module);
  // Picks the first instance directly in the module and skips other ops, such as the library that
  // one row places before it.
  InstanceOp instance = *module->getOps<InstanceOp>().begin();

  std::unique_ptr<Problem> problem = buildProblem(instance);
  CheckOptions options;
  // The same value as the pass gets through its option below, so both run under equal conditions.
  options.cycleTime = 1.0;
  std::optional<Violation> violation = verifySolution(*problem, options);
  ASSERT_TRUE(violation);
  EXPECT_EQ(violation->message, c.message);
  mlir::Operation *at = violation->getOp(*problem);
  // A view built from IR remembers its ops, unlike one filled by hand, where `getOp` gives null.
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->getName().getStringRef(), c.opName);
  auto symbol = at->getAttrOfType<mlir::StringAttr>("sym_name");
  // An op without a `sym_name` compares as the empty string.
  EXPECT_EQ(symbol ? symbol.getValue() : "", c.symbol);

  std::string before;
  // The temporary stream ends with this statement, so the text is complete before it is used.
  llvm::raw_string_ostream(before) << *module;
  std::vector<std::string> errors;
  // Stays registered until the end of the test, so whatever the pass emits is collected here.
  mlir::ScopedDiagnosticHandler handler(&context, [&](mlir::Diagnostic &d) {
    if (d.getSeverity() == mlir::DiagnosticSeverity::Error)
      errors.push_back(d.str());
    // Success marks the diagnostic as handled and keeps it from being printed.
    return mlir::success();
  });
  mlir::PassManager pm(&context);
  std::unique_ptr<mlir::Pass> verify = createSSPVerifySchedule();
  // Options have to be set before the pass is handed over to the manager.
  ASSERT_TRUE(mlir::succeeded(verify->initializeOptions(
      "cycle-time=1", [](const llvm::Twine &) { return mlir::failure(); })));
  // The pass works on one instance at a time, so it is nested under the module. The move leaves
  // `verify` null.
  pm.nest<InstanceOp>().addPass(std::move(verify));
  EXPECT_TRUE(mlir::failed(pm.run(*module)));
  // Guards the access to errors[0] as well as the promise of a single error.
  ASSERT_EQ(errors.size(), 1u);
  // The pass's error is the function's, naming the instance.
  EXPECT_TRUE(llvm::StringRef(errors[0]).starts_with(std::string(c.message) +
                                                     " (in @i"))
      << errors[0];
  std::string after;
  llvm::raw_string_ostream(after) << *module;
  // Compared as text, so a changed attribute or a reordered op shows up as well.
  EXPECT_EQ(before, after);
}

// The error belongs at the op that lacks something, not at the one that needs it: a missing
// latency is reported at the operator type, even one in a library outside the instance, and the
// message names a user. The op's name tells an operation from a type or resource. In the
// zero-distance row, the reference @b among the operands of @a forms the back edge; in the missing
// II row, @a depends on itself at distance 1, which is a legal cycle, so the check gets as far as
// the II.
const InstanceCase kInstanceCases[] = {
    {"NoOperatorType", R"(
      ssp.instance @i of "Problem" {
        library { operator_type @add [latency<1>] }
        graph {
          %a = operation<@add> @a() [t<0>]
          operation<> @b(%a) [t<1>]
        }
      })",
     "ssp.operation", "b", "operation @b has no operator type"},
    {"NoLatency", R"(
      ssp.instance @i of "Problem" {
        library { operator_type @add }
        graph { operation<@add> @a() [t<0>] }
      })",
     "ssp.operator_type", "add",
     "operator type @add has no latency (used by @a)"},
    // The operator type is resolved through a library beside the instance.
    {"NoLatencyOutside", R"(
      ssp.library @lib { operator_type @mul }
      ssp.instance @i of "Problem" {
        library { operator_type @add [latency<1>] }
        graph { operation<@lib::@mul> @a() [t<0>] }
      })",
     "ssp.operator_type", "mul",
     "operator type @mul has no latency (used by @a)"},
    {"ZeroDistanceCycle", R"(
      ssp.instance @i of "CyclicProblem" [II<1>] {
        library { operator_type @add [latency<1>] }
        graph {
          %a = operation<@add> @a(@b) [t<0>]
          operation<@add> @b(%a) [t<1>]
        }
      })",
     "ssp.operation", "a",
     "dependences form a cycle of total distance 0: @a -> @b -> @a"},
    {"NoLimit", R"(
      ssp.instance @i of "ModuloProblem" [II<1>] {
        library { operator_type @ld [latency<1>] }
        resource { resource_type @port }
        graph { operation<@ld> @a() uses[@port] [t<0>] }
      })",
     "ssp.resource_type", "port",
     "resource @port has no limit, which a ModuloProblem needs (used by @a)"},
    {"UnresolvedResource", R"(
      ssp.instance @i of "ModuloProblem" [II<1>] {
        library { operator_type @ld [latency<1>] }
        resource { resource_type @port [limit<1>] }
        graph { operation<@ld> @a() uses[@prot] [t<0>] }
      })",
     "ssp.operation", "a",
     "linked resource type @prot does not name a resource type"},
    {"NoII", R"(
      ssp.instance @i of "CyclicProblem" {
        library { operator_type @add [latency<1>] }
        graph { operation<@add> @a(@a [dist<1>]) [t<0>] }
      })",
     "ssp.instance", "i",
     "instance has no II, which a solution of a CyclicProblem needs"},
    {"UnknownName", R"(
      ssp.instance @i of "ModuloProblm" {
        library { operator_type @add [latency<1>] }
        graph { operation<@add> @a() [t<0>] }
      })",
     "ssp.instance", "i",
     "unknown problem name 'ModuloProblm'; known names: Problem, "
     "CyclicProblem, SharedOperatorsProblem, ModuloProblem, ChainingProblem, "
     "ChainingCyclicProblem"},
};

// Shares its prefix with the other table. Row names such as NoLatency occur in both and do not
// clash, because the fixture's name is part of the test's full name.
INSTANTIATE_TEST_SUITE_P(Models, InstanceTableTest,
                         ::testing::ValuesIn(kInstanceCases),
                         [](const auto &info) { return info.param.name; });

} // namespace
