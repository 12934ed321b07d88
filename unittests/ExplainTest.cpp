//===- ExplainTest.cpp - What binds the II and the latency ----------------===//

#include "ssp/Scheduling/Explain.h"

#include "ssp/Scheduling/Models.h"

#include "TestProblems.h"

#include "gtest/gtest.h"

#include <functional>

using namespace orvane::ssp::sched;

namespace {
using IIBound = Explanation::IIBound;

// Operations refer to each other by position in a case's list, and the name ends up as "@name" in
// the expected sentences, so it should be unique within a case. A resource index listed twice
// means two units of that resource.
struct Op {
  const char *name;
  unsigned latency;
  /// Indices of the resources used, one per unit.
  std::vector<unsigned> resources = {};
};

// Names an edge of the case by its two operation indices and says why it was assumed. The test
// turns the pair into a dependence index later, so each pair must match exactly one edge of the
// case.
struct Assumed {
  unsigned source, target;
  const char *reason;
};

// One row of a table, filled by position: an instance, a schedule for it, what the scheduler
// reported, and the explanation expected from these. The order of the fields therefore matters to
// every row below.
struct Case {
  const char *why;
  ProblemKind kind;
  /// Resource r is "r<r>" with limit limits[r].
  std::vector<unsigned> limits;
  // The position in this list is the operation's index, which `edges`, `starts` and `assumed` use.
  std::vector<Op> ops;
  // Source, target and distance in iterations; a row leaves the distance out for a dependence
  // within one iteration.
  std::vector<test::Edge> edges;
  /// Empty: no solution.
  std::vector<unsigned> starts;
  // Unset for an acyclic problem and for a case without a solution; the II sentence then is empty
  // or speaks of the MII instead.
  std::optional<unsigned> ii;
  // Decides how strongly the II sentence may speak: a proof of optimality, or a proven bound equal
  // to the II, excludes smaller IIs. The last value that rows fill in is the register limit the
  // schedule was made under.
  RecordedOutcome outcome;
  std::vector<Assumed> assumed;
  IIBound bound;
  // Compared word for word with describeII, so a change of wording there has to be made here too.
  // Empty for the acyclic case.
  std::string iiSentence;
  std::string latencySentence;
};

// Turns a row into a Problem that already carries its schedule, without running a scheduler.
// Resources are added first because operations refer to them by index, and the start times are
// filled in once the instance is finalized. The schedule is not checked here; the tests do that
// with verifySolution.
std::unique_ptr<Problem> build(const Case &c) {
  auto problem = test::makeEmptyProblem(c.kind);
  for (auto [r, limit] : llvm::enumerate(c.limits))
    problem->addResource("r" + std::to_string(r), limit);
  for (const Op &op : c.ops) {
    // Each operation gets an operator type of its own, so its latency can be chosen freely without
    // affecting the others.
    unsigned type = problem->addOperatorType(op.name, op.latency);
    problem->addOperation(op.name, type, op.resources);
  }
  // The last argument is true just for edges that cross an iteration, that is, with a distance
  // other than 0.
  for (test::Edge edge : c.edges)
    problem->addDependence(edge.source, edge.target, edge.distance,
                           edge.distance != 0);
  problem->finalize();
  // With no starts in the row this loop does nothing, and the operations stay unscheduled.
  for (auto [v, start] : llvm::enumerate(c.starts))
    problem->operations[v].startTime = start;
  problem->initiationInterval = c.ii;
  return problem;
}

// Each row goes through build, computeBounds and explainSchedule, and both sentences are compared
// in full. The kind of bound is compared as well, so a wrong classification shows up apart from a
// change of wording.
TEST(ExplainTest, BindingConstraints) {
  // @a and @b on one unit each, @c on both, and a recurrence through @a and
  // @b: MII 2 from either.
  const std::vector<Op> sharedUnitOps = {
      {"a", 1, {0}}, {"b", 1, {1}}, {"c", 1, {0, 1}}};
  // II 2 is still impossible. There the recurrence forces @b to start exactly one step after @a,
  // so the two fill different slots, and @c needs both units free in the same slot. At II 3 the
  // starts 0, 1, 2 give each operation its own slot.
  const std::vector<test::Edge> sharedUnitEdges = {{0, 1}, {1, 0, 1}, {1, 2}};
  // @wait's value is used at the end of a chain of three: it lives 3 steps.
  const std::vector<Op> waitChainOps = {
      {"wait", 1}, {"c0", 1}, {"c1", 1}, {"c2", 1}, {"use", 1}};
  // @wait is done at step 1 and @use reads it at step 4. At II 2 two copies of the value overlap
  // (3 / 2 rounded up), at II 3 just one, so a limit of one register first fits at II 3 although
  // the MII is 1.
  const std::vector<test::Edge> waitChainEdges = {
      {0, 1}, {1, 2}, {2, 3}, {0, 4}, {3, 4}};
  // Resource bounds round up: 5 uses of 2 units need 3 steps. When 3 and 4 uses of 2 units both
  // need 2 steps, the resource with more uses is named, and when a recurrence ties with a
  // resource, the recurrence is. II 1 is reported as the smallest II even when a resource is full.
  // A bound of 3 proves II 3 minimal but says nothing about II 4. A long list of holders is cut to
  // three names and a count.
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
       "latency 4: @m4 at 2 (waits from 0 for @r0, taken by @m0, @m1, @m2 "
       "and 1 more) -> @sum at 3, done at 4"},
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
       "latency 2: @c at 1 (waits from 0 for @r0, taken by @a, @b), done at 2"},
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
       "latency 7: @ld at 0 -> @add at 2 -> @st at 6, done at 7"},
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
       "latency 3: @a at 0, done at 3"},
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
       "latency 2: @a at 0 -> @b at 1, done at 2"},
      {"II 3 above MII 2, nothing proven",
       ProblemKind::ModuloProblem,
       {1, 1},
       sharedUnitOps,
       sharedUnitEdges,
       {0, 1, 2},
       3,
       {},
       {},
       IIBound::AboveMII,
       "II 3: above MII 2; no smaller II was proven impossible",
       "latency 3: @a at 0 -> @b at 1 -> @c at 2, done at 3"},
      {"II 3 above MII 2, with a proven bound of 3",
       ProblemKind::ModuloProblem,
       {1, 1},
       sharedUnitOps,
       sharedUnitEdges,
       {0, 1, 2},
       3,
       {false, 3},
       {},
       IIBound::AboveMII,
       "II 3: above MII 2, and an exact scheduler proved no smaller II exists",
       "latency 3: @a at 0 -> @b at 1 -> @c at 2, done at 3"},
      {"II 4 above MII 2, a bound of 3 proves nothing about it",
       ProblemKind::ModuloProblem,
       {1, 1},
       sharedUnitOps,
       sharedUnitEdges,
       {0, 1, 2},
       4,
       {false, 3},
       {},
       IIBound::AboveMII,
       "II 4: above MII 2; no smaller II was proven impossible",
       "latency 3: @a at 0 -> @b at 1 -> @c at 2, done at 3"},
      {"optimal II above MII",
       ProblemKind::ModuloProblem,
       {1, 1},
       sharedUnitOps,
       sharedUnitEdges,
       {0, 1, 2},
       3,
       {true, std::nullopt},
       {},
       IIBound::AboveMII,
       "II 3: above MII 2, and an exact scheduler proved no smaller II exists",
       "latency 3: @a at 0 -> @b at 1 -> @c at 2, done at 3"},
      {"max-registers=1 rules out II 1 and 2: @wait's value lives 3 steps",
       ProblemKind::CyclicProblem,
       {},
       waitChainOps,
       waitChainEdges,
       {0, 1, 2, 3, 4},
       3,
       {std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, 1u},
       {},
       IIBound::AboveMII,
       "II 3: above MII 1 because of max-registers=1: every schedule at II 1 "
       "to 2 needs more registers (2 at II 2)",
       "latency 5: @wait at 0 -> @c0 at 1 -> @c1 at 2 -> @c2 at 3 -> @use at "
       "4, done at 5"},
      {"the same, proven by an exact scheduler under the limit",
       ProblemKind::CyclicProblem,
       {},
       waitChainOps,
       waitChainEdges,
       {0, 1, 2, 3, 4},
       3,
       {true, 3, false, std::nullopt, std::nullopt, 1u},
       {},
       IIBound::AboveMII,
       "II 3: above MII 1 because of max-registers=1: every schedule at II 1 "
       "to 2 needs more registers (2 at II 2); an exact scheduler proved no "
       "smaller II under max-registers=1",
       "latency 5: @wait at 0 -> @c0 at 1 -> @c1 at 2 -> @c2 at 3 -> @use at "
       "4, done at 5"},
      {"a register limit that rules nothing out is not named as the cause",
       ProblemKind::CyclicProblem,
       {},
       {{"a", 1}, {"b", 1}},
       {{0, 1}},
       {0, 1},
       2,
       {std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, 0u},
       {},
       IIBound::AboveMII,
       "II 2: above MII 1 under max-registers=0; no smaller II was proven "
       "impossible under max-registers=0",
       "latency 2: @a at 0 -> @b at 1, done at 2"},
      {"acyclic: the latency only, along the longer branch",
       ProblemKind::Basic,
       {},
       {{"s", 1}, {"short", 1}, {"long", 5}, {"t", 1}},
       {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
       {0, 1, 1, 6},
       std::nullopt,
       {},
       {},
       IIBound::None,
       "",
       "latency 7: @s at 0 -> @long at 1 -> @t at 6, done at 7"},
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
       "critical path 2: @x at 0 -> @y at 1, done at 2"},
      {"II 1 with nothing that binds",
       ProblemKind::ModuloProblem,
       {2},
       {{"a", 2, {0}}, {"b", 1}},
       {{0, 1}},
       {0, 2},
       1,
       {},
       {},
       IIBound::Smallest,
       "II 1: the smallest II; nothing binds",
       "latency 3: @a at 0 -> @b at 2, done at 3"},
      {"II 1 with a resource that is full in every slot",
       ProblemKind::ModuloProblem,
       {2},
       {{"a", 2, {0}}, {"b", 1, {0}}},
       {{0, 1}},
       {0, 2},
       1,
       {},
       {},
       IIBound::Smallest,
       "II 1: the smallest II; nothing binds (@r0 is full: 2 uses of 2 units)",
       "latency 3: @a at 0 -> @b at 2, done at 3"},
  };
  for (const Case &c : cases) {
    // Adds the row's description to each failure below, since all rows share the same assertions.
    SCOPED_TRACE(c.why);
    auto problem = build(c);
    // The row without a solution has nothing to verify but still goes through the rest: its II
    // sentence gives the MII and its latency sentence the critical path.
    if (!c.starts.empty()) {
      std::optional<Violation> violation = verifySolution(*problem);
      // The message is read just when the assertion fails, so the empty optional is not
      // dereferenced on success. A failure here ends the whole test, not only this row.
      ASSERT_FALSE(violation) << violation->message;
    }
    std::vector<AssumedDependence> assumed;
    // Looks the dependences up by their end points, so the table does not rely on the indices they
    // have in the problem.
    for (const Assumed &a : c.assumed)
      for (unsigned e = 0; e < problem->dependences.size(); ++e)
        if (problem->dependences[e].source == a.source &&
            problem->dependences[e].target == a.target)
          assumed.push_back({e, a.reason});
    // The list is handed over in order of dependence index, whatever order the row wrote it in.
    llvm::sort(assumed, [](const auto &x, const auto &y) {
      return x.dependence < y.dependence;
    });
    // A pair that matches no dependence, or several parallel ones, changes the count; without this
    // check a typing error in the table would look like a fault in the explanation.
    ASSERT_EQ(assumed.size(), c.assumed.size());

    Explanation why =
        explainSchedule(*problem, computeBounds(*problem), c.outcome, assumed);
    EXPECT_EQ(why.iiBound, c.bound);
    EXPECT_EQ(describeII(*problem, why, assumed), c.iiSentence);
    EXPECT_EQ(describeLatency(*problem, why), c.latencySentence);
    // Checks the links against the problem itself, so a chain that reads well but does not fit the
    // schedule still fails.
    std::optional<std::string> broken = checkLatencyChain(*problem, why);
    EXPECT_FALSE(broken) << *broken;
    if (why.iiBound == IIBound::RecMII) {
      // The cycle is walked in order and its ratio is the II.
      ASSERT_EQ(why.cycle.size(), why.cycleEdges.size());
      // Edge i must end at the operation after position i; the modulo lets the last edge close the
      // cycle at the first operation.
      for (size_t i = 0; i < why.cycleEdges.size(); ++i)
        EXPECT_EQ(problem->dependences[why.cycleEdges[i]].target,
                  why.cycle[(i + 1) % why.cycle.size()]);
      // Latency over distance, rounded up in integers: latency 5 over distance 2 gives (5 + 2 - 1)
      // / 2 = 3. The rows bound by a recurrence are all scheduled at their MII, so the result must
      // equal the II exactly.
      EXPECT_EQ((why.cycleLatency + why.cycleDistance - 1) / why.cycleDistance,
                *why.ii);
    }
  }
}

using Kind = LatencyLink::Kind;

// A schedule with the chain of links expected to account for its latency. From `instance` the test
// reads just what build needs and the outcome; its own bound and sentences are not compared.
struct ChainCase {
  const char *why;
  Case instance;
  // In order of time, ending with the run of the last operation itself.
  std::vector<Kind> kinds;
  /// The first link's first step: 0, or before it in an earlier iteration.
  int64_t begin;
  std::string sentence;
};

/// @ld -> @add -> @st, with @st0 and @ld taking the one memory port in the
/// slots @st could have had.
Case memoryPortCase() {
  // With II 3, @add is done at 2, but step 2 falls in slot 2, held by @st0, and step 3 in slot 0,
  // held by @ld. Step 4 falls in slot 1, which is free, so @st starts there and ends at 5. The
  // fault test below relies on these indices: @add is 1 and @st0 is 3.
  return {"",
          ProblemKind::ModuloProblem,
          {1},
          {{"ld", 1, {0}}, {"add", 1}, {"st", 1, {0}}, {"st0", 1, {0}}},
          {{0, 1}, {1, 2}},
          {0, 1, 4, 2},
          3,
          {},
          {},
          IIBound::ResMII,
          "",
          ""};
}

// The links must join up from the first step to the end of the schedule, with each step charged to
// a dependence, a full resource, a register limit, the scheduler's choice or the last operation's
// run.
TEST(ExplainTest, LatencyChainCoversEveryStep) {
  RecordedOutcome underLimit;
  // With this limit recorded, the gap before @b is charged to the registers; without one, the same
  // gap counts as the scheduler's choice.
  underLimit.maxRegisters = 2;
  // Waiting for a resource gives one link per step, as each step can have other holders, while a
  // gap left by the scheduler is a single link. In the row that begins at -1, @a of the iteration
  // before starts at 0 - 1 = -1 and its 3 steps end at 2, just where @b starts.
  const ChainCase cases[] = {
      {"@st waits two steps for the port, held by @st0, then by @ld",
       memoryPortCase(),
       {Kind::Dependence, Kind::Dependence, Kind::Resource, Kind::Resource,
        Kind::Runs},
       0,
       "latency 5: @ld at 0 -> @add at 1 -> @st at 4 (waits from 2 for @r0, "
       "taken by @st0, @ld), done at 5"},
      {"a dependence across an iteration reaches before step 0",
       {"",
        ProblemKind::CyclicProblem,
        {},
        {{"a", 3}, {"b", 2}},
        {{0, 1, 1}},
        {0, 2},
        1,
        {},
        {},
        IIBound::Smallest,
        "",
        ""},
       {Kind::Dependence, Kind::Runs},
       -1,
       "latency 4: @a at -1 -> (distance 1) @b at 2, done at 4"},
      {"the scheduler left room before @b",
       {"",
        ProblemKind::Basic,
        {},
        {{"a", 1}, {"b", 1}},
        {{0, 1}},
        {0, 3},
        std::nullopt,
        {},
        {},
        IIBound::None,
        "",
        ""},
       {Kind::Dependence, Kind::Start, Kind::Runs},
       0,
       "latency 4: @a at 0 -> @b at 3 (free from 1, the scheduler's choice), "
       "done at 4"},
      {"the same under a register limit",
       {"",
        ProblemKind::CyclicProblem,
        {},
        {{"a", 1}, {"b", 1}},
        {{0, 1}},
        {0, 3},
        4,
        underLimit,
        {},
        IIBound::None,
        "",
        ""},
       {Kind::Dependence, Kind::Registers, Kind::Runs},
       0,
       "latency 4: @a at 0 -> @b at 3 (held from 1 by max-registers=2), done "
       "at 4"},
      {"the last operation takes no step: its run is empty",
       {"",
        ProblemKind::Basic,
        {},
        {{"a", 1}, {"b", 0}},
        {{0, 1}},
        {0, 1},
        std::nullopt,
        {},
        {},
        IIBound::None,
        "",
        ""},
       {Kind::Dependence, Kind::Runs},
       0,
       "latency 1: @a at 0 -> @b at 1, done at 1"},
      {"an operation without predecessors that starts late",
       {"",
        ProblemKind::Basic,
        {},
        {{"a", 1}},
        {},
        {2},
        std::nullopt,
        {},
        {},
        IIBound::None,
        "",
        ""},
       {Kind::Start, Kind::Runs},
       0,
       "latency 3: @a at 2 (free from 0, the scheduler's choice), done at 3"},
  };
  for (const ChainCase &c : cases) {
    SCOPED_TRACE(c.why);
    auto problem = build(c.instance);
    std::optional<Violation> violation = verifySolution(*problem);
    ASSERT_FALSE(violation) << violation->message;
    Explanation why = explainSchedule(*problem, computeBounds(*problem),
                                      c.instance.outcome, {});
    std::vector<Kind> kinds;
    for (const LatencyLink &link : why.links)
      kinds.push_back(link.kind);
    EXPECT_EQ(kinds, c.kinds);
    // Stops here when there are no links, as front() and back() below would be undefined on an
    // empty list.
    ASSERT_FALSE(why.links.empty());
    EXPECT_EQ(why.links.front().begin, c.begin);
    // The chain has to end exactly where the schedule does, so no step at the end is left out.
    EXPECT_EQ(uint64_t(why.links.back().end), *getScheduleLatency(*problem));
    std::optional<std::string> broken = checkLatencyChain(*problem, why);
    EXPECT_FALSE(broken) << *broken;
    EXPECT_EQ(describeLatency(*problem, why), c.sentence);
  }
}

// Tests the checker itself: the other tests only show that it accepts good chains, and one that
// accepted everything would pass them too.
TEST(ExplainTest, LatencyChainCheckFindsBrokenLinks) {
  // Each fault is made on the memory port case after it was explained.
  struct Fault {
    const char *why;
    // Gets both the problem and the explanation, since a chain can be broken by moving an
    // operation under it or by changing its links.
    std::function<void(Problem &, Explanation &)> make;
    const char *message;
  };
  // The links start out as two dependences over steps 0 and 1, two waits for the port over steps 2
  // and 3, and the run of @st. Moving @st0 to step 1 empties slot 2, which the first wait claims
  // is full. Moving @add to step 2 leaves a step between the end of @ld at 1 and its start.
  const Fault faults[] = {
      {"a holder moved away: the port is free at slot 2",
       [](Problem &p, Explanation &) { p.operations[3].startTime = 1; },
       "the resource is not full at that slot"},
      {"@add moved later: the dependence into it is not tight",
       [](Problem &p, Explanation &) { p.operations[1].startTime = 2; },
       "the dependence is not tight"},
      {"a link dropped",
       [](Problem &, Explanation &why) {
         // Removes the wait at step 2, so the chain jumps from 2 to 3. The path stays as it is,
         // because a wait does not lead to another operation.
         why.links.erase(why.links.begin() + 2);
       },
       "a gap before the next link"},
      {"the chain does not reach step 0",
       [](Problem &, Explanation &why) {
         // The first operation leaves the path together with its link, so the rest still fits
         // together and the late beginning at step 1 is the fault left to find.
         why.links.erase(why.links.begin());
         why.path.erase(why.path.begin());
       },
       "the chain begins after step 0"},
      {"a start link where a dependence still holds the operation",
       [](Problem &, Explanation &why) {
         // Claims that the operation was free from step 0, although its predecessor finishes later
         // than that. The link is changed before the erase below, which shifts the indices;
         // starting it at 0 keeps the chain from failing for its late beginning instead.
         why.links[1].kind = Kind::Start;
         why.links[1].begin = 0;
         why.links.erase(why.links.begin());
         why.path.erase(why.path.begin());
       },
       "a dependence is not met from its first step"},
  };
  for (const Fault &fault : faults) {
    SCOPED_TRACE(fault.why);
    // Built anew for each fault, because the fault changes the problem or its explanation in
    // place.
    auto problem = build(memoryPortCase());
    Explanation why =
        explainSchedule(*problem, computeBounds(*problem), {}, {});
    // The chain must pass before the fault is made; otherwise the message found afterwards could
    // have another cause.
    ASSERT_FALSE(checkLatencyChain(*problem, why));
    fault.make(*problem, why);
    std::optional<std::string> broken = checkLatencyChain(*problem, why);
    ASSERT_TRUE(broken);
    // Looks for the message as a part of the text, so the checker may add details around it, but
    // the right fault has to be reported, not just any.
    EXPECT_NE(broken->find(fault.message), std::string::npos) << *broken;
  }
}

} // namespace
