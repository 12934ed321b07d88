//===- ExplainTest.cpp - What binds the II and the latency ----------------===//

#include "ssp/Scheduling/Explain.h"

#include "ssp/Scheduling/Models.h"

#include "SchedulingTestSupport.h"

#include "gtest/gtest.h"

using namespace orvane::ssp::sched;

namespace {
using IIBound = Explanation::IIBound;

// Runs a table of small problems through explainSchedule and compares the bound it names and the
// sentences built from it. Nothing is scheduled here: start times and II come from the table, and
// build copies them into a Problem. The test first verifies a given solution, then turns the
// assumed dependences into edge indices, computes the bounds and asks for the explanation.
// Operations, resources and edges refer to each other by position in their lists, so reordering a
// list changes what a row means.
struct Op {
  const char *name;
  unsigned latency;
  /// Indices of the resources used, one per unit.
  std::vector<unsigned> resources = {};
};

// Names a dependence by its two end points; the test looks up its index. The reason appears in the
// expected sentence after "because", so it has to read as a clause.
struct Assumed {
  unsigned source, target;
  const char *reason;
};

struct Case {
  // Labels the row in failure output.
  const char *why;
  ProblemKind kind;
  /// Resource r is "r<r>" with limit limits[r].
  std::vector<unsigned> limits;
  std::vector<Op> ops;
  std::vector<test::Edge> edges;
  /// Empty: no solution.
  std::vector<unsigned> starts;
  // Empty for an acyclic problem and for a row without a solution; in the latter case the sentence
  // speaks of MII instead of II.
  std::optional<unsigned> ii;
  // What the scheduler proved. The rows set the first field for an optimal result and the second
  // for a proven lower bound on II; empty braces mean that nothing was proven.
  RecordedOutcome outcome;
  std::vector<Assumed> assumed;
  IIBound bound;
  // Empty exactly in the rows whose bound is None.
  std::string iiSentence;
  std::string latencySentence;
};

// The structure is completed and finalized before the solution is written into it.
std::unique_ptr<Problem> build(const Case &c) {
  auto problem = test::makeEmptyProblem(c.kind);
  for (auto [r, limit] : llvm::enumerate(c.limits))
    problem->addResource("r" + std::to_string(r), limit);
  for (const Op &op : c.ops) {
    // Each operation gets an operator type of its own under the same name, so latencies can differ
    // freely between operations.
    unsigned type = problem->addOperatorType(op.name, op.latency);
    problem->addOperation(op.name, type, op.resources);
  }
  for (test::Edge edge : c.edges)
    problem->addDependence(edge.source, edge.target, edge.distance,
                           edge.distance != 0);
  problem->finalize();
  // With no starts the loop does nothing and the start times stay as addOperation left them.
  for (auto [v, start] : llvm::enumerate(c.starts))
    problem->operations[v].startTime = start;
  problem->initiationInterval = c.ii;
  return problem;
}

// In the first row, 5 uses of 2 units need 3 steps, since 5 / 2 is rounded up. @m4 has no
// predecessor but starts at step 2, so the latency path begins there: 1 for @m4 and 1 for @sum
// reach step 4.
TEST(ExplainTest, BindingConstraints) {
  // The rows with II above MII share one problem. @a and @b form a recurrence of latency 2 over
  // distance 1, and each resource has 2 uses of 1 unit, so MII is 2. At II 2, @b must start
  // exactly one step after @a, so each slot has one of the two units taken and @c, which needs
  // both at once, fits nowhere. A third slot makes room. A proven bound of 3 therefore settles II
  // 3, but says nothing about whether II 4 could be lowered.
  const Case cases[] = {
      {"five users of two units: ResMII 3; @m4 waits for a unit",
       ProblemKind::ModuloProblem,
       {2},
       {{"m0", 1, {0}},
        {"m1", 1, {0}},
        {"m2", 1, {0}},
        {"m3", 1, {0}},
        {"m4", 1, {0}},
        {"sum", 1}},
       {{4, 5}},
       {0, 0, 1, 1, 2, 3},
       3,
       {},
       {},
       IIBound::ResMII,
       "II 3: resource @r0, 5 uses of 2 units",
       "latency 4: @m4 -> @sum (2 from step 2)"},
      {"two resources need two steps: the busier one is named",
       ProblemKind::ModuloProblem,
       {2, 2},
       {{"a", 1, {0}},
        {"b", 1, {0}},
        {"c", 1, {0}},
        {"d", 1, {1}},
        {"e", 1, {1}},
        {"f", 1, {1}},
        {"g", 1, {1}}},
       {},
       {0, 0, 1, 0, 0, 1, 1},
       2,
       {},
       {},
       IIBound::ResMII,
       "II 2: resource @r1, 4 uses of 2 units",
       "latency 2: @c (1 from step 1)"},
      {"a recurrence of latency 2 + 4 + 1 over one iteration, through an "
       "assumed dependence",
       ProblemKind::CyclicProblem,
       {},
       {{"ld", 2}, {"add", 4}, {"st", 1}},
       {{0, 1}, {1, 2}, {2, 0, 1}},
       {0, 2, 6},
       7,
       {},
       {{2, 0, "the arrays may alias"}},
       IIBound::RecMII,
       "II 7: recurrence @st -> @ld -> @add -> @st (latency 7, distance 1), "
       "through a dependence assumed because the arrays may alias",
       "latency 7: @ld -> @add -> @st"},
      {"two assumed dependences on the recurrence",
       ProblemKind::CyclicProblem,
       {},
       {{"a", 3}, {"b", 2}},
       {{0, 1, 1}, {1, 0, 1}},
       {0, 0},
       3,
       {},
       {{0, 1, "the distance is unknown"}, {1, 0, "the arrays may alias"}},
       IIBound::RecMII,
       "II 3: recurrence @a -> @b -> @a (latency 5, distance 2), through "
       "assumed dependences: @a -> @b because the distance is unknown; @b -> "
       "@a because the arrays may alias",
       "latency 3: @a"},
      {"ResMII and RecMII both 2: the recurrence is named",
       ProblemKind::ModuloProblem,
       {1},
       {{"a", 1, {0}}, {"b", 1, {0}}},
       {{0, 1}, {1, 0, 1}},
       {0, 1},
       2,
       {},
       {},
       IIBound::RecMII,
       "II 2: recurrence @b -> @a -> @b (latency 2, distance 1)",
       "latency 2: @a -> @b"},
      {"II 3 above MII 2, nothing proven",
       ProblemKind::ModuloProblem,
       {1, 1},
       {{"a", 1, {0}}, {"b", 1, {1}}, {"c", 1, {0, 1}}},
       {{0, 1}, {1, 0, 1}, {1, 2}},
       {0, 1, 2},
       3,
       {},
       {},
       IIBound::AboveMII,
       "II 3: above MII 2; no smaller II was proven impossible",
       "latency 3: @a -> @b -> @c"},
      {"II 3 above MII 2, with a proven bound of 3",
       ProblemKind::ModuloProblem,
       {1, 1},
       {{"a", 1, {0}}, {"b", 1, {1}}, {"c", 1, {0, 1}}},
       {{0, 1}, {1, 0, 1}, {1, 2}},
       {0, 1, 2},
       3,
       {false, 3},
       {},
       IIBound::AboveMII,
       "II 3: above MII 2, and an exact scheduler proved no smaller II exists",
       "latency 3: @a -> @b -> @c"},
      {"II 4 above MII 2, a bound of 3 proves nothing about it",
       ProblemKind::ModuloProblem,
       {1, 1},
       {{"a", 1, {0}}, {"b", 1, {1}}, {"c", 1, {0, 1}}},
       {{0, 1}, {1, 0, 1}, {1, 2}},
       {0, 1, 2},
       4,
       {false, 3},
       {},
       IIBound::AboveMII,
       "II 4: above MII 2; no smaller II was proven impossible",
       "latency 3: @a -> @b -> @c"},
      {"optimal II above MII",
       ProblemKind::ModuloProblem,
       {1, 1},
       {{"a", 1, {0}}, {"b", 1, {1}}, {"c", 1, {0, 1}}},
       {{0, 1}, {1, 0, 1}, {1, 2}},
       {0, 1, 2},
       3,
       {true, std::nullopt},
       {},
       IIBound::AboveMII,
       "II 3: above MII 2, and an exact scheduler proved no smaller II exists",
       "latency 3: @a -> @b -> @c"},
      {"acyclic: the latency only, along the longer branch",
       ProblemKind::Problem,
       {},
       {{"s", 1}, {"short", 1}, {"long", 5}, {"t", 1}},
       {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
       {0, 1, 1, 6},
       std::nullopt,
       {},
       {},
       IIBound::None,
       "",
       "latency 7: @s -> @long -> @t"},
      {"no solution: what sets MII, and the critical path",
       ProblemKind::ModuloProblem,
       {2},
       {{"x", 1, {0}}, {"y", 1, {0}}, {"z", 1, {0}}},
       {{0, 1}},
       {},
       std::nullopt,
       {},
       {},
       IIBound::ResMII,
       "MII 2: resource @r0, 3 uses of 2 units",
       "critical path 2: @x -> @y"},
      {"II 1 with nothing that binds: no reason to give",
       ProblemKind::CyclicProblem,
       {},
       {{"a", 2}, {"b", 1}},
       {{0, 1}},
       {0, 2},
       1,
       {},
       {},
       IIBound::None,
       "",
       "latency 3: @a -> @b"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    auto problem = build(c);
    if (!c.starts.empty()) {
      // Catches a mistake in the row itself, which would otherwise look like a wrong explanation.
      std::optional<Violation> violation = verifySolution(*problem);
      ASSERT_FALSE(violation) << violation->message;
    }
    std::vector<AssumedDependence> assumed;
    for (const Assumed &a : c.assumed)
      for (unsigned e = 0; e < problem->dependences.size(); ++e)
        if (problem->dependences[e].source == a.source &&
            problem->dependences[e].target == a.target)
          assumed.push_back({e, a.reason});
    // Puts the list in ascending dependence order, whatever order the row used.
    llvm::sort(assumed, [](const auto &x, const auto &y) {
      return x.dependence < y.dependence;
    });
    // Fails if an assumed pair matches no edge. Parallel edges between the same two operations
    // would each match and make the list too long, so a row must avoid them for assumed pairs.
    ASSERT_EQ(assumed.size(), c.assumed.size());

    Explanation why =
        explainSchedule(*problem, computeBounds(*problem), c.outcome, assumed);
    EXPECT_EQ(why.iiBound, c.bound);
    EXPECT_EQ(describeII(*problem, why, assumed), c.iiSentence);
    EXPECT_EQ(describeLatency(*problem, why), c.latencySentence);
    if (why.iiBound == IIBound::RecMII) {
      // The cycle is walked in order and its ratio is the II.
      ASSERT_EQ(why.cycle.size(), why.cycleEdges.size());
      // Edge i leads from operation i of the cycle to the next one, and the modulo closes the
      // walk: with three operations, edge 2 must end at operation 0.
      for (size_t i = 0; i < why.cycleEdges.size(); ++i)
        EXPECT_EQ(problem->dependences[why.cycleEdges[i]].target,
                  why.cycle[(i + 1) % why.cycle.size()]);
      // The division rounds up, as II is a whole number of steps: latency 5 over distance 2 gives
      // (5 + 2 - 1) / 2 = 3, and latency 7 over distance 1 gives 7.
      EXPECT_EQ((why.cycleLatency + why.cycleDistance - 1) / why.cycleDistance,
                *why.ii);
    }
  }
}

} // namespace
