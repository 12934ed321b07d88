//===- ListSchedulerTest.cpp - Resource-constrained list scheduling -------===//
//
// Every schedule is also run through the verification.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Schedulers.h"

#include "RandomInstances.h"
#include "TestProblems.h"

#include "gtest/gtest.h"

#include <algorithm>

using namespace orvane::ssp::sched;
using test::makespan;

namespace {
/// A random data-flow graph of `size` operations on a few shared units
/// (test::makeDataflowShape).
std::unique_ptr<Problem> makeRandomDAG(unsigned size, uint64_t seed,
                                       unsigned maxLimit) {
  return test::makeRandomInstance(
      test::makeDataflowShape(ProblemKind::SharedOperatorsProblem, size,
                              maxLimit),
      seed);
}

/// Schedules with the list scheduler and checks the result.
void scheduleAndVerify(Problem &problem) {
  llvm::Expected<ScheduleOutcome> outcome =
      scheduleList(problem, SchedulerOptions());
  ASSERT_TRUE(static_cast<bool>(outcome))
      << llvm::toString(outcome.takeError());
  std::optional<Violation> violation = verifySolution(problem);
  ASSERT_FALSE(violation) << violation->message;
}

struct RandomCase {
  unsigned size;
  unsigned maxLimit;
};

class ListSchedulerRandom : public testing::TestWithParam<RandomCase> {};

// Valid on graphs of many shapes, never shorter than the critical path and
// never longer than doing one operation after the other.
TEST_P(ListSchedulerRandom, SchedulesAreValidAndBounded) {
  RandomCase param = GetParam();
  for (uint64_t seed = 0; seed < 40; ++seed) {
    std::unique_ptr<Problem> problem =
        makeRandomDAG(param.size, seed * 7919 + param.size, param.maxLimit);
    std::optional<Violation> violation = checkInput(*problem);
    ASSERT_FALSE(violation) << violation->message;
    ASSERT_NO_FATAL_FAILURE(scheduleAndVerify(*problem));
    unsigned serial = 0;
    for (unsigned i = 0; i < problem->size(); ++i)
      serial += std::max(1u, problem->getLatency(i));
    unsigned length = makespan(*problem);
    EXPECT_LE(length, serial) << "seed " << seed;
    if (std::optional<unsigned> critical = getCriticalPathLength(*problem)) {
      EXPECT_GE(length, *critical) << "seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListSchedulerRandom,
                         testing::Values(RandomCase{1, 1}, RandomCase{7, 1},
                                         RandomCase{30, 2}, RandomCase{50, 3},
                                         RandomCase{300, 2}));

// Beyond the size where the cycle-by-cycle pass is left out, the serial pass
// alone still gives valid schedules.
TEST(ListScheduler, LargeInstance) {
  std::unique_ptr<Problem> problem = makeRandomDAG(20000, 5, 2);
  ASSERT_NO_FATAL_FAILURE(scheduleAndVerify(*problem));
}

// A scheduler's result depends on the input alone: scheduling the same
// instance again, after another one, gives the same times.
TEST(ListScheduler, Deterministic) {
  std::unique_ptr<Problem> first = makeRandomDAG(200, 11, 2);
  std::unique_ptr<Problem> other = makeRandomDAG(150, 12, 1);
  std::unique_ptr<Problem> second = makeRandomDAG(200, 11, 2);
  ASSERT_NO_FATAL_FAILURE(scheduleAndVerify(*first));
  ASSERT_NO_FATAL_FAILURE(scheduleAndVerify(*other));
  ASSERT_NO_FATAL_FAILURE(scheduleAndVerify(*second));
  for (unsigned i = 0; i < first->size(); ++i)
    EXPECT_EQ(first->operations[i].startTime, second->operations[i].startTime);
}

// The priority is the longest path to a sink: of two operations ready for
// one unit, the one with the longer tail goes first, whatever the order of
// the graph. Among equals the lower index wins.
TEST(ListScheduler, LongerTailFirst) {
  Problem problem;
  problem.kind = ProblemKind::SharedOperatorsProblem;
  problem.problemName = "SharedOperatorsProblem";
  unsigned op = problem.addOperatorType("op", 1);
  unsigned slow = problem.addOperatorType("slow", 5);
  unsigned unit = problem.addResource("unit", 1);
  unsigned shortTail = problem.addOperation("short", op, {unit});
  unsigned longTail = problem.addOperation("long", op, {unit});
  unsigned tail = problem.addOperation("tail", slow);
  unsigned twinA = problem.addOperation("a", op, {unit});
  unsigned twinB = problem.addOperation("b", op, {unit});
  problem.addDependence(longTail, tail);
  problem.finalize();
  ASSERT_NO_FATAL_FAILURE(scheduleAndVerify(problem));
  EXPECT_EQ(problem.operations[longTail].startTime, 0u);
  EXPECT_EQ(problem.operations[tail].startTime, 1u);
  EXPECT_EQ(makespan(problem), 6u);
  EXPECT_LT(*problem.operations[twinA].startTime,
            *problem.operations[twinB].startTime);
  EXPECT_GT(*problem.operations[shortTail].startTime, 0u);
}

// Errors on views the input check would refuse, so that the scheduler
// never loops or crashes when called directly.
TEST(ListScheduler, Errors) {
  struct Case {
    const char *name;
    unsigned limit;
    unsigned units;
    bool cycle;
    const char *message;
  };
  const Case cases[] = {
      {"zero limit", 0, 1, false, "resource @r has limit 0 but @x uses it"},
      {"too many units", 1, 2, false,
       "@x uses resource @r 2 times in one step but its limit is 1"},
      {"cycle", 1, 1, true, "the dependences form a cycle: @x -> @y -> @x"},
  };
  for (const Case &c : cases) {
    Problem problem;
    problem.kind = ProblemKind::SharedOperatorsProblem;
    unsigned op = problem.addOperatorType("op", 1);
    unsigned r = problem.addResource("r", c.limit);
    llvm::SmallVector<unsigned> uses(c.units, r);
    unsigned x = problem.addOperation("x", op, uses);
    unsigned y = problem.addOperation("y", op);
    problem.addDependence(x, y);
    if (c.cycle)
      problem.addDependence(y, x, /*distance=*/1);
    problem.finalize();
    llvm::Expected<ScheduleOutcome> outcome =
        scheduleList(problem, SchedulerOptions());
    ASSERT_FALSE(static_cast<bool>(outcome)) << c.name;
    EXPECT_EQ(llvm::toString(outcome.takeError()), c.message) << c.name;
  }
}

// An empty graph has an empty schedule.
TEST(ListScheduler, Empty) {
  Problem problem;
  problem.kind = ProblemKind::SharedOperatorsProblem;
  problem.problemName = "SharedOperatorsProblem";
  problem.finalize();
  ASSERT_NO_FATAL_FAILURE(scheduleAndVerify(problem));
}
} // namespace
