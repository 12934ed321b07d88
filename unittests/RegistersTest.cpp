//===- RegistersTest.cpp - Register pressure of modulo schedules ----------===//
//
// Hand-computed schedules; each is also run through the verification.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Registers.h"

#include "TestProblems.h"

#include "gtest/gtest.h"

using namespace orvane::ssp::sched;

namespace {
struct ValueEdge {
  unsigned source, target, distance = 0;
  bool isAuxiliary = false;
};

struct PressureCase {
  const char *name;
  std::vector<unsigned> latencies;
  std::vector<ValueEdge> edges;
  std::vector<unsigned> startTimes;
  unsigned ii;
  uint64_t maxLive, lifetimeSum, stages;
};

class RegisterPressureCases : public testing::TestWithParam<PressureCase> {};

TEST_P(RegisterPressureCases, MatchesHandCount) {
  const PressureCase &c = GetParam();
  auto problem = test::makeEmptyProblem(ProblemKind::CyclicProblem);
  for (unsigned i = 0; i < c.latencies.size(); ++i) {
    problem->addOperatorType("t" + std::to_string(i), c.latencies[i]);
    problem->addOperation("op" + std::to_string(i), i);
  }
  for (const ValueEdge &edge : c.edges)
    problem->addDependence(edge.source, edge.target, edge.distance,
                           edge.isAuxiliary);
  problem->finalize();
  for (unsigned i = 0; i < c.startTimes.size(); ++i)
    problem->operations[i].startTime = c.startTimes[i];
  problem->initiationInterval = c.ii;
  std::optional<Violation> violation = verifySolution(*problem);
  ASSERT_FALSE(violation) << violation->message;

  std::optional<RegisterPressure> pressure = computeRegisterPressure(*problem);
  ASSERT_TRUE(pressure);
  EXPECT_EQ(pressure->maxLive, c.maxLive);
  EXPECT_EQ(pressure->lifetimeSum, c.lifetimeSum);
  EXPECT_EQ(pressure->stages, c.stages);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, RegisterPressureCases,
    testing::Values(
        // II 2; a (t 0) is read by b (t 1) and c (t 5), b by c; the
        // auxiliary c -> a carries no value. a lives in [1, 5): steps 1..4,
        // two in each slot; b in [2, 5): slots 0, 1, 0. Slot 0 holds 4.
        PressureCase{"LongerThanII",
                     {1, 1, 1},
                     {{0, 1}, {0, 2}, {1, 2}, {2, 0, 3, true}},
                     {0, 1, 5},
                     2,
                     4,
                     7,
                     3},
        // II 3; x (latency 2, t 0) is read by y (t 2) in its iteration and
        // by z (t 1) two iterations on, at 1 + 2 * 3 = 7: it lives in
        // [2, 7), slots 2, 0, 1, 2, 0. y's value feeds x two iterations on
        // (read at 6): [3, 6), one step in each slot. Slots 0 and 2 hold 3.
        PressureCase{"Distance",
                     {2, 1, 0},
                     {{0, 1}, {1, 0, 2}, {0, 2, 2}},
                     {0, 2, 1},
                     3,
                     3,
                     8,
                     1},
        // II far above the number of values: a lives in [1, 1500), all of
        // the 1000 slots once and slots 1..499 twice.
        PressureCase{"LargeII", {1, 1}, {{0, 1}}, {0, 1500}, 1000, 2, 1499, 2}),
    [](const testing::TestParamInfo<PressureCase> &info) {
      return info.param.name;
    });

// No figures without a complete cyclic solution.
TEST(RegisterPressure, NeedsCyclicSolution) {
  auto cyclic =
      test::makeProblem(ProblemKind::CyclicProblem, {{1}, {1}}, {{0, 1}});
  cyclic->operations[0].startTime = 0;
  cyclic->initiationInterval = 1;
  EXPECT_FALSE(computeRegisterPressure(*cyclic));
  cyclic->operations[1].startTime = 1;
  EXPECT_TRUE(computeRegisterPressure(*cyclic));
  cyclic->initiationInterval.reset();
  EXPECT_FALSE(computeRegisterPressure(*cyclic));

  auto acyclic = test::makeProblem(ProblemKind::Basic, {{1}}, {});
  acyclic->operations[0].startTime = 0;
  EXPECT_FALSE(computeRegisterPressure(*acyclic));
}
} // namespace
