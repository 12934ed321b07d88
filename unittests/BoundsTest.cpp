//===- BoundsTest.cpp - Critical path, ResMII, RecMII ---------------------===//

#include "ssp/Scheduling/Bounds.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include "RandomInstances.h"
#include "ReferenceOracles.h"
#include "TestProblems.h"

#include "gtest/gtest.h"

using namespace orvane::ssp::sched;

namespace {
using test::Edge;

/// One operator type per latency; operation i uses latencies[i].
std::unique_ptr<Problem> makeProblem(ProblemKind kind,
                                     const std::vector<uint64_t> &latencies,
                                     std::vector<Edge> edges) {
  std::vector<test::Type> types;
  // Each latency gets its own operator type, added in order, so index i names both. The cast keeps
  // only the low 32 bits, so table values must not exceed kMax.
  for (uint64_t latency : latencies)
    types.push_back({(unsigned)latency});
  return test::makeProblem(kind, std::move(types), std::move(edges));
}

// Largest value a 32-bit unsigned holds, kept as a 64-bit constant so that the tables can write
// limits such as kMax - 1 without wrapping.
constexpr uint64_t kMax = 0xffffffffull;

//===----------------------------------------------------------------------===//
// Critical path
//===----------------------------------------------------------------------===//

struct CriticalPathCase {
  const char *why;
  ProblemKind kind;
  std::vector<uint64_t> latencies;
  // An edge reads source, target, distance. A distance left out counts as 0, so {0, 1}, {1, 0}
  // closes a cycle of distance 0.
  std::vector<Edge> edges;
  // Empty when no bound can be reported: the dependences that count form a cycle, or the sum does
  // not fit 32 bits.
  std::optional<unsigned> expected;
};

// The last two cases sit on either side of the 32-bit limit: (2^32 - 2) + 1 is exactly 2^32 - 1
// and is reported, while (2^32 - 1) + 1 is one too many and gives no value.
TEST(BoundsTest, CriticalPath) {
  const CriticalPathCase cases[] = {
      {"no operations", ProblemKind::Basic, {}, {}, 0},
      {"one operation: its latency", ProblemKind::Basic, {3}, {}, 3},
      {"chain 1 + 2 + 3", ProblemKind::Basic, {1, 2, 3}, {{0, 1}, {1, 2}}, 6},
      {"diamond: the longer branch 1 + 5 + 1, not 1 + 2 + 1",
       ProblemKind::Basic,
       {1, 5, 2, 1},
       {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
       7},
      {"a longer isolated operation dominates the chain 1 + 1",
       ProblemKind::Basic,
       {1, 1, 4},
       {{0, 1}},
       4},
      {"combinational operations only",
       ProblemKind::Basic,
       {0, 0},
       {{0, 1}},
       0},
      {"cyclic: the distance-1 back edge does not count, 2 + 3",
       ProblemKind::CyclicProblem,
       {2, 3},
       {{0, 1}, {1, 0, 1}},
       5},
      {"acyclic models ignore distances: that back edge is a cycle",
       ProblemKind::Basic,
       {2, 3},
       {{0, 1}, {1, 0, 1}},
       std::nullopt},
      {"cyclic: a cycle of distance 0",
       ProblemKind::CyclicProblem,
       {1, 1},
       {{0, 1}, {1, 0}},
       std::nullopt},
      {"largest latency fits",
       ProblemKind::Basic,
       {kMax - 1, 1},
       {{0, 1}},
       kMax},
      {"past 2^32 - 1 there is no bound to report",
       ProblemKind::Basic,
       {kMax, 1},
       {{0, 1}},
       std::nullopt},
  };
  for (const CriticalPathCase &c : cases) {
    auto problem = makeProblem(c.kind, c.latencies, c.edges);
    // Both sides are optionals, so a missing bound matches only std::nullopt; a wrapped sum or a 0
    // in its place would fail.
    EXPECT_EQ(getCriticalPathLength(*problem), c.expected) << c.why;
  }
}

//===----------------------------------------------------------------------===//
// ResMII
//===----------------------------------------------------------------------===//

TEST(BoundsTest, ResMII) {
  struct Case {
    const char *why;
    /// Limits of the resources; resource i is named "r<i>".
    std::vector<std::optional<unsigned>> limits;
    /// Resources used by each operation, one entry per unit.
    std::vector<std::vector<unsigned>> uses;
    // Empty when no II satisfies the limits; 1 is the smallest bound, also when nothing binds.
    std::optional<unsigned> expected;
  };
  const Case cases[] = {
      {"no resources", {}, {{}, {}}, 1},
      {"5 users of a limit-2 resource need ceil(5/2) = 3 slots",
       {2},
       {{0}, {0}, {0}, {0}, {0}},
       3},
      {"a resource named twice counts twice: 4 units, limit 3 -> 2",
       {3},
       {{0, 0}, {0, 0}},
       2},
      {"the busiest resource decides: ceil(3/1) = 3 over ceil(2/2) = 1",
       {1, 2},
       {{0, 1}, {0, 1}, {0}},
       3},
      {"a limit 0 with users allows no II", {0}, {{0}}, std::nullopt},
      {"a limit 0 without users binds nothing", {0, 1}, {{1}}, 1},
      {"a resource without a limit binds nothing",
       {std::nullopt},
       {{0}, {0}},
       1},
  };
  for (const Case &c : cases) {
    Problem problem;
    // The kind matters: under CyclicProblem resources do not bind and ResMII would be 1 whatever
    // the limits are.
    problem.kind = ProblemKind::ModuloProblem;
    // The shared operator type is given no limit, so only the resources listed in the case can
    // raise the bound.
    unsigned type = problem.addOperatorType("op", 1);
    // Resources are added in index order before any operation, so the numbers in `uses` can serve
    // directly as resource indices.
    for (unsigned r = 0; r < c.limits.size(); ++r)
      problem.addResource("r" + std::to_string(r), c.limits[r]);
    for (const std::vector<unsigned> &uses : c.uses)
      problem.addOperation("", type, uses);
    problem.finalize();
    EXPECT_EQ(getResMII(problem), c.expected) << c.why;
  }

  // An operator type with a limit is a resource of its users, once each:
  // 3 users of a limit-1 operator type need 3 slots.
  Problem problem;
  unsigned type = problem.addOperatorType("mul", 3);
  problem.operatorTypes[type].limit = 1;
  for (int i = 0; i < 3; ++i)
    problem.addOperation("", type);
  problem.finalize();
  // Finalizing twice must not change the result. If the second call charged the operator type to
  // its users again, 6 units over limit 1 would give 6 instead of 3.
  problem.finalize();
  EXPECT_EQ(getResMII(problem), 3u);
}

//===----------------------------------------------------------------------===//
// RecMII
//===----------------------------------------------------------------------===//

struct RecMIICase {
  const char *why;
  std::vector<uint64_t> latencies;
  std::vector<Edge> edges;
  // Empty when no II works, either because a cycle with latency has distance 0 or because the
  // result exceeds 2^32 - 1.
  std::optional<unsigned> expected;
};

// A cycle needs ceil(sum of latencies / sum of distances), and the largest such value over the
// cycles decides, with 1 as the floor. In the two-component case the first cycle needs 2/1 = 2 and
// the second (3 + 4)/2, rounded up to 4, so 4 is expected.
const RecMIICase kRecMIICases[] = {
    {"no cycle", {3, 4}, {{0, 1}}, 1},
    {"no operations", {}, {}, 1},
    {"self-loop: latency 5 over distance 2 needs ceil(5/2) = 3",
     {5},
     {{0, 0, 2}},
     3},
    {"self-loop that divides evenly: 4 over 2", {4}, {{0, 0, 2}}, 2},
    {"recurrence 2 + 3 over distance 2: ceil(5/2) = 3",
     {2, 3},
     {{0, 1}, {1, 0, 2}},
     3},
    {"combinational recurrence: latency 0 still needs II 1",
     {0, 0},
     {{0, 1}, {1, 0, 1}},
     1},
    {"two recurrences in one component: a->b->a (2/1) beats a->b->c->a "
     "(3/3)",
     {1, 1, 1},
     {{0, 1}, {1, 2}, {2, 0, 3}, {1, 0, 1}},
     2},
    {"the cycle through both back edges is the critical one: "
     "a->b (dist 1) and b->a (dist 1), latencies 3 + 4 over 2 -> 4, more "
     "than either alone could show",
     {3, 4},
     {{0, 1, 1}, {1, 0, 1}},
     4},
    {"two components: the larger ratio wins, 7 over 2 -> 4",
     {1, 1, 3, 4},
     {{0, 1}, {1, 0, 1}, {2, 3}, {3, 2, 2}},
     4},
    {"a self-loop and a larger cycle: 6/1 over the self-loop's 2/1",
     {2, 4},
     {{0, 0, 1}, {0, 1}, {1, 0, 1}},
     6},
    {"zero-distance cycle: no II helps",
     {1, 1},
     {{0, 1}, {1, 0}},
     std::nullopt},
    {"zero-distance self-loop", {1}, {{0, 0}}, std::nullopt},
    {"latency 2^32 - 1 over distance 1 still fits", {kMax}, {{0, 0, 1}}, kMax},
    {"2 * (2^32 - 1) over distance 1 does not",
     {kMax, kMax},
     {{0, 1}, {1, 0, 1}},
     std::nullopt},
    {"huge distances do not overflow the weights: ceil(3 / (2^32 - 1)) = 1",
     {3, 0},
     {{0, 1}, {1, 0, (unsigned)kMax}},
     1},
};

// A cycle is positive at a given II when its latencies exceed II times its distances. For latency
// 5 over distance 2, II 3 leaves 5 - 6 = -1 and II 2 leaves 5 - 4 = 1, so 3 is the smallest II
// that works.
TEST(BoundsTest, RecMII) {
  for (const RecMIICase &c : kRecMIICases) {
    auto problem =
        makeProblem(ProblemKind::CyclicProblem, c.latencies, c.edges);
    std::optional<unsigned> recMII = getRecMII(*problem);
    EXPECT_EQ(recMII, c.expected) << c.why;
    // Without a RecMII there is no II to probe, and the checks below dereference the optional.
    if (!recMII)
      continue;
    // Tight: no positive cycle at RecMII, one just below it.
    EXPECT_FALSE(graph::hasPositiveCycle(*problem, *recMII)) << c.why;
    // A RecMII of 1 may be just the floor, with no cycle forcing it: the combinational recurrence
    // has latency 0, so its weight at II 0 is 0 and not positive.
    if (*recMII > 1) {
      EXPECT_TRUE(graph::hasPositiveCycle(*problem, *recMII - 1)) << c.why;
    }
  }
}

TEST(BoundsTest, RecMIIWitness) {
  // The witness is the cycle that forces RecMII: ceil(latency / distance)
  // over its edges equals it.
  auto problem = makeProblem(ProblemKind::CyclicProblem, {1, 1, 5, 1},
                             {{0, 1}, {1, 2}, {2, 3}, {3, 0, 1}, {2, 1, 1}});
  graph::RecMIIResult result = graph::computeRecurrenceMII(*problem);
  ASSERT_EQ(result.status, graph::RecMIIResult::Status::Ok);
  // a -> b -> c -> d -> a: (1 + 1 + 5 + 1) / 1 = 8 beats b -> c -> b: 6 / 1.
  EXPECT_EQ(result.recMII, 8u);
  // The length tells the two cycles apart: the critical one has four edges, b -> c -> b only two.
  EXPECT_EQ(result.witness.size(), 4u);
  uint64_t latency = 0, distance = 0;
  // The witness holds indices into `dependences`. Charging each edge with the latency of its
  // source counts every operation on the cycle once.
  for (unsigned e : result.witness) {
    latency += problem->getLatency(problem->dependences[e].source);
    distance += problem->dependences[e].distance;
  }
  // Stops the test before the division below if the witness has no distance at all.
  ASSERT_GT(distance, 0u);
  // Integer form of rounding up: here (8 + 1 - 1) / 1 = 8.
  EXPECT_EQ((latency + distance - 1) / distance, result.recMII);
}

TEST(BoundsTest, RecMIIMatchesNaiveSearch) {
  // Random loops: dependences forward (of distance 0 or 1) and back; RecMII
  // is the first II without a positive cycle.
  for (int trial = 0; trial < 300; ++trial) {
    test::RandomShape shape(ProblemKind::CyclicProblem, 1 + trial % 12);
    // Every third trial draws from a much wider latency range, which lets RecMII grow far beyond
    // what small latencies produce.
    unsigned maxLatency = trial % 3 == 0 ? 999 : 5;
    shape.types.assign(6, {{0, maxLatency}});
    shape.inputDistance = {0, 1};
    shape.backEdges = {0, 2 * shape.size};
    // Back edges have distance 1 or more, so no cycle has distance 0. Some II therefore always
    // removes every positive cycle, and the search below ends.
    shape.backDistance = {1, 4};
    auto problem = test::makeRandomInstance(shape, trial);
    // The search starts at the floor of 1, which is also the answer for instances without a
    // recurrence.
    uint64_t expected = 1;
    while (test::hasPositiveCycle(*problem, expected))
      ++expected;
    EXPECT_EQ(getRecMII(*problem), std::optional<unsigned>(expected))
        << "trial " << trial;
  }
}

TEST(BoundsTest, RecMIIOfLargeLoop) {
  // A long loop body with many small recurrences and one that spans it:
  // the spanning one (n * 1 over distance 1... here 2) decides. Checked
  // against the naive search at RecMII and just below.
  const unsigned n = 3000;
  std::vector<uint64_t> latencies(n, 1);
  std::vector<Edge> edges;
  for (unsigned i = 0; i + 1 < n; ++i)
    edges.push_back({i, i + 1});
  // Each of these edges closes a cycle over the 11 operations i - 10 to i, which needs II 11.
  // Neighbours start 7 apart and so share 4 operations, which ties the recurrences together.
  for (unsigned i = 10; i < n; i += 7)
    edges.push_back({i, i - 10, 1});
  // The spanning cycle has latency 3000 over distance 2 and needs II 1500, well above the 11 of
  // the small ones.
  edges.push_back({n - 1, 0, 2});
  auto problem = makeProblem(ProblemKind::CyclicProblem, latencies, edges);
  std::optional<unsigned> recMII = getRecMII(*problem);
  EXPECT_EQ(recMII, std::optional<unsigned>((n + 1) / 2));
  ASSERT_TRUE(recMII);
  // Raising the II never makes a cycle positive, so two probes are enough and the search from 1 is
  // avoided: the spanning cycle weighs 3000 - 3000 = 0 at II 1500 and 3000 - 2998 = 2 at 1499.
  EXPECT_FALSE(test::hasPositiveCycle(*problem, *recMII));
  EXPECT_TRUE(test::hasPositiveCycle(*problem, *recMII - 1));
}

//===----------------------------------------------------------------------===//
// Schedule latency and the bounds of each model
//===----------------------------------------------------------------------===//

TEST(BoundsTest, ScheduleLatency) {
  auto problem = makeProblem(ProblemKind::Basic, {2, 5, 1}, {{0, 1}});
  EXPECT_EQ(getScheduleLatency(*problem), std::nullopt) << "no solution";
  problem->operations[0].startTime = 0;
  problem->operations[1].startTime = 2;
  EXPECT_EQ(getScheduleLatency(*problem), std::nullopt) << "@op2 has no t";
  problem->operations[2].startTime = 4;
  // max(0 + 2, 2 + 5, 4 + 1)
  EXPECT_EQ(getScheduleLatency(*problem), 7u);
  // The start time itself still fits, but adding the latency of 1 gives 2^32.
  problem->operations[2].startTime = (unsigned)kMax;
  EXPECT_EQ(getScheduleLatency(*problem), std::nullopt) << "past 2^32 - 1";
  // An empty problem has no operation lacking a start time, so its latency is 0 rather than
  // absent.
  EXPECT_EQ(getScheduleLatency(Problem()), 0u);
}

TEST(BoundsTest, BoundsOfEachModel) {
  // a (latency 2) -> b (latency 3), and b -> a at distance 1 in the cyclic
  // models: critical path 5, RecMII 5. Resource @r (limit 1) is used twice
  // by a and once by b: ResMII 3.
  auto build = [](ProblemKind kind) {
    auto problem = std::make_unique<Problem>();
    problem->kind = kind;
    unsigned r = problem->addResource("r", 1);
    unsigned t2 = problem->addOperatorType("t2", 2);
    unsigned t3 = problem->addOperatorType("t3", 3);
    // Naming @r twice charges two units; with the one of b that makes 3 units over limit 1.
    problem->addOperation("a", t2, {r, r});
    problem->addOperation("b", t3, {r});
    problem->addDependence(0, 1);
    // Acyclic models ignore distances, so there this edge would close a cycle and leave no
    // critical path to report.
    if (isCyclic(kind))
      problem->addDependence(1, 0, 1);
    problem->finalize();
    return problem;
  };
  struct Case {
    ProblemKind kind;
    // An absent bound differs from a bound of 1: the cyclic models report ResMII 1 although
    // resources do not bind, while Basic reports none.
    Bounds expected;
  };
  const Case cases[] = {
      {ProblemKind::Basic, {5, std::nullopt, std::nullopt, std::nullopt}},
      {ProblemKind::ChainingProblem,
       {5, std::nullopt, std::nullopt, std::nullopt}},
      // Resources bind, but there is no II.
      {ProblemKind::SharedOperatorsProblem, {5, 3, std::nullopt, std::nullopt}},
      // Resources do not bind: ResMII 1; RecMII 2 + 3 over 1.
      {ProblemKind::CyclicProblem, {5, 1, 5, 5}},
      {ProblemKind::ChainingCyclicProblem, {5, 1, 5, 5}},
      {ProblemKind::ModuloProblem, {5, 3, 5, 5}},
  };
  for (const Case &c : cases) {
    auto problem = build(c.kind);
    Bounds bounds = computeBounds(*problem);
    std::string name = getProblemKindName(c.kind).str();
    EXPECT_EQ(bounds.criticalPath, c.expected.criticalPath) << name;
    EXPECT_EQ(bounds.resMII, c.expected.resMII) << name;
    EXPECT_EQ(bounds.recMII, c.expected.recMII) << name;
    EXPECT_EQ(bounds.mii, c.expected.mii) << name;
  }

  // The MII is the larger of the two: ResMII 3 once the recurrence is slack.
  auto problem = build(ProblemKind::ModuloProblem);
  // Index 1 is the back edge b -> a, the second dependence added by `build`. Only its distance
  // changes, so ResMII stays 3.
  problem->dependences[1].distance = 4; // RecMII ceil(5/4) = 2
  problem->finalize();
  Bounds bounds = computeBounds(*problem);
  EXPECT_EQ(bounds.recMII, 2u);
  EXPECT_EQ(bounds.mii, 3u);
}
} // namespace
