//===- ASAPTest.cpp - ASAP and chaining ASAP schedulers -------------------===//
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

#include <cmath>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::test;

namespace {
// Tests the ASAP schedulers, plain and chaining, against tables of small instances with known
// results and against properties that generated instances must have. A typical test builds a
// problem, sets an II if one is given, and calls the scheduler through `run`, which turns the
// outcome into a string. The schedulers write start times and II into the problem itself, so
// results are read back from there, and only after `run` has returned "". `verify` then checks the
// schedule by itself, while `expectTight` and `naiveChainingSettles` test that it is not later, or
// its II not larger, than needed.
std::vector<unsigned> startTimes(const Problem &problem) {
  std::vector<unsigned> times;
  // An operation left without a start time shows up as 4294967295, so a comparison fails with a
  // readable list where reading the empty optional would be undefined.
  for (const Operation &operation : problem.operations)
    times.push_back(operation.startTime.value_or(~0u));
  return times;
}

std::string verify(const Problem &problem,
                   std::optional<double> cycleTime = {}) {
  // The cycle time is passed on only if the caller has one; the tests of the plain scheduler leave
  // it empty. A violation is returned as its message, so that comparing with "" prints the reason
  // when a test fails.
  CheckOptions options;
  options.cycleTime = cycleTime;
  std::optional<Violation> violation = verifySolution(problem, options);
  return violation ? violation->message : "";
}

/// Runs `scheduler` and returns its error, "" on success.
template <typename Fn>
std::string run(Fn scheduler, Problem &problem,
                const SchedulerOptions &options = {}) {
  // An `llvm::Expected` that holds an error must have it taken before it is destroyed, or LLVM
  // aborts in builds with its checks on. `toString` consumes the error and gives its text.
  llvm::Expected<ScheduleOutcome> outcome = scheduler(problem, options);
  if (!outcome)
    return llvm::toString(outcome.takeError());
  return "";
}

/// The schedule is the least one: every operation that does not start at 0
/// has a dependence that holds it exactly where it is.
void expectTight(const Problem &problem, unsigned ii) {
  bool cyclic = isCyclic(*problem.kind);
  for (unsigned v = 0; v < problem.size(); ++v) {
    // Signed 64-bit values, because the bound of an edge with a distance can be negative.
    int64_t t = *problem.operations[v].startTime;
    if (t == 0)
      continue;
    bool held = false;
    for (unsigned e : problem.getInEdges(v)) {
      const Dependence &edge = problem.dependences[e];
      // The earliest start this edge allows: a source at 0 with latency 4, over distance 2 at II
      // 1, gives 0 + 4 - 2 = 2. The distance is widened before the multiplication so that the
      // product does not wrap at 32 bits. Acyclic models ignore distances, and `ii` with them.
      int64_t earliest = (int64_t)*problem.operations[edge.source].startTime +
                         problem.getLatency(edge.source) -
                         (cyclic ? (int64_t)edge.distance * ii : 0);
      // One edge that meets the start exactly is enough. An edge that asks for a later start is
      // not noticed here; that is left to `verify`.
      held |= earliest == t;
    }
    EXPECT_TRUE(held) << problem.describeOperation(v) << " could start earlier";
  }
}

/// An instance a scheduler must refuse with `message`.
struct ErrorCase {
  // Printed when the case fails, to tell the rows of a table apart.
  const char *why;
  ProblemKind kind;
  // A type is written as latency, incoming delay and outgoing delay; the tests of the plain
  // scheduler give only the latency.
  std::vector<Type> types;
  // An edge is source, target and distance, with distance 0 when it is left out.
  std::vector<Edge> edges;
  // Empty lets the scheduler choose the II.
  std::optional<unsigned> givenII;
  SchedulerOptions options;
  // Compared as a whole, so a change to the wording of a scheduler's error must be repeated here.
  const char *message;
};

SchedulerOptions withMaxII(unsigned maxII) {
  SchedulerOptions options;
  options.maxII = maxII;
  return options;
}

SchedulerOptions withCycleTime(double cycleTime) {
  SchedulerOptions options;
  options.cycleTime = cycleTime;
  return options;
}

// Runs `scheduler` on each case and compares the error. An instance that is accepted fails as
// well, since `run` then returns "" and not the message. The check is an EXPECT, so one failing
// row does not hide the rows after it.
template <typename Fn>
void expectErrors(Fn scheduler, llvm::ArrayRef<ErrorCase> cases) {
  for (const ErrorCase &c : cases) {
    auto problem = makeProblem(c.kind, c.types, c.edges);
    problem->initiationInterval = c.givenII;
    EXPECT_EQ(run(scheduler, *problem, c.options), c.message) << c.why;
  }
}

//===----------------------------------------------------------------------===//
// ASAP
//===----------------------------------------------------------------------===//

TEST(ASAPTest, StartTimes) {
  struct Case {
    const char *why;
    ProblemKind kind;
    std::vector<Type> types;
    std::vector<Edge> edges;
    std::optional<unsigned> givenII;
    std::vector<unsigned> expected;
    // The II expected on the problem afterwards; it stays empty for acyclic models, which do not
    // set one.
    std::optional<unsigned> expectedII;
  };
  // Each start is the largest of source start + latency - distance * II over the incoming edges,
  // and at least 0. In the diamond, operation 3 waits for max(1 + 5, 1 + 2) = 6. In the last case,
  // operation 2 at 0 with latency 6 holds operation 0 back to 0 + 6 - 1 * 2 = 4, which moves
  // operation 1 to 5.
  const Case cases[] = {
      {"empty graph", ProblemKind::Basic, {}, {}, {}, {}, {}},
      {"chain",
       ProblemKind::Basic,
       {{1}, {2}, {3}},
       {{0, 1}, {1, 2}},
       {},
       {0, 1, 3},
       {}},
      {"the latest predecessor decides",
       ProblemKind::Basic,
       {{1}, {5}, {2}, {1}},
       {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
       {},
       {0, 1, 1, 6},
       {}},
      {"graph order is not topological order",
       ProblemKind::Basic,
       {{1}, {2}, {3}},
       {{2, 1}, {1, 0}},
       {},
       {5, 3, 0},
       {}},
      {"acyclic models ignore distances",
       ProblemKind::Basic,
       {{4}, {1}},
       {{0, 1, 3}},
       {},
       {0, 4},
       {}},
      {"combinational operations share a step",
       ProblemKind::Basic,
       {{0}, {0}, {1}},
       {{0, 1}, {1, 2}},
       {},
       {0, 0, 0},
       {}},
      {"cyclic at RecMII: 2 + 3 over distance 1 is 5",
       ProblemKind::CyclicProblem,
       {{2}, {3}},
       {{0, 1}, {1, 0, 1}},
       {},
       {0, 2},
       5},
      {"cyclic at the instance's II",
       ProblemKind::CyclicProblem,
       {{2}, {3}},
       {{0, 1}, {1, 0, 1}},
       7,
       {0, 2},
       7},
      {"a back edge delays its target: a -> b needs t_b >= t_a + 4 - 2 * 1",
       ProblemKind::CyclicProblem,
       {{4}, {1}},
       {{0, 1, 2}},
       1,
       {0, 2},
       1},
      {"a back edge into an earlier operation moves it and its successors",
       ProblemKind::CyclicProblem,
       {{1}, {1}, {6}},
       {{0, 1}, {2, 0, 1}},
       2,
       {4, 5, 0},
       2},
  };
  for (const Case &c : cases) {
    auto problem = makeProblem(c.kind, c.types, c.edges);
    problem->initiationInterval = c.givenII;
    // An ASSERT, since the values read below mean nothing after an error. It ends the whole test,
    // so later cases do not run.
    ASSERT_EQ(run(scheduleASAP, *problem), "") << c.why;
    EXPECT_EQ(startTimes(*problem), c.expected) << c.why;
    EXPECT_EQ(problem->initiationInterval, c.expectedII) << c.why;
    EXPECT_EQ(verify(*problem), "") << c.why;
  }
}

TEST(ASAPTest, Errors) {
  // The largest 32-bit value. It brings sums of latencies past 32 bits, where a wrapped result
  // would look like a small, valid start or II.
  constexpr unsigned kMax = 0xffffffffu;
  // In the first case the latencies 2 + 3 + 1 over a total distance of 2 give RecMII 3. In the
  // last one, operation 1 starts at 4294967295, which still fits, and operation 2 one step later,
  // which does not.
  const ErrorCase cases[] = {
      {"II below RecMII",
       ProblemKind::CyclicProblem,
       {{2}, {3}, {1}},
       {{0, 1}, {1, 2}, {2, 0, 2}},
       2,
       {},
       "II 2 is below RecMII 3 (recurrence @op0 -> @op1 -> @op2 -> @op0)"},
      {"II 0",
       ProblemKind::CyclicProblem,
       {{1}},
       {},
       0,
       {},
       "II 0 is not positive"},
      {"zero-distance cycle",
       ProblemKind::CyclicProblem,
       {{1}, {1}},
       {{0, 1}, {1, 0}},
       {},
       {},
       "the dependences form a cycle of total distance 0: @op0 -> @op1 -> "
       "@op0"},
      {"cycle in an acyclic model",
       ProblemKind::Basic,
       {{1}, {1}},
       {{0, 1}, {1, 0, 1}},
       {},
       {},
       "the dependences form a cycle: @op0 -> @op1 -> @op0"},
      {"RecMII past the largest II allowed",
       ProblemKind::CyclicProblem,
       {{9}},
       {{0, 0, 1}},
       {},
       withMaxII(4),
       "RecMII 9 is more than the largest II allowed, 4"},
      {"RecMII past 2^32 - 1",
       ProblemKind::CyclicProblem,
       {{kMax}, {kMax}},
       {{0, 1}, {1, 0, 1}},
       {},
       {},
       "RecMII 8589934590 is more than the largest II, 4294967295"},
      {"start time past 2^32 - 1",
       ProblemKind::Basic,
       {{kMax}, {1}, {1}},
       {{0, 1}, {1, 2}},
       {},
       {},
       "the schedule would start @op2 at 4294967296, beyond 2^32-1"},
  };
  expectErrors(scheduleASAP, cases);
}

TEST(ASAPTest, RandomGraphsAreLeastSchedules) {
  for (int trial = 0; trial < 200; ++trial) {
    // Even trials are acyclic and odd ones cyclic, with sizes from 1 to 30.
    bool cyclic = trial % 2;
    RandomShape shape(cyclic ? ProblemKind::CyclicProblem : ProblemKind::Basic,
                      1 + trial % 30);
    // Five types with one fixed latency each, from 0 to 4. Latency 0 matters because such
    // operations share a step with their successors.
    shape.types = {{{0, 0}}, {{1, 1}}, {{2, 2}}, {{3, 3}}, {{4, 4}}};
    shape.inputDistance = {0, 1};
    shape.backEdges = {0, shape.size};
    auto problem = makeRandomInstance(shape, trial);
    std::optional<unsigned> givenII;
    // Half of the cyclic trials get an II of RecMII plus 0 to 2: trial 5 asks for RecMII + 2. The
    // rest leave the choice to the scheduler.
    if (cyclic && trial % 4 == 1)
      givenII = *getRecMII(*problem) + trial % 3;
    problem->initiationInterval = givenII;
    ASSERT_EQ(run(scheduleASAP, *problem), "") << "trial " << trial;
    EXPECT_EQ(verify(*problem), "") << "trial " << trial;
    // With no II given, the scheduler must reach RecMII itself, as nothing but the dependences
    // limits it. For the same reason the latency of an acyclic schedule must equal the critical
    // path.
    if (cyclic)
      EXPECT_EQ(problem->initiationInterval,
                givenII ? givenII : getRecMII(*problem));
    else
      EXPECT_EQ(getScheduleLatency(*problem), getCriticalPathLength(*problem));
    // Acyclic problems have no II; the 0 passed in its place is not used for them.
    expectTight(*problem, problem->initiationInterval.value_or(0));
  }
}

TEST(ASAPTest, LargeRingAtRecMII) {
  // Every edge crosses an iteration: one wave of updates, not n sweeps.
  const unsigned n = 200000;
  std::vector<Edge> edges;
  // The modulo closes the ring with an edge from the last operation to operation 0. The latencies
  // add up to n and so do the distances, which makes RecMII 1.
  for (unsigned i = 0; i < n; ++i)
    edges.push_back({i, (i + 1) % n, 1});
  // The last argument gives the type of each operation by index, here n operations of the single
  // type 0.
  auto problem = makeProblem(ProblemKind::CyclicProblem, {{1}}, edges,
                             std::vector<unsigned>(n, 0));
  ASSERT_EQ(run(scheduleASAP, *problem), "");
  EXPECT_EQ(problem->initiationInterval, 1u);
  EXPECT_EQ(verify(*problem), "");
}

//===----------------------------------------------------------------------===//
// Chaining ASAP
//===----------------------------------------------------------------------===//

struct ChainingResult {
  // The step in which each operation starts.
  std::vector<unsigned> t;
  // The start within that step, in the unit of the delays and the cycle time.
  std::vector<double> z;
};

// Copies the two parts of each start into vectors that can be compared in one go. Missing values
// become 4294967295 and -1, which no case expects, so an operation without a start fails the
// comparison.
ChainingResult chainingResult(const Problem &problem) {
  ChainingResult result;
  for (const Operation &operation : problem.operations) {
    result.t.push_back(operation.startTime.value_or(~0u));
    result.z.push_back(operation.startTimeInCycle.value_or(-1));
  }
  return result;
}

TEST(ChainingASAPTest, StartTimes) {
  struct Case {
    const char *why;
    ProblemKind kind;
    std::vector<Type> types;
    std::vector<Edge> edges;
    // The type index of each operation. Left empty, there is one operation per type, in the order
    // of `types`.
    std::vector<unsigned> typeOf;
    double cycleTime;
    std::optional<unsigned> givenII;
    std::vector<unsigned> t;
    std::vector<double> z;
    std::optional<unsigned> ii;
  };
  // Delays add up only within a step. In the case with an input from an earlier step, operation 0
  // has latency 1 and outgoing delay 4, so its result is ready in step 1 at time 4. Operation 1
  // finishes in step 0 and has no say, so operation 2 starts at step 1, time 4, and its delay of 1
  // just fits the cycle of 5.
  const Case cases[] = {
      {"three combinational operations of delay 2 in a cycle of 5: the third "
       "would end at 6 and moves on",
       ProblemKind::ChainingProblem,
       {{0, 2, 2}},
       {{0, 1}, {1, 2}},
       {0, 0, 0},
       5,
       {},
       {0, 0, 1},
       {0, 2, 0},
       {}},
      {"a result exactly at the cycle time still fits",
       ProblemKind::ChainingProblem,
       {{0, 2.5, 2.5}},
       {{0, 1}},
       {0, 0},
       5,
       {},
       {0, 0},
       {0, 2.5},
       {}},
      {"after a multi-cycle operator, its output delay",
       ProblemKind::ChainingProblem,
       {{2, 1, 1.5}, {0, 1, 1}},
       {{0, 1}},
       {},
       5,
       {},
       {0, 2},
       {0, 1.5},
       {}},
      {"the later-ready input decides within a step",
       ProblemKind::ChainingProblem,
       {{0, 1, 1}, {0, 3, 3}, {0, 1, 1}},
       {{0, 2}, {1, 2}},
       {},
       5,
       {},
       {0, 0, 0},
       {0, 0, 3},
       {}},
      {"an input from an earlier step sets no time",
       ProblemKind::ChainingProblem,
       {{1, 0, 4}, {0, 1, 1}, {0, 1, 1}},
       {{0, 2}, {1, 2}},
       {},
       5,
       {},
       {0, 0, 1},
       {0, 0, 4},
       {}},
      {"chaining lengthens a recurrence: op0 -> op1 -> op2 move one step each "
       "(3 + 3 > 5), so op2 -> op0 at distance 1 needs II 2, not RecMII 1",
       ProblemKind::ChainingCyclicProblem,
       {{0, 3, 3}},
       {{0, 1}, {1, 2}, {2, 0, 1}},
       {0, 0, 0},
       5,
       {},
       {0, 1, 2},
       {0, 0, 0},
       2},
      {"distance edges do not chain",
       ProblemKind::ChainingCyclicProblem,
       {{0, 3, 3}},
       {{0, 1, 1}},
       {0, 0},
       5,
       1,
       {0, 0},
       {0, 0},
       1},
  };
  for (const Case &c : cases) {
    auto problem = makeProblem(c.kind, c.types, c.edges, c.typeOf);
    problem->initiationInterval = c.givenII;
    SchedulerOptions options;
    options.cycleTime = c.cycleTime;
    ASSERT_EQ(run(scheduleChainingASAP, *problem, options), "") << c.why;
    ChainingResult result = chainingResult(*problem);
    EXPECT_EQ(result.t, c.t) << c.why;
    // The doubles are compared exactly. This works because the expected times, such as 1.5 and
    // 2.5, have exact binary values; a new case with a time like 0.1 would need a tolerance.
    EXPECT_EQ(result.z, c.z) << c.why;
    EXPECT_EQ(problem->initiationInterval, c.ii) << c.why;
    EXPECT_EQ(verify(*problem, c.cycleTime), "") << c.why;
  }
}

TEST(ChainingASAPTest, Errors) {
  // In the last case the latencies are all 0, so an II of 1 passes the RecMII check. Chaining then
  // puts the operations at steps 0, 1 and 2, and the back edge asks operation 0 to start at 2 - 1
  // = 1, which pushes the others on again without end.
  const ErrorCase cases[] = {
      {"no cycle time",
       ProblemKind::ChainingProblem,
       {{0, 1, 1}},
       {},
       {},
       {},
       "chaining needs a cycle time (option cycle-time)"},
      {"cycle time 0",
       ProblemKind::ChainingProblem,
       {{0, 1, 1}},
       {},
       {},
       withCycleTime(0.0),
       "the cycle time 0 is not a positive number"},
      {"an incoming delay longer than the cycle",
       ProblemKind::ChainingProblem,
       {{1, 7.5, 1}},
       {},
       {},
       withCycleTime(5.0),
       "operator type @t0 has incoming delay 7.5, more than the cycle time 5"},
      {"an outgoing delay longer than the cycle",
       ProblemKind::ChainingProblem,
       {{1, 1, 6}},
       {},
       {},
       withCycleTime(5.0),
       "operator type @t0 has outgoing delay 6, more than the cycle time 5"},
      {"a negative delay",
       ProblemKind::ChainingProblem,
       {{1, -1, 1}},
       {},
       {},
       withCycleTime(5.0),
       "operator type @t0 has incoming delay -1, which is not a non-negative "
       "number"},
      {"II below RecMII",
       ProblemKind::ChainingCyclicProblem,
       {{3, 1, 1}},
       {{0, 0, 1}},
       2,
       withCycleTime(5.0),
       "II 2 is below RecMII 3 (recurrence @op0 -> @op0)"},
      {"II enough for the latencies but not once chaining moves operations",
       ProblemKind::ChainingCyclicProblem,
       {{0, 3, 3}, {0, 3, 3}, {0, 3, 3}},
       {{0, 1}, {1, 2}, {2, 0, 1}},
       1,
       withCycleTime(5.0),
       "II 1 is too small for chaining at cycle time 5: operations moved to "
       "the next cycle lengthen a recurrence beyond it"},
  };
  expectErrors(scheduleChainingASAP, cases);
}

TEST(ChainingASAPTest, InCycleStartsSurviveRoundingToFloat) {
  // Delays of 0.1 do not add up exactly in f32: each written z must still
  // be at or after the ready time computed from the written z before it.
  auto problem = makeProblem(ProblemKind::ChainingProblem, {{0, 0.1, 0.1}}, {},
                             std::vector<unsigned>(40, 0));
  for (unsigned i = 0; i + 1 < 40; ++i)
    problem->addDependence(i, i + 1);
  // The edges were added after `makeProblem`, so the problem is finalized again before the
  // scheduler reads them.
  problem->finalize();
  SchedulerOptions options;
  options.cycleTime = 1.0;
  ASSERT_EQ(run(scheduleChainingASAP, *problem, options), "");
  for (unsigned i = 0; i < 40; ++i) {
    const Operation &operation = problem->operations[i];
    double z = *operation.startTimeInCycle;
    // A round trip through float must not change the value, or the start would move when it is
    // stored as an f32.
    EXPECT_EQ((double)(float)z, z) << "z of op" << i << " is not an f32";
    // The operation must still end within the cycle, apart from the tolerance allowed for
    // rounding.
    EXPECT_LE(z + 0.1, 1.0 + kChainingTolerance);
    if (i == 0)
      continue;
    const Operation &before = problem->operations[i - 1];
    // Only neighbours in the same step chain. After a move to the next step the operation starts
    // afresh and owes nothing to the time before it.
    if (*before.startTime == *operation.startTime) {
      EXPECT_GE(z, *before.startTimeInCycle + 0.1) << "op" << i;
    }
  }
  EXPECT_EQ(verify(*problem, 1.0), "");
}

/// Does the plain fixpoint iteration of the chaining rule (every operation
/// recomputed in index order, round after round) settle at `ii`? A
/// reference for the scheduler's ordered passes, proofs and pass limits.
static bool naiveChainingSettles(const Problem &problem, uint64_t ii,
                                 double cycleTime) {
  size_t n = problem.size();
  // Everything starts at step 0, time 0, and is pushed later only as far as the edges demand.
  std::vector<int64_t> t(n, 0);
  std::vector<double> z(n, 0.0);
  // With an II that is too small the steps keep growing, so the rounds are capped and reaching the
  // cap counts as not settling. Much larger instances might need a higher cap.
  for (int round = 0; round < 3000; ++round) {
    bool changed = false;
    for (unsigned j = 0; j < n; ++j) {
      // The floor for an operation without inputs, or whose inputs all allow a start before step
      // 0.
      int64_t bestStep = 0;
      double bestTime = 0;
      for (unsigned e : problem.getInEdges(j)) {
        const Dependence &edge = problem.dependences[e];
        unsigned i = edge.source;
        int64_t step = t[i] + problem.getLatency(i);
        double time = 0;
        // A source with latency 0 passes on its own start in the cycle plus its delay; one with a
        // latency delivers in a later step, where only its outgoing delay counts. Edges with a
        // distance move the step but set no time.
        if (edge.distance == 0)
          time = problem.getLatency(i) == 0 ? z[i] + problem.getOutgoingDelay(i)
                                            : problem.getOutgoingDelay(i);
        else
          step -= (int64_t)edge.distance * ii;
        // Step and time are compared in that order: an input in a later step wins whatever its
        // time, and within a step the one that is ready last decides.
        if (step > bestStep || (step == bestStep && time > bestTime))
          bestStep = step, bestTime = time;
      }
      float rounded = (float)bestTime;
      // Conversion to float rounds to the nearest value, which may lie just before the ready time.
      // Stepping to the next float above keeps the start at or after it.
      if ((double)rounded < bestTime)
        rounded = std::nextafter(rounded, INFINITY);
      double start = rounded;
      // An operation that does not fit after its inputs moves to the start of the next step: ready
      // at 3 with a delay of 3 in a cycle of 5, it would end at 6. One that already starts at 0 is
      // not moved, as the next step would give it no more room.
      if (start > 0 && checkChainingFit(start, problem.getLatency(j),
                                        problem.getIncomingDelay(j),
                                        problem.getOutgoingDelay(j),
                                        cycleTime) != ChainingFit::Fits)
        ++bestStep, start = 0;
      // Updated in place, so later operations of the same round already see the new start. Exact
      // comparison is enough, because unchanged inputs give the same doubles again.
      if (bestStep != t[j] || start != z[j])
        changed = true, t[j] = bestStep, z[j] = start;
    }
    if (!changed)
      return true;
  }
  return false;
}

TEST(ChainingASAPTest, RandomGraphsVerify) {
  for (int trial = 0; trial < 400; ++trial) {
    bool cyclic = trial % 2;
    RandomShape shape(cyclic ? ProblemKind::ChainingCyclicProblem
                             : ProblemKind::ChainingProblem,
                      1 + trial % 25);
    // Mostly combinational operators, delays up to 2.9 of a cycle of 3.
    RandomShape::TypeRange combinational = {{0, 0}, {0, 290}, {0, 290}};
    RandomShape::TypeRange sequential = {{0, 2}, {0, 290}, {0, 290}};
    // Three of the four entries are the combinational range, to make long chains within a step
    // likely.
    shape.types = {combinational, combinational, combinational, sequential};
    shape.backEdges = {0, shape.size / 2};
    shape.backDistance = {1, 2};
    auto problem = makeRandomInstance(shape, 1000 + trial);
    SchedulerOptions options;
    options.cycleTime = 3.0;
    ASSERT_EQ(run(scheduleChainingASAP, *problem, options), "")
        << "trial " << trial;
    EXPECT_EQ(verify(*problem, 3.0), "") << "trial " << trial;
    if (cyclic) {
      // The smallest II at which the chaining schedule exists.
      unsigned ii = *problem->initiationInterval;
      // Chaining can only push operations later than their latencies alone would, so its II cannot
      // be below RecMII.
      EXPECT_GE(ii, *getRecMII(*problem));
      EXPECT_TRUE(naiveChainingSettles(*problem, ii, 3.0)) << "trial " << trial;
      // Settling at `ii` but not at `ii - 1` shows that the scheduler chose the smallest II. At 1
      // there is no smaller II to try.
      if (ii > 1) {
        EXPECT_FALSE(naiveChainingSettles(*problem, ii - 1, 3.0))
            << "trial " << trial;
      }
    }
  }
}
} // namespace

namespace {
TEST(ASAPTest, ViewsTheInputCheckWouldRefuse) {
  // No crash on views that never passed the input check: without a model
  // the view counts as acyclic, distances and all, so a self-loop is a
  // cycle; an operation without operator type has latency 0.
  Problem noModel;
  unsigned type = noModel.addOperatorType("t", 2);
  noModel.addOperation("a", type);
  noModel.addOperation("b", kNone);
  noModel.addOperation("c", type);
  noModel.addDependence(0, 1);
  noModel.addDependence(1, 2);
  noModel.finalize();
  ASSERT_EQ(run(scheduleASAP, noModel), "");
  // Operation a takes steps 0 and 1, so b starts at 2; b has latency 0, so c starts at 2 as well.
  // With the latency 2 of c, the critical path is 4.
  EXPECT_EQ(startTimes(noModel), (std::vector<unsigned>{0, 2, 2}));
  EXPECT_EQ(computeBounds(noModel).criticalPath, 4u);
  // A self-loop with a distance, which a cyclic model could accept. The problem has no kind, so
  // the distance does not help, and both bounds must come back empty.
  noModel.addDependence(1, 1, 3);
  noModel.finalize();
  EXPECT_EQ(run(scheduleASAP, noModel),
            "the dependences form a cycle: @b -> @b");
  Bounds bounds = computeBounds(noModel);
  EXPECT_EQ(bounds.criticalPath, std::nullopt);
  EXPECT_EQ(bounds.recMII, std::nullopt);

  auto empty = makeProblem(ProblemKind::ChainingCyclicProblem, {}, {});
  SchedulerOptions options;
  options.cycleTime = 1.0;
  ASSERT_EQ(run(scheduleChainingASAP, *empty, options), "");
  // Nothing limits the II of an empty problem, and 1 is the smallest one that is positive.
  EXPECT_EQ(empty->initiationInterval, 1u);
  EXPECT_EQ(verify(*empty, 1.0), "");

  // The II given with the instance may be far larger than needed.
  auto loose =
      makeProblem(ProblemKind::CyclicProblem, {{3}}, {{0, 0, 0xffffffffu}});
  // Distance times II is now just under 2^64, more than a signed 64-bit integer holds. The
  // self-loop asks for nothing at such an II, so the operation must still start at 0.
  loose->initiationInterval = 0xffffffffu;
  ASSERT_EQ(run(scheduleASAP, *loose), "");
  EXPECT_EQ(startTimes(*loose), (std::vector<unsigned>{0}));
}
} // namespace
