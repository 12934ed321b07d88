//===- OutcomeTest.cpp - Outcome attributes and complete solutions --------===//

#include "TestProblems.h"

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/OutcomeAttributes.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"

#include <gtest/gtest.h>

using namespace orvane::ssp;
using namespace orvane::ssp::sched;

namespace {

// Checks that a schedule outcome is the same after being recorded, written onto an `ssp.instance`
// and read back, and that a problem's solution is judged solved or complete according to its kind.
// Each test is a table of cases run through one loop. RecordCase pairs a scheduler's outcome with
// the record expected from it, and that one expectation serves both for what recordOutcome returns
// and for what readOutcome finds afterwards. The cases of the first test share a single instance,
// so every write also has to displace what the case before it left behind.
struct RecordCase {
  ScheduleOutcome outcome;
  RecordedOutcome expected;
};

// A heuristic's outcome records nothing, so that its run clears an exact
// run's attributes; an exact one records what it proved. What is written
// reads back the same.
TEST(OutcomeTest, RecordWriteRead) {
  // The order of the cases matters: the fourth has no bound and follows one that wrote a bound of
  // 3, so a bound left on the instance would be read back and fail the comparison.
  const RecordCase cases[] = {
      {{}, {}},
      {{true, 4u, false, ""}, {true, 4, false}},
      {{false, 3u, true, ""}, {false, 3, true}},
      {{true, std::nullopt, false, ""}, {true, std::nullopt, false}},
      {{true, 3u, true, "", FigureProof{false, 7, "time limit reached"},
        FigureProof{true, 12, ""}},
       {true, 3, true, FigureProof{false, 7, "time limit reached"},
        FigureProof{true, 12, ""}}},
  };
  // A fatal assertion returns only from the function it is in, here the lambda. That is enough to
  // keep `a` and `b` from being dereferenced when just one of them has a value, while the caller
  // goes on with its other checks.
  auto expectSame = [](const std::optional<FigureProof> &a,
                       const std::optional<FigureProof> &b) {
    ASSERT_EQ(a.has_value(), b.has_value());
    if (!a)
      return;
    EXPECT_EQ(a->optimal, b->optimal);
    EXPECT_EQ(a->bound, b->bound);
    EXPECT_EQ(a->unproven, b->unproven);
  };
  mlir::MLIRContext context;
  context.loadDialect<SSPDialect>();
  // `keep` has nothing to do with outcomes and must survive every write below. `ssp.optimal`
  // carries an outcome's name but holds an integer.
  mlir::OwningOpRef<mlir::ModuleOp> module =
      mlir::parseSourceString<mlir::ModuleOp>(
          R"(ssp.instance @i of "Problem" {
               library { operator_type @op [latency<1>] }
               graph { operation<@op> @a() }
             } {keep, ssp.optimal = 1 : i64})",
          &context);
  ASSERT_TRUE(module);
  InstanceOp instance = *module->getOps<InstanceOp>().begin();
  // An attribute of another type is not an outcome.
  EXPECT_TRUE(readOutcome(instance).empty());
  for (const RecordCase &c : cases) {
    RecordedOutcome recorded = recordOutcome(c.outcome);
    EXPECT_EQ(recorded.optimal, c.expected.optimal);
    EXPECT_EQ(recorded.bound, c.expected.bound);
    EXPECT_EQ(recorded.timeLimitReached, c.expected.timeLimitReached);
    writeOutcome(instance, recorded);
    RecordedOutcome read = readOutcome(instance);
    EXPECT_EQ(read.optimal, c.expected.optimal);
    EXPECT_EQ(read.bound, c.expected.bound);
    EXPECT_EQ(read.timeLimitReached, c.expected.timeLimitReached);
    expectSame(recorded.latency, c.expected.latency);
    expectSame(read.latency, c.expected.latency);
    expectSame(read.lifetimeSum, c.expected.lifetimeSum);
    // recordOutcome was given no options in this loop, so no register limit may turn up.
    EXPECT_FALSE(read.maxRegisters);
    EXPECT_TRUE(instance->hasAttr("keep"));
  }
  // The register limit is kept for a cyclic model whatever the scheduler,
  // and only there.
  SchedulerOptions limited;
  limited.maxRegisters = 2;
  EXPECT_EQ(recordOutcome({}, limited, /*cyclic=*/true).maxRegisters, 2u);
  EXPECT_FALSE(recordOutcome({}, limited, /*cyclic=*/false).maxRegisters);
  // This replaces the loop's last record, which had both `optimal` and a latency proof. Only the
  // limit may remain, so a write that carries some fields must still clear the others.
  writeOutcome(instance, recordOutcome({}, limited, /*cyclic=*/true));
  RecordedOutcome read = readOutcome(instance);
  EXPECT_EQ(read.maxRegisters, 2u);
  EXPECT_FALSE(read.optimal);
  EXPECT_FALSE(read.latency);
}

// A bound that reaches the value written proves it optimal, even when the
// solver stopped before it could say so; one below it proves nothing.
TEST(OutcomeTest, BoundThatReachesTheValue) {
  // `value` is the figure the bound is held against. A bound of 60 with a value of 60 turns the
  // solver's false into true; 59 leaves it false, and so does a missing value, because there is
  // nothing for the bound to reach.
  struct Case {
    ScheduleOutcome outcome;
    std::optional<unsigned> value;
    bool optimal;
  } cases[] = {
      {{false, 60u, true, ""}, 60u, true},
      {{false, 59u, true, ""}, 60u, false},
      {{false, 60u, true, ""}, std::nullopt, false},
      {{true, 58u, true, ""}, 58u, true},
  };
  for (const Case &c : cases) {
    RecordedOutcome recorded =
        recordOutcome(c.outcome, {}, /*cyclic=*/true, c.value);
    EXPECT_EQ(recorded.optimal, std::optional<bool>(c.optimal));
    // Each case must give a bound, since it is dereferenced here. The conversion from unsigned to
    // int64_t makes both sides the same optional type.
    EXPECT_EQ(recorded.bound, std::optional<int64_t>(*c.outcome.bound));
    EXPECT_TRUE(recorded.timeLimitReached);
  }
}

// `starts` holds one entry per operation, in order. `solved` asks whether the scheduler found
// anything of use to this kind, `complete` whether it found all that the kind needs: a cyclic
// problem with an interval of 2 and no start times is solved but not complete.
struct CompletenessCase {
  ProblemKind kind;
  std::vector<std::optional<unsigned>> starts;
  std::optional<unsigned> ii;
  bool solved, complete;
  /// checkSolutionComplete's message; empty when complete.
  const char *missing;
};

TEST(OutcomeTest, Completeness) {
  const CompletenessCase cases[] = {
      {ProblemKind::Basic,
       {std::nullopt, std::nullopt},
       {},
       false,
       false,
       "the scheduler left @op0 without a start time"},
      {ProblemKind::Basic,
       {0u, std::nullopt},
       {},
       true,
       false,
       "the scheduler left @op1 without a start time"},
      {ProblemKind::Basic, {0u, 1u}, {}, true, true, ""},
      // An II is a solution of the cyclic models only.
      {ProblemKind::Basic,
       {std::nullopt, std::nullopt},
       2u,
       false,
       false,
       "the scheduler left @op0 without a start time"},
      {ProblemKind::CyclicProblem,
       {std::nullopt, std::nullopt},
       2u,
       true,
       false,
       "the scheduler left @op0 without a start time"},
      {ProblemKind::CyclicProblem,
       {0u, 1u},
       {},
       true,
       false,
       "the scheduler found no initiation interval"},
      {ProblemKind::CyclicProblem, {0u, 1u}, 2u, true, true, ""},
  };
  for (const CompletenessCase &c : cases) {
    std::unique_ptr<Problem> problem =
        test::makeProblem(c.kind, {{1}, {1}}, {{0, 1}});
    // Operations are matched to start times by position, so a case must not list more start times
    // than makeProblem creates operations.
    for (unsigned i = 0; i < c.starts.size(); ++i)
      problem->operations[i].startTime = c.starts[i];
    problem->initiationInterval = c.ii;
    EXPECT_EQ(hasSolution(*problem), c.solved);
    EXPECT_EQ(isSolutionComplete(*problem), c.complete);
    EXPECT_EQ(getNumScheduled(*problem),
              llvm::count_if(c.starts, [](auto t) { return t.has_value(); }));
    std::optional<Violation> missing = checkSolutionComplete(*problem);
    // Only the first gap is reported: with both operations unscheduled the message names @op0
    // alone.
    EXPECT_EQ(missing ? missing->message : "", c.missing);
    // The complete cases start at 0 and 1, the cyclic one with an interval of 2, and these must
    // also pass the verifier. Partial solutions are not handed to it.
    if (c.complete) {
      EXPECT_FALSE(verifySolution(*problem))
          << verifySolution(*problem)->message;
    }
  }
}

} // namespace
