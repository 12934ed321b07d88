//===- IterativeModuloTest.cpp - Iterative modulo scheduling --------------===//
//
// Every schedule is also run through the verification.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registers.h"
#include "ssp/Scheduling/ResourceDemands.h"
#include "ssp/Scheduling/Schedulers.h"

#include "RandomInstances.h"
#include "ReferenceOracles.h"
#include "TestProblems.h"
#include "heuristic/ModuloLengthSearch.h"
#include "heuristic/ModuloLifetimeSearch.h"
#include "heuristic/ModuloRepair.h"
#include "heuristic/ModuloRestaging.h"
#include "heuristic/RecurrencePacking.h"
#include "heuristic/SlackModuloScheduling.h"

#include "gtest/gtest.h"

#include <functional>
#include <map>

using namespace orvane::ssp::sched;

namespace {
struct LoopShape {
  unsigned size;
  /// Largest resource limit; 0 for a loop without resources.
  unsigned maxLimit;
  /// Latency of the slow operator type, to exercise large II.
  unsigned slowLatency;
};

/// A random loop body (test::makeDataflowShape): a ModuloProblem, or a
/// CyclicProblem without resources.
std::unique_ptr<Problem> makeRandomLoop(const LoopShape &shape, uint64_t seed) {
  ProblemKind kind =
      shape.maxLimit ? ProblemKind::ModuloProblem : ProblemKind::CyclicProblem;
  return test::makeRandomInstance(test::makeDataflowShape(kind, shape.size,
                                                          shape.maxLimit,
                                                          shape.slowLatency),
                                  seed);
}

/// Schedules with IMS and checks the result; returns the II.
unsigned scheduleAndVerify(Problem &problem,
                           const SchedulerOptions &options = {}) {
  llvm::Expected<ScheduleOutcome> outcome =
      scheduleIterativeModulo(problem, options);
  if (!outcome) {
    ADD_FAILURE() << llvm::toString(outcome.takeError());
    return 0;
  }
  if (std::optional<Violation> violation = verifySolution(problem)) {
    ADD_FAILURE() << violation->message;
    return 0;
  }
  return problem.initiationInterval.value_or(0);
}

class IterativeModuloRandom : public testing::TestWithParam<LoopShape> {};

// Valid schedules at II >= MII; without resources, at exactly RecMII.
TEST_P(IterativeModuloRandom, SchedulesAreValid) {
  LoopShape shape = GetParam();
  for (uint64_t seed = 0; seed < 40; ++seed) {
    std::unique_ptr<Problem> problem =
        makeRandomLoop(shape, seed * 104729 + shape.size);
    std::optional<Violation> violation = checkInput(*problem);
    ASSERT_FALSE(violation) << "seed " << seed << ": " << violation->message;
    unsigned ii = scheduleAndVerify(*problem);
    ASSERT_NE(ii, 0u) << "seed " << seed;
    Bounds bounds = computeBounds(*problem);
    ASSERT_TRUE(bounds.mii);
    EXPECT_GE(ii, *bounds.mii) << "seed " << seed;
    if (shape.maxLimit == 0) {
      EXPECT_EQ(ii, *bounds.recMII) << "seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, IterativeModuloRandom,
    testing::Values(LoopShape{1, 1, 5}, LoopShape{6, 1, 5}, LoopShape{25, 2, 8},
                    LoopShape{60, 3, 12}, LoopShape{40, 0, 9},
                    LoopShape{400, 4, 6},
                    // Recurrences of huge latency: II in the billions.
                    LoopShape{30, 2, 1u << 30}));

// Loops larger than one word of the queue's and the reservation table's
// summaries (64 x 64 bits): valid schedules at exactly MII, RecMII-bound
// without resources and ResMII-bound (II in the thousands) with them.
TEST(IterativeModulo, LargeLoopsAtMII) {
  struct Case {
    LoopShape shape;
    uint64_t seed;
  };
  const Case cases[] = {{{5000, 0, 10}, 3},
                        {{9000, 0, 10}, 2},
                        {{5000, 2, 10}, 1},
                        {{9000, 4, 10}, 3}};
  for (const Case &c : cases) {
    std::unique_ptr<Problem> problem = makeRandomLoop(c.shape, c.seed);
    Bounds bounds = computeBounds(*problem);
    ASSERT_TRUE(bounds.mii);
    EXPECT_GT(*bounds.mii, 1u) << "size " << c.shape.size;
    EXPECT_EQ(scheduleAndVerify(*problem), *bounds.mii)
        << "size " << c.shape.size << ", limit " << c.shape.maxLimit;
  }
}

// The same input gives the same schedule, whatever was scheduled before.
TEST(IterativeModulo, Deterministic) {
  std::unique_ptr<Problem> first = makeRandomLoop({120, 2, 7}, 3);
  std::unique_ptr<Problem> other = makeRandomLoop({80, 1, 7}, 4);
  std::unique_ptr<Problem> second = makeRandomLoop({120, 2, 7}, 3);
  scheduleAndVerify(*first);
  scheduleAndVerify(*other);
  scheduleAndVerify(*second);
  EXPECT_EQ(first->initiationInterval, second->initiationInterval);
  for (unsigned i = 0; i < first->size(); ++i)
    EXPECT_EQ(first->operations[i].startTime, second->operations[i].startTime);
}

/// Two multiplications on one multiplier in a recurrence of latency 6 over
/// distance 2: MII = 3, but at II = 3 both need the same slot, so the
/// optimum is 4.
std::unique_ptr<Problem> makeMIIInfeasible() {
  auto problem = std::make_unique<Problem>();
  problem->kind = ProblemKind::ModuloProblem;
  problem->problemName = "ModuloProblem";
  unsigned mul = problem->addOperatorType("mul", 3);
  unsigned unit = problem->addResource("unit", 1);
  unsigned a = problem->addOperation("a", mul, {unit});
  unsigned b = problem->addOperation("b", mul, {unit});
  problem->addDependence(b, a, 2);
  problem->addDependence(a, b);
  problem->finalize();
  return problem;
}

// The instance's own II is not an input; the one found replaces it.
TEST(IterativeModulo, IgnoresGivenII) {
  std::unique_ptr<Problem> problem = makeMIIInfeasible();
  problem->initiationInterval = 3;
  EXPECT_EQ(scheduleAndVerify(*problem), 4u);
}

// max-ii bounds the search; below MII it is refused up front, and a budget
// too small for every II allowed names the range tried. Without max-ii a
// budget of 0 still gives the serial schedule (II 6: @a, then @b 3 later).
TEST(IterativeModulo, Options) {
  struct Case {
    std::optional<unsigned> maxII;
    unsigned budget;
    unsigned ii;
    const char *message;
  };
  const Case cases[] = {
      {2, 6, 0, "the largest II allowed, 2, is below the lower bound MII = 3"},
      {3, 6, 0,
       "no modulo schedule found with II from 3 to 3 (budget 6 steps per "
       "operation; raise budget or max-ii)"},
      {4, 6, 4, nullptr},
      {5, 0, 0,
       "no modulo schedule found with II from 3 to 5 (budget 0 steps per "
       "operation; raise budget or max-ii)"},
      {std::nullopt, 0, 6, nullptr},
  };
  for (const Case &c : cases) {
    std::unique_ptr<Problem> problem = makeMIIInfeasible();
    SchedulerOptions options;
    options.maxII = c.maxII;
    options.budgetFactor = c.budget;
    if (!c.message) {
      EXPECT_EQ(scheduleAndVerify(*problem, options), c.ii);
      continue;
    }
    llvm::Expected<ScheduleOutcome> outcome =
        scheduleIterativeModulo(*problem, options);
    ASSERT_FALSE(static_cast<bool>(outcome));
    EXPECT_EQ(llvm::toString(outcome.takeError()), c.message);
  }
}

/// A loop bound by one memory port that its accesses fill at MII: each
/// recurrence is a load, a chain of additions with further loads in it and a
/// store at its end that feeds the load `distance` iterations later, its
/// latency MII * distance less a slack of 0 or 1, so that at MII its accesses
/// keep nearly fixed distances; a few loads off the recurrences fill the
/// rows left over. `chained`: each recurrence's first addition also reads
/// the value the one before stores, so that their rows set the length.
std::unique_ptr<Problem> makeMemoryBoundLoop(uint64_t seed,
                                             unsigned numRecurrences,
                                             bool chained = false) {
  test::RandomPick pick(seed);
  auto problem = test::makeEmptyProblem(ProblemKind::ModuloProblem);
  unsigned load = problem->addOperatorType("load", 2);
  unsigned store = problem->addOperatorType("store", 1);
  unsigned add = problem->addOperatorType("add", 1);
  unsigned memory = problem->addResource("mem", 1);
  std::vector<std::pair<unsigned, unsigned>> plans; // (accesses, distance)
  unsigned accesses = pick(1, 3);
  for (unsigned r = 0; r < numRecurrences; ++r) {
    plans.push_back({pick(2, 4), pick(1, 4) == 4 ? 2u : 1u});
    accesses += plans.back().first;
  }
  unsigned free =
      accesses - llvm::accumulate(plans, 0u, [](unsigned sum, auto plan) {
        return sum + plan.first;
      });
  unsigned previous = kNone;
  for (auto [k, distance] : plans) {
    unsigned latency = accesses * distance - pick(0, 1);
    unsigned adds = latency - 2 * (k - 1) - 1;
    // The additions cut into k - 1 segments between the accesses.
    std::vector<unsigned> cuts = {0, adds};
    for (unsigned c = 0; c + 2 < k; ++c)
      cuts.push_back(pick(0, adds));
    llvm::sort(cuts);
    unsigned first = problem->addOperation("", load, {memory}), v = first;
    for (unsigned segment = 0; segment + 1 < cuts.size(); ++segment) {
      for (unsigned i = cuts[segment]; i < cuts[segment + 1]; ++i) {
        unsigned next = problem->addOperation("", add);
        problem->addDependence(v, next);
        if (chained && previous != kNone) {
          problem->addDependence(previous, next);
          previous = kNone;
        }
        v = next;
      }
      if (segment + 2 < cuts.size()) {
        unsigned next = problem->addOperation("", load, {memory});
        problem->addDependence(v, next);
        v = next;
      }
    }
    unsigned last = problem->addOperation("", store, {memory});
    problem->addDependence(v, last);
    problem->addDependence(last, first, distance);
    previous = v;
  }
  for (unsigned i = 0; i < free; ++i)
    problem->addOperation("", load, {memory});
  problem->finalize();
  return problem;
}

// A memory port filled at MII by the accesses of nearly rigid recurrences:
// placed one by one they break each other's patterns apart (on each of these
// seeds the tries by height and by slack alone end one or two above MII);
// packed as patterns they fit at MII.
TEST(IterativeModulo, RecurrencesFillingAMemoryAtMII) {
  for (uint64_t seed : {0, 1, 2, 8, 10, 11, 12, 13}) {
    std::unique_ptr<Problem> problem = makeMemoryBoundLoop(seed, 6);
    std::optional<Violation> violation = checkInput(*problem);
    ASSERT_FALSE(violation) << violation->message;
    Bounds bounds = computeBounds(*problem);
    ASSERT_TRUE(bounds.mii && bounds.resMII);
    EXPECT_EQ(*bounds.mii, *bounds.resMII) << "seed " << seed;
    EXPECT_EQ(scheduleAndVerify(*problem), *bounds.mii) << "seed " << seed;
  }
}

/// What the recurrence packer needs of a loop, as the scheduler gives it.
struct PackingInputs {
  explicit PackingInputs(const Problem &problem) {
    EXPECT_FALSE(static_cast<bool>(collectDemands(problem, demands)));
    numberResourcesInUse(problem, demands, limits);
    EXPECT_EQ(graph::lowestIndexFirstOrder(problem, false, order), kNone);
    graph::computeRecurrenceBounds(problem, order, recurrenceBound);
    for (unsigned e : graph::computeRecurrenceMII(problem).witness)
      critical.push_back(problem.dependences[e].source);
    packer.emplace(problem, demands, limits, order, recurrenceBound, critical);
  }

  /// Whether the units `rows` hold stay within the limits in every row.
  bool withinLimits(const std::vector<int64_t> &rows) const {
    std::map<std::pair<unsigned, int64_t>, unsigned> used;
    for (unsigned v = 0, n = rows.size(); v < n; ++v)
      if (rows[v] >= 0)
        for (const Demand &demand : demands[v])
          if ((used[{demand.resource, rows[v]}] += demand.units) >
              limits[demand.resource])
            return false;
    return true;
  }

  std::vector<DemandList> demands;
  std::vector<unsigned> limits, order, critical;
  std::vector<uint64_t> recurrenceBound;
  std::optional<RecurrencePacker> packer;
};

// Recurrences that read each other's values and fill a memory port: the
// packing in orders learnt from its delays keeps rows within the limits
// that allow no longer a schedule than the least-slack order's, its first
// round, and on some loops a shorter one; the scheduler's result verifies.
TEST(RecurrencePacking, SqueakyWheelKeepsTheShortestRows) {
  unsigned shorter = 0;
  for (uint64_t seed = 0; seed < 16; ++seed) {
    std::unique_ptr<Problem> problem =
        makeMemoryBoundLoop(seed, 8, /*chained=*/true);
    ASSERT_NE(scheduleAndVerify(*problem), 0u) << "seed " << seed;
    PackingInputs inputs(*problem);
    uint64_t ii = *computeBounds(*problem).mii;
    auto never = [] { return false; };
    std::optional<std::vector<int64_t>> first = inputs.packer->pack(
        ii, RecurrencePacker::kLeastSlackSeed, uint64_t(1) << 20, never);
    std::optional<std::vector<int64_t>> learnt = inputs.packer->pack(
        ii, RecurrencePacker::kSqueakyWheelSeed, uint64_t(1) << 20, never);
    if (!first)
      continue;
    ASSERT_TRUE(learnt) << "seed " << seed;
    EXPECT_TRUE(inputs.withinLimits(*learnt)) << "seed " << seed;
    std::vector<int64_t> firstStarts, learntStarts;
    ASSERT_TRUE(graph::computeStagedStarts(*problem, ii, inputs.order, *first,
                                           firstStarts)
                    .feasible);
    ASSERT_TRUE(graph::computeStagedStarts(*problem, ii, inputs.order, *learnt,
                                           learntStarts)
                    .feasible);
    int64_t firstLength = getScheduleLength<int64_t>(*problem, firstStarts);
    int64_t learntLength = getScheduleLength<int64_t>(*problem, learntStarts);
    EXPECT_LE(learntLength, firstLength) << "seed " << seed;
    shorter += learntLength < firstLength;
  }
  EXPECT_GT(shorter, 0u);
}

// From the earliest starts, recurrences that fill a memory port find rows
// within the scheduler's budget for the packing on nearly every loop: a
// recurrence taken out goes on from the rotation after the one it was
// forced into, where two that took each other's rows in turn ran out of
// budget on half of these loops.
TEST(RecurrencePacking, TakenOutRecurrencesMoveOn) {
  unsigned packed = 0, tried = 0;
  for (unsigned recurrences : {8u, 12u, 16u})
    for (uint64_t seed = 0; seed < 16; ++seed) {
      std::unique_ptr<Problem> problem =
          makeMemoryBoundLoop(seed, recurrences, /*chained=*/true);
      PackingInputs inputs(*problem);
      uint64_t ii = *computeBounds(*problem).mii;
      for (uint64_t order : {uint64_t(0), RecurrencePacker::kLeastSlackSeed}) {
        ++tried;
        std::optional<std::vector<int64_t>> rows = inputs.packer->pack(
            ii, order, 96 * problem->size(), [] { return false; });
        if (!rows)
          continue;
        ++packed;
        EXPECT_TRUE(inputs.withinLimits(*rows))
            << "seed " << seed << ", recurrences " << recurrences;
        std::vector<int64_t> starts;
        EXPECT_TRUE(graph::computeStagedStarts(*problem, ii, inputs.order,
                                               *rows, starts)
                        .feasible)
            << "seed " << seed << ", recurrences " << recurrences;
      }
    }
  EXPECT_GE(packed * 10, tried * 9);
}

// Errors on views the input check would refuse.
TEST(IterativeModulo, Errors) {
  {
    Problem problem;
    problem.kind = ProblemKind::ModuloProblem;
    unsigned op = problem.addOperatorType("op", 1);
    unsigned r = problem.addResource("r", 0);
    problem.addOperation("x", op, {r});
    problem.finalize();
    llvm::Expected<ScheduleOutcome> outcome =
        scheduleIterativeModulo(problem, SchedulerOptions());
    ASSERT_FALSE(static_cast<bool>(outcome));
    EXPECT_EQ(llvm::toString(outcome.takeError()),
              "resource @r has limit 0 but @x uses it");
  }
  {
    Problem problem;
    problem.kind = ProblemKind::ModuloProblem;
    unsigned op = problem.addOperatorType("op", 1);
    unsigned x = problem.addOperation("x", op);
    unsigned y = problem.addOperation("y", op);
    problem.addDependence(x, y);
    problem.addDependence(y, x);
    problem.finalize();
    llvm::Expected<ScheduleOutcome> outcome =
        scheduleIterativeModulo(problem, SchedulerOptions());
    ASSERT_FALSE(static_cast<bool>(outcome));
    EXPECT_EQ(llvm::toString(outcome.takeError()),
              "a cycle of dependences through @x has distance 0; no II can "
              "satisfy it");
  }
}
} // namespace

/// Delays everything reachable from a random operation by one or two IIs,
/// three times: a valid schedule at the same II with slack to take back.
static void delayReachable(Problem &problem, unsigned ii,
                           test::RandomPick &pick) {
  unsigned n = problem.size();
  for (unsigned round = 0; round < 3; ++round) {
    std::vector<char> reached(n, 0);
    std::vector<unsigned> work = {pick(0, n - 1)};
    reached[work.front()] = 1;
    while (!work.empty()) {
      unsigned v = work.back();
      work.pop_back();
      for (unsigned e : problem.getOutEdges(v)) {
        unsigned w = problem.dependences[e].target;
        if (!reached[w]) {
          reached[w] = 1;
          work.push_back(w);
        }
      }
    }
    unsigned delay = ii * pick(1, 2);
    for (unsigned i = 0; i < n; ++i)
      if (reached[i])
        *problem.operations[i].startTime += delay;
  }
}

// Compaction of schedules with slack: everything reachable from a random
// operation delayed by whole IIs, which keeps every constraint. The result
// verifies at the same II, is not longer and, at the same length, holds
// values no longer.
TEST(ModuloCompaction, NeverLengthensAndVerifies) {
  for (LoopShape shape : {LoopShape{12, 1, 5}, LoopShape{40, 2, 8},
                          LoopShape{80, 3, 12}, LoopShape{40, 0, 9}}) {
    for (uint64_t seed = 0; seed < 30; ++seed) {
      std::unique_ptr<Problem> problem =
          makeRandomLoop(shape, seed * 7919 + shape.size);
      unsigned ii = scheduleAndVerify(*problem);
      ASSERT_NE(ii, 0u) << "seed " << seed;
      test::RandomPick pick(seed);
      delayReachable(*problem, ii, pick);
      std::optional<Violation> violation = verifySolution(*problem);
      ASSERT_FALSE(violation) << "seed " << seed << ": " << violation->message;
      unsigned length = test::makespan(*problem);
      uint64_t lifetimeSum = computeRegisterPressure(*problem)->lifetimeSum;

      compactModuloSchedule(*problem);
      violation = verifySolution(*problem);
      ASSERT_FALSE(violation) << "seed " << seed << ": " << violation->message;
      EXPECT_EQ(problem->initiationInterval, ii);
      unsigned compacted = test::makespan(*problem);
      EXPECT_LE(compacted, length) << "seed " << seed;
      // A shorter schedule may hold values longer; at the same length the
      // lifetimes only shrink.
      if (compacted == length) {
        EXPECT_LE(computeRegisterPressure(*problem)->lifetimeSum, lifetimeSum)
            << "seed " << seed;
      }
    }
  }
}

/// The start times of a solved view, from 0.
static std::vector<int64_t> getStartTimes(const Problem &problem) {
  std::vector<int64_t> time;
  for (const Operation &operation : problem.operations)
    time.push_back(*operation.startTime);
  int64_t earliest = time.empty() ? 0 : *llvm::min_element(time);
  for (int64_t &t : time)
    t -= earliest;
  return time;
}

static void setStartTimes(Problem &problem, const std::vector<int64_t> &time) {
  for (unsigned i = 0, n = problem.size(); i < n; ++i)
    problem.operations[i].startTime = static_cast<unsigned>(time[i]);
}

// A chain between two users of a port whose free operations each wait a
// step for a row they do not need: with the users' rows kept the chain
// closes up, which keeping every row would not allow.
TEST(ModuloRestaging, FreesTheOperationsThatHoldNoUnits) {
  Problem problem;
  problem.kind = ProblemKind::ModuloProblem;
  unsigned op = problem.addOperatorType("op", 1);
  unsigned port = problem.addResource("port", 1);
  unsigned a = problem.addOperation("a", op, {port});
  unsigned b1 = problem.addOperation("b1", op);
  unsigned b2 = problem.addOperation("b2", op);
  unsigned b3 = problem.addOperation("b3", op);
  unsigned c = problem.addOperation("c", op, {port});
  problem.addDependence(a, b1);
  problem.addDependence(b1, b2);
  problem.addDependence(b2, b3);
  problem.addDependence(b3, c);
  problem.finalize();
  problem.initiationInterval = 2;
  std::vector<int64_t> time = {0, 2, 4, 6, 7};
  setStartTimes(problem, time);
  ASSERT_FALSE(verifySolution(problem));

  ASSERT_TRUE(restageModuloSchedule(problem, 2, time));
  EXPECT_EQ(time, (std::vector<int64_t>{0, 1, 2, 3, 5}));
  setStartTimes(problem, time);
  std::optional<Violation> violation = verifySolution(problem);
  EXPECT_FALSE(violation) << violation->message;
  EXPECT_FALSE(restageModuloSchedule(problem, 2, time));
  EXPECT_EQ(time, (std::vector<int64_t>{0, 1, 2, 3, 5}));
}

// From schedules stretched by whole IIs (which keep every row): the result
// verifies at the same II, keeps the users' rows up to a common rotation and
// is no longer than the iterative scheduler's, which those rows allow; when
// it reports no change the schedule is as it was.
TEST(ModuloRestaging, KeepsTheRowsOfTheUsers) {
  unsigned restaged = 0;
  for (LoopShape shape :
       {LoopShape{12, 1, 5}, LoopShape{40, 2, 8}, LoopShape{80, 3, 12}}) {
    for (uint64_t seed = 0; seed < 30; ++seed) {
      std::unique_ptr<Problem> problem =
          makeRandomLoop(shape, seed * 4099 + shape.size);
      unsigned ii = scheduleAndVerify(*problem);
      ASSERT_NE(ii, 0u) << "seed " << seed;
      unsigned scheduled = test::makespan(*problem);
      test::RandomPick pick(seed);
      delayReachable(*problem, ii, pick);
      // The steps as they are, in the scheduler's rows.
      std::vector<int64_t> stretched;
      for (const Operation &operation : problem->operations)
        stretched.push_back(*operation.startTime);
      std::vector<int64_t> time = stretched;
      if (!restageModuloSchedule(*problem, ii, time)) {
        EXPECT_EQ(time, stretched) << "seed " << seed;
        continue;
      }
      ++restaged;
      setStartTimes(*problem, time);
      std::optional<Violation> violation = verifySolution(*problem);
      ASSERT_FALSE(violation) << "seed " << seed << ": " << violation->message;
      EXPECT_LE(test::makespan(*problem), scheduled) << "seed " << seed;
      std::vector<DemandList> demands;
      ASSERT_FALSE(static_cast<bool>(collectDemands(*problem, demands)));
      // Every user moves by the same amount modulo II.
      int64_t modulus = ii;
      std::optional<int64_t> shift;
      for (unsigned v = 0, n = problem->size(); v < n; ++v) {
        if (demands[v].empty())
          continue;
        int64_t moved =
            ((time[v] - stretched[v]) % modulus + modulus) % modulus;
        if (!shift)
          shift = moved;
        EXPECT_EQ(moved, *shift) << "seed " << seed << ", operation " << v;
      }
    }
  }
  EXPECT_GT(restaged, 0u);
}

// Repair from schedules with slack: every schedule it offers verifies at
// the same II and is shorter than the one before; from a schedule stretched
// by whole IIs it gets back to the iterative scheduler's length or shorter,
// in a table nearly full (limits 1 to 3) too. Without work it offers
// nothing; a schedule refused ends the search and leaves the best.
TEST(ModuloRepair, OffersOnlyShorterValidSchedules) {
  for (LoopShape shape : {LoopShape{12, 1, 5}, LoopShape{40, 2, 8},
                          LoopShape{80, 3, 12}, LoopShape{60, 1, 4}}) {
    for (uint64_t seed = 0; seed < 40; ++seed) {
      bool compactFirst = seed % 2;
      std::unique_ptr<Problem> problem =
          makeRandomLoop(shape, seed * 6271 + shape.size);
      unsigned ii = scheduleAndVerify(*problem);
      ASSERT_NE(ii, 0u) << "seed " << seed;
      unsigned scheduled = test::makespan(*problem);
      test::RandomPick pick(seed);
      delayReachable(*problem, ii, pick);
      if (compactFirst)
        compactModuloSchedule(*problem);
      std::vector<int64_t> stretched = getStartTimes(*problem);
      unsigned length = test::makespan(*problem);

      std::vector<int64_t> time = stretched;
      unsigned offers = 0;
      unsigned last = length;
      shortenModuloByRepair(*problem, ii, time, 0, [&](auto &) {
        ++offers;
        return true;
      });
      EXPECT_EQ(offers, 0u) << "seed " << seed;
      EXPECT_EQ(time, stretched) << "seed " << seed;

      shortenModuloByRepair(
          *problem, ii, time, 200000, [&](std::vector<int64_t> &candidate) {
            setStartTimes(*problem, candidate);
            std::optional<Violation> violation = verifySolution(*problem);
            EXPECT_FALSE(violation)
                << "seed " << seed << ": " << violation->message;
            unsigned now = test::makespan(*problem);
            EXPECT_LT(now, last) << "seed " << seed;
            last = now;
            return true;
          });
      setStartTimes(*problem, time);
      ASSERT_FALSE(verifySolution(*problem)) << "seed " << seed;
      EXPECT_EQ(problem->initiationInterval, ii);
      EXPECT_EQ(test::makespan(*problem), last) << "seed " << seed;
      if (compactFirst) {
        EXPECT_LE(last, scheduled) << "seed " << seed;
      }

      // A schedule refused leaves the best in place and ends the search.
      std::vector<int64_t> again = stretched;
      unsigned refused = 0;
      shortenModuloByRepair(*problem, ii, again, 200000, [&](auto &) {
        ++refused;
        return false;
      });
      EXPECT_LE(refused, 1u) << "seed " << seed;
      EXPECT_EQ(again, stretched) << "seed " << seed;
    }
  }
}

/// Sets `time` as the solution at `ii` and verifies it; the message of a
/// violation, empty when valid.
static std::string verifyAt(Problem &problem, unsigned ii,
                            const std::vector<int64_t> &time) {
  setStartTimes(problem, time);
  problem.initiationInterval = ii;
  std::optional<Violation> violation = verifySolution(problem);
  return violation ? violation->message : std::string();
}

// The branch and bound against trying every step on tiny loops (limits 1
// and 2, so the table is often full), at the II found, one below (where a
// recurrence may allow no schedule at all) and one above, for
// lengths around the one found: it finds a schedule within the length
// exactly when one exists, that schedule verifies, ends by the length and
// starts at 0; when it searched the whole tree there is none. With almost
// no work it stops or answers as the oracle does.
TEST(ModuloLengthSearch, AgreesWithTryingEveryStep) {
  for (LoopShape shape : {LoopShape{4, 1, 3}, LoopShape{6, 1, 2},
                          LoopShape{6, 2, 4}, LoopShape{7, 1, 3}}) {
    for (uint64_t seed = 0; seed < 25; ++seed) {
      std::unique_ptr<Problem> problem =
          makeRandomLoop(shape, seed * 7717 + shape.size);
      unsigned found = scheduleAndVerify(*problem);
      ASSERT_NE(found, 0u) << "seed " << seed;
      int64_t scheduled = test::makespan(*problem);
      for (unsigned ii : {found - 1, found, found + 1}) {
        if (ii == 0)
          continue;
        for (int64_t length = std::max<int64_t>(0, scheduled - 4);
             length <= scheduled + 1; ++length) {
          bool exists = test::bruteForceModuloWithin(*problem, ii, length);
          std::vector<int64_t> time;
          uint64_t work = ~uint64_t(0);
          LengthSearchResult result =
              findModuloScheduleWithin(*problem, ii, length, work, time);
          ASSERT_NE(result, LengthSearchResult::Stopped)
              << "seed " << seed << " length " << length;
          EXPECT_EQ(result == LengthSearchResult::Found, exists)
              << "seed " << seed << " II " << ii << " length " << length;
          if (result == LengthSearchResult::Found) {
            EXPECT_EQ(verifyAt(*problem, ii, time), "")
                << "seed " << seed << " length " << length;
            EXPECT_LE(int64_t(test::makespan(*problem)), length);
            EXPECT_EQ(*llvm::min_element(time), 0);
          }
          uint64_t little = 3;
          result = findModuloScheduleWithin(*problem, ii, length, little, time);
          if (result != LengthSearchResult::Stopped) {
            EXPECT_EQ(result == LengthSearchResult::Found, exists)
                << "seed " << seed << " II " << ii << " length " << length;
          }
        }
      }
    }
  }
}

// The shortening by branch and bound from schedules stretched by whole IIs:
// every schedule it offers verifies and is shorter than the one before; on
// tiny loops it ends at the shortest length the oracle finds at that II,
// on larger ones (tables nearly full) within its work at the iterative
// scheduler's length or shorter. Without work it offers nothing; a
// schedule refused ends the search and leaves the best.
TEST(ModuloLengthSearch, ShortensToTheLeastLength) {
  for (LoopShape shape : {LoopShape{6, 1, 3}, LoopShape{7, 2, 2},
                          LoopShape{40, 1, 6}, LoopShape{80, 2, 8}}) {
    for (uint64_t seed = 0; seed < 20; ++seed) {
      std::unique_ptr<Problem> problem =
          makeRandomLoop(shape, seed * 5839 + shape.size);
      unsigned ii = scheduleAndVerify(*problem);
      ASSERT_NE(ii, 0u) << "seed " << seed;
      unsigned scheduled = test::makespan(*problem);
      test::RandomPick pick(seed);
      delayReachable(*problem, ii, pick);
      std::vector<int64_t> stretched = getStartTimes(*problem);
      setStartTimes(*problem, stretched);

      std::vector<int64_t> time = stretched;
      unsigned offers = 0;
      shortenModuloBySearch(*problem, ii, time, 0, [&](auto &) {
        ++offers;
        return true;
      });
      EXPECT_EQ(offers, 0u) << "seed " << seed;
      EXPECT_EQ(time, stretched) << "seed " << seed;
      // Stopped, it offers nothing more.
      shortenModuloBySearch(
          *problem, ii, time, 4000000,
          [&](auto &) {
            ++offers;
            return true;
          },
          [] { return true; });
      EXPECT_EQ(offers, 0u) << "seed " << seed;
      EXPECT_EQ(time, stretched) << "seed " << seed;
      std::vector<int64_t> once = stretched;
      shortenModuloBySearch(
          *problem, ii, once, 4000000,
          [&](auto &) {
            ++offers;
            return true;
          },
          [&] { return offers > 0; });
      EXPECT_LE(offers, 1u) << "seed " << seed;
      offers = 0;

      int64_t last = test::makespan(*problem);
      shortenModuloBySearch(
          *problem, ii, time, 4000000, [&](std::vector<int64_t> &candidate) {
            EXPECT_EQ(verifyAt(*problem, ii, candidate), "") << "seed " << seed;
            int64_t now = test::makespan(*problem);
            EXPECT_LT(now, last) << "seed " << seed;
            last = now;
            return true;
          });
      EXPECT_EQ(verifyAt(*problem, ii, time), "") << "seed " << seed;
      EXPECT_EQ(int64_t(test::makespan(*problem)), last) << "seed " << seed;
      if (shape.size <= 7) {
        EXPECT_TRUE(test::bruteForceModuloWithin(*problem, ii, last));
        EXPECT_FALSE(test::bruteForceModuloWithin(*problem, ii, last - 1))
            << "seed " << seed;
      } else {
        EXPECT_LE(last, int64_t(scheduled)) << "seed " << seed;
      }

      std::vector<int64_t> again = stretched;
      unsigned refused = 0;
      shortenModuloBySearch(*problem, ii, again, 4000000, [&](auto &) {
        ++refused;
        return false;
      });
      EXPECT_LE(refused, 1u) << "seed " << seed;
      EXPECT_EQ(again, stretched) << "seed " << seed;
    }
  }
}

// Memory-bound loops of over a thousand operations and dependences, which
// IMS schedules only after many tries: the branch and bound takes each to
// within 7 % of the length bound and three of them to it (the iterative
// scheduler and the repair leave them up to a third above it).
TEST(ModuloLengthSearch, ShortensLargeMemoryBoundLoops) {
  unsigned atBound = 0;
  for (unsigned recurrences : {14u, 16u}) {
    for (uint64_t seed = 0; seed < 6; ++seed) {
      std::unique_ptr<Problem> problem = makeMemoryBoundLoop(seed, recurrences);
      ASSERT_GT(problem->size() + problem->dependences.size(), 1000u);
      unsigned ii = scheduleAndVerify(*problem);
      ASSERT_NE(ii, 0u) << "seed " << seed;
      std::optional<int64_t> bound = getModuloLengthBound(*problem, ii);
      ASSERT_TRUE(bound) << "seed " << seed;
      int64_t length = test::makespan(*problem);
      EXPECT_LE(length * 100, *bound * 107)
          << recurrences << " recurrences, seed " << seed;
      atBound += length == *bound;
    }
  }
  EXPECT_GE(atBound, 3u);
}

/// Whether `time` (steps >= 0) keeps every dependence and limit at `ii`.
static bool isModuloSchedule(const Problem &problem,
                             const std::vector<DemandList> &demands,
                             unsigned ii, const std::vector<int64_t> &time) {
  for (const Dependence &dep : problem.dependences)
    if (time[dep.target] + int64_t(dep.distance) * ii <
        time[dep.source] + int64_t(problem.getLatency(dep.source)))
      return false;
  std::map<std::pair<unsigned, int64_t>, unsigned> used;
  for (unsigned v = 0, n = problem.size(); v < n; ++v)
    for (const Demand &demand : demands[v])
      if ((used[{demand.resource, time[v] % ii}] += demand.units) >
          *problem.resources[demand.resource].limit)
        return false;
  return true;
}

/// The (end of the last operation, lifetime sum) of `time` (steps >= 0) at
/// `ii`, which it also sets.
static std::pair<uint64_t, uint64_t>
rankSchedule(Problem &problem, unsigned ii, const std::vector<int64_t> &time) {
  setStartTimes(problem, time);
  problem.initiationInterval = ii;
  return {test::makespan(problem),
          computeRegisterPressure(problem)->lifetimeSum};
}

/// The least (length, lifetime sum) of any modulo schedule at `ii` whose
/// steps lie in [0, length - latency], by enumerating them all.
static std::pair<uint64_t, uint64_t>
findLeastByEnumeration(Problem &problem, unsigned ii, unsigned length) {
  unsigned n = problem.size();
  std::vector<DemandList> demands;
  EXPECT_FALSE(static_cast<bool>(collectDemands(problem, demands)));
  std::vector<int64_t> time(n, 0);
  std::pair<uint64_t, uint64_t> least{~uint64_t(0), ~uint64_t(0)};
  std::function<void(unsigned)> enumerate = [&](unsigned v) {
    if (v == n) {
      if (isModuloSchedule(problem, demands, ii, time))
        least = std::min(least, rankSchedule(problem, ii, time));
      return;
    }
    for (time[v] = 0; time[v] + problem.getLatency(v) <= length; ++time[v])
      enumerate(v + 1);
  };
  enumerate(0);
  return least;
}

// The search for the least lifetimes, from schedules with slack: what it
// returns verifies at the same II and is shorter, or as long with a smaller
// lifetime sum; on loops small enough to search through it reaches the least
// that enumerating every schedule within the length finds, and from there it
// finds nothing better; larger ones improve within a budget. Without work, or
// with nothing better, the schedule stays.
TEST(ModuloLifetimeSearch, ReachesTheLeastWithinTheLength) {
  for (LoopShape shape :
       {LoopShape{5, 1, 3}, LoopShape{6, 2, 2}, LoopShape{16, 1, 4}}) {
    for (uint64_t seed = 0; seed < 20; ++seed) {
      std::unique_ptr<Problem> problem =
          makeRandomLoop(shape, seed * 4099 + shape.size);
      unsigned ii = scheduleAndVerify(*problem);
      ASSERT_NE(ii, 0u) << "seed " << seed;
      test::RandomPick pick(seed);
      if (seed % 2)
        delayReachable(*problem, ii, pick);
      std::vector<int64_t> start = getStartTimes(*problem);
      setStartTimes(*problem, start);
      std::pair<uint64_t, uint64_t> before{
          test::makespan(*problem),
          computeRegisterPressure(*problem)->lifetimeSum};

      std::vector<int64_t> time = start;
      EXPECT_FALSE(searchModuloLifetimes(*problem, ii, time, 0));
      EXPECT_EQ(time, start) << "seed " << seed;

      // The small loops are searched through; the others within a budget.
      bool complete = shape.size <= 6;
      bool found = searchModuloLifetimes(*problem, ii, time,
                                         complete ? 1u << 30 : 1u << 21);
      setStartTimes(*problem, time);
      std::optional<Violation> violation = verifySolution(*problem);
      ASSERT_FALSE(violation) << "seed " << seed << ": " << violation->message;
      EXPECT_EQ(problem->initiationInterval, ii);
      std::pair<uint64_t, uint64_t> after{
          test::makespan(*problem),
          computeRegisterPressure(*problem)->lifetimeSum};
      if (found) {
        EXPECT_LT(after, before) << "seed " << seed;
        EXPECT_EQ(*llvm::min_element(time), 0) << "seed " << seed;
      } else {
        EXPECT_EQ(time, start) << "seed " << seed;
      }
      if (complete) {
        std::vector<int64_t> again = time;
        EXPECT_FALSE(searchModuloLifetimes(*problem, ii, again, 1u << 30))
            << "seed " << seed;
        EXPECT_EQ(again, time) << "seed " << seed;
        EXPECT_EQ(after, findLeastByEnumeration(*problem, ii, before.first))
            << "seed " << seed;
        setStartTimes(*problem, time);
      }
    }
  }
}

// The neighbourhood search, from schedules with slack: what it returns
// verifies at the same II and ranks better; from there no other step of any
// one operation, and no other steps of any two that take the same units,
// within [0, its length] end earlier or hold values shorter, which trying
// every such move confirms. Without work the schedule stays.
TEST(ModuloLifetimeSearch, NeighbourhoodsLeaveNoBetterMoveOfOneOrTwo) {
  for (LoopShape shape : {LoopShape{10, 1, 3}, LoopShape{14, 2, 4}}) {
    for (uint64_t seed = 0; seed < 10; ++seed) {
      std::unique_ptr<Problem> problem =
          makeRandomLoop(shape, seed * 6151 + shape.size);
      unsigned ii = scheduleAndVerify(*problem);
      ASSERT_NE(ii, 0u) << "seed " << seed;
      test::RandomPick pick(seed);
      delayReachable(*problem, ii, pick);
      std::vector<int64_t> start = getStartTimes(*problem);
      std::pair<uint64_t, uint64_t> before = rankSchedule(*problem, ii, start);

      std::vector<int64_t> time = start;
      EXPECT_FALSE(searchLifetimeNeighbourhoods(*problem, ii, time, 0));
      EXPECT_EQ(time, start) << "seed " << seed;
      bool found = searchLifetimeNeighbourhoods(*problem, ii, time, 1u << 28);
      EXPECT_EQ(verifyAt(*problem, ii, time), "") << "seed " << seed;
      std::pair<uint64_t, uint64_t> after = rankSchedule(*problem, ii, time);
      if (found) {
        EXPECT_LT(after, before) << "seed " << seed;
        EXPECT_EQ(*llvm::min_element(time), 0) << "seed " << seed;
      } else {
        EXPECT_EQ(time, start) << "seed " << seed;
      }

      std::vector<DemandList> demands;
      ASSERT_FALSE(static_cast<bool>(collectDemands(*problem, demands)));
      unsigned n = problem->size();
      auto last = [&](unsigned v) {
        return int64_t(after.first) - int64_t(problem->getLatency(v));
      };
      std::vector<int64_t> moved = time;
      auto expectNoBetter = [&](unsigned a, unsigned b) {
        if (!isModuloSchedule(*problem, demands, ii, moved))
          return;
        EXPECT_GE(rankSchedule(*problem, ii, moved), after)
            << "seed " << seed << ": operations " << a << " and " << b;
      };
      for (unsigned a = 0; a < n; ++a) {
        for (moved[a] = 0; moved[a] <= last(a); ++moved[a])
          expectNoBetter(a, a);
        moved[a] = time[a];
        for (unsigned b = a + 1; b < n; ++b) {
          if (demands[a].empty() || problem->operations[a].resources !=
                                        problem->operations[b].resources)
            continue;
          for (moved[a] = 0; moved[a] <= last(a); ++moved[a])
            for (moved[b] = 0; moved[b] <= last(b); ++moved[b])
              expectNoBetter(a, b);
          moved[a] = time[a];
          moved[b] = time[b];
        }
      }
    }
  }
}

namespace {
/// A loop of the dense generated family (200 operations, many short
/// recurrences over one memory port, one multiplier and a few adders),
/// bound by one long recurrence at MII = RecMII = 102: the tries by height,
/// by slack and around packed recurrences all end above MII. Operator type
/// latencies, resource limits, each operation as `type:resource...` and
/// each dependence as `source,target,distance`.
std::unique_ptr<Problem> makeLongRecurrenceLoop() {
  const unsigned latencies[] = {2, 1, 1, 1, 1, 3, 4, 8, 0, 0};
  const unsigned limits[] = {1, 10, 1};
  const char *operations =
      "0:0 3:1 8 2:1 0:0 4:1 0:0 3:1 7:2 5:2 2:1 5:2 0:0 2:1 1:0 5:2 0:0 "
      "8 9 2:1 8 0:0 0:0 4:1 0:0 0:0 1:0 8 0:0 0:0 9 5:2 9 9 3:1 3:1 3:1 "
      "6:2 2:1 1:0 0:0 2:1 4:1 8 0:0 2:1 5:2 3:1 4:1 5:2 2:1 8 4:1 1:0 "
      "5:2 1:0 8 0:0 0:0 5:2 3:1 4:1 8 7:2 4:1 8 1:0 0:0 8 0:0 5:2 0:0 "
      "6:2 4:1 0:0 0:0 2:1 5:2 0:0 2:1 2:1 2:1 0:0 2:1 0:0 3:1 2:1 2:1 "
      "6:2 5:2 8 9 2:1 4:1 8 2:1 2:1 6:2 6:2 8 2:1 3:1 9 7:2 2:1 8 2:1 "
      "2:1 0:0 6:2 6:2 7:2 5:2 2:1 6:2 2:1 2:1 6:2 5:2 3:1 9 7:2 0:0 3:1 "
      "5:2 1:0 6:2 4:1 0:0 2:1 0:0 8 1:0 9 1:0 4:1 5:2 2:1 1:0 5:2 4:1 "
      "5:2 9 4:1 5:2 4:1 7:2 2:1 5:2 6:2 5:2 5:2 2:1 5:2 9 8 5:2 9 1:0 "
      "2:1 2:1 5:2 2:1 9 3:1 0:0 4:1 5:2 0:0 3:1 0:0 7:2 0:0 5:2 8 2:1 "
      "0:0 0:0 5:2 0:0 9 2:1 7:2 1:0 1:0 2:1 1:0 3:1 0:0 3:1 2:1 8 4:1 "
      "4:1 2:1 2:1 7:2 3:1 1:0 4:1 ";
  const char *dependences =
      "183,0,2 0,1,0 1,2,0 2,3,0 3,4,0 1,5,0 4,5,0 2,6,0 1,7,0 2,7,0 "
      "3,8,0 1,8,0 1,9,0 8,9,0 14,9,2 2,10,0 9,10,0 6,11,0 8,11,0 5,12,0 "
      "19,12,3 184,12,1 12,13,0 6,13,0 9,14,0 6,14,0 16,14,3 7,15,0 "
      "14,15,0 15,16,0 16,17,0 16,18,0 17,18,0 12,19,0 18,19,0 12,20,0 "
      "16,21,0 20,22,0 19,23,0 17,23,0 21,24,0 20,25,0 26,25,2 53,25,1 "
      "24,26,0 22,26,0 21,27,0 20,28,0 22,29,0 14,29,1 22,30,0 28,30,0 "
      "26,31,0 30,31,0 25,32,0 29,32,0 25,33,0 26,33,0 30,34,0 26,34,0 "
      "34,35,0 29,35,0 29,36,0 33,36,0 33,37,0 34,37,0 31,38,0 34,38,0 "
      "33,39,0 31,39,0 33,40,0 40,41,0 36,42,0 38,42,0 35,43,0 38,44,0 "
      "41,45,0 39,46,0 44,46,0 41,47,0 42,48,0 45,48,0 46,49,0 43,49,0 "
      "48,50,0 42,50,0 50,50,2 50,50,3 48,51,0 46,52,0 48,52,0 46,53,0 "
      "50,53,0 48,54,0 47,54,0 51,55,0 52,55,0 52,56,0 50,57,0 72,57,1 "
      "51,58,0 58,59,0 53,59,0 58,60,0 55,60,0 55,61,0 54,61,0 60,62,0 "
      "58,63,0 62,63,0 59,64,0 57,65,0 60,66,0 58,66,0 61,67,0 65,68,0 "
      "70,68,3 63,69,0 183,69,2 68,70,0 66,71,0 65,72,0 66,72,0 70,73,0 "
      "69,73,0 68,74,0 71,75,0 70,76,0 69,76,0 76,76,3 71,77,0 69,77,0 "
      "74,78,0 72,79,0 78,79,0 72,80,0 76,80,0 77,81,0 80,81,0 77,82,0 "
      "134,82,2 80,83,0 81,83,0 83,84,0 158,84,2 82,85,0 80,85,0 80,86,0 "
      "79,86,0 85,87,0 86,87,0 81,88,0 86,88,0 87,89,0 88,89,0 85,90,0 "
      "89,91,0 87,91,0 97,91,1 85,92,0 86,92,0 85,93,0 87,93,0 93,94,0 "
      "90,95,0 92,95,0 94,96,0 95,96,0 91,97,0 89,97,0 95,98,0 96,98,0 "
      "92,99,0 94,100,0 96,100,0 100,101,0 94,102,0 95,102,0 95,103,0 "
      "98,103,0 96,104,0 100,104,0 100,105,0 100,106,0 99,106,0 105,107,0 "
      "101,107,0 103,108,0 66,108,2 105,109,0 107,109,0 103,110,0 "
      "104,111,0 108,111,0 109,112,0 104,112,0 109,113,0 108,113,0 "
      "107,114,0 108,114,0 107,115,0 110,115,0 108,116,0 109,116,0 "
      "116,117,0 111,117,0 116,118,0 112,118,0 111,119,0 118,119,0 "
      "116,120,0 116,121,0 120,121,0 115,122,0 115,123,0 119,123,0 "
      "120,124,0 119,124,0 117,125,0 119,125,0 118,126,0 121,126,0 "
      "121,127,0 120,127,0 123,128,0 128,128,3 126,129,0 124,129,0 "
      "124,130,0 128,131,0 129,132,0 131,132,0 132,132,3 131,133,0 "
      "127,133,0 129,134,0 126,134,0 131,135,0 134,135,0 128,136,0 "
      "130,136,0 136,137,0 131,137,0 137,138,0 132,138,0 137,139,0 "
      "132,139,0 132,140,0 139,140,0 138,141,0 133,141,0 140,142,0 "
      "138,142,0 147,142,1 137,143,0 140,143,0 138,144,0 141,144,0 "
      "141,145,0 143,146,0 141,146,0 142,147,0 141,147,0 145,148,0 "
      "143,148,0 147,149,0 143,149,0 147,150,0 144,150,0 147,151,0 "
      "143,151,0 145,152,0 148,152,0 152,153,0 149,153,0 147,154,0 "
      "152,154,0 149,155,0 152,156,0 150,156,0 156,156,2 152,157,0 "
      "149,157,0 151,158,0 150,158,0 152,159,0 156,159,0 154,160,0 "
      "156,161,0 159,161,0 157,162,0 162,163,0 161,163,0 163,164,0 "
      "157,164,0 163,165,0 161,166,0 159,167,0 163,167,0 167,167,2 "
      "165,168,0 166,169,0 165,169,0 166,170,0 173,170,2 165,171,0 "
      "166,171,0 164,172,0 165,173,0 170,173,0 166,174,0 168,175,0 "
      "173,175,0 174,176,0 14,176,2 173,177,0 174,178,0 172,178,0 "
      "178,179,0 173,180,0 174,180,0 177,181,0 173,181,0 176,182,0 "
      "177,182,0 175,183,0 180,183,0 177,184,0 182,184,0 181,185,0 "
      "177,185,0 183,186,0 185,186,0 179,187,0 186,187,0 183,188,0 "
      "186,189,0 185,189,0 182,190,0 185,190,0 188,191,0 187,192,0 "
      "185,193,0 190,193,0 189,194,0 186,194,0 194,195,0 190,195,0 "
      "194,196,0 195,196,0 195,197,0 191,197,0 192,198,0 196,198,0 "
      "191,199,0 194,199,0 199,199,1 ";
  auto problem = test::makeEmptyProblem(ProblemKind::ModuloProblem);
  for (unsigned latency : latencies)
    problem->addOperatorType(
        "t" + std::to_string(problem->operatorTypes.size()), latency);
  for (unsigned limit : limits)
    problem->addResource("r" + std::to_string(problem->resources.size()),
                         limit);
  llvm::SmallVector<llvm::StringRef> fields;
  llvm::StringRef(operations).split(fields, ' ', -1, /*KeepEmpty=*/false);
  for (llvm::StringRef field : fields) {
    llvm::SmallVector<llvm::StringRef> parts;
    field.split(parts, ':');
    std::vector<unsigned> uses;
    for (llvm::StringRef use : llvm::ArrayRef(parts).drop_front())
      uses.push_back(std::stoul(use.str()));
    problem->addOperation("", std::stoul(parts.front().str()), uses);
  }
  fields.clear();
  llvm::StringRef(dependences).split(fields, ' ', -1, /*KeepEmpty=*/false);
  for (llvm::StringRef field : fields) {
    llvm::SmallVector<llvm::StringRef> parts;
    field.split(parts, ',');
    problem->addDependence(std::stoul(parts[0].str()),
                           std::stoul(parts[1].str()),
                           std::stoul(parts[2].str()));
  }
  problem->finalize();
  return problem;
}

/// Runs the slack scheduler alone at `ii` with IMS's budget; a schedule it
/// returns is written to the view and verified.
std::optional<std::vector<int64_t>> scheduleBySlackAndVerify(Problem &problem,
                                                             uint64_t ii) {
  std::vector<DemandList> demands;
  if (llvm::Error error = collectDemands(problem, demands)) {
    ADD_FAILURE() << llvm::toString(std::move(error));
    return std::nullopt;
  }
  std::vector<unsigned> limits;
  numberResourcesInUse(problem, demands, limits);
  std::vector<unsigned> order;
  EXPECT_EQ(graph::lowestIndexFirstOrder(problem, false, order), kNone);
  std::vector<int64_t> earliest, height;
  EXPECT_TRUE(
      graph::computeLongestPaths(problem, ii, order, false, earliest).feasible);
  EXPECT_TRUE(graph::computeTails(problem, ii, order, false, height).feasible);
  std::optional<std::vector<int64_t>> time = scheduleModuloBySlack(
      problem, demands, limits, ii, earliest, height, 6 * problem.size());
  if (!time)
    return std::nullopt;
  int64_t first = *llvm::min_element(*time);
  for (unsigned i = 0; i < problem.size(); ++i)
    problem.operations[i].startTime = unsigned((*time)[i] - first);
  problem.initiationInterval = unsigned(ii);
  if (std::optional<Violation> violation = verifySolution(problem))
    ADD_FAILURE() << "II " << ii << ": " << violation->message;
  return time;
}
} // namespace

// Where every operation placed after its neighbours alone spends a long
// recurrence's slack before the cycle closes, the windows left by all
// placed operations keep it: the slack scheduler reaches MII, and so IMS.
TEST(SlackModuloScheduling, LongRecurrenceAtMII) {
  std::unique_ptr<Problem> problem = makeLongRecurrenceLoop();
  ASSERT_FALSE(checkInput(*problem));
  Bounds bounds = computeBounds(*problem);
  ASSERT_TRUE(bounds.mii && bounds.recMII);
  ASSERT_EQ(*bounds.mii, 102u);
  EXPECT_EQ(*bounds.recMII, 102u);
  EXPECT_TRUE(scheduleBySlackAndVerify(*problem, 102));
  std::unique_ptr<Problem> again = makeLongRecurrenceLoop();
  EXPECT_EQ(scheduleAndVerify(*again), 102u);
}

// Whatever it returns is valid, near MII and below ResMII (where it must
// give up within its budget).
TEST(SlackModuloScheduling, ValidOrNothing) {
  const LoopShape shapes[] = {{20, 1, 0}, {60, 2, 0}, {120, 2, 6}};
  unsigned found = 0;
  for (const LoopShape &shape : shapes)
    for (uint64_t seed = 0; seed < 20; ++seed) {
      std::unique_ptr<Problem> problem = makeRandomLoop(shape, seed * 7919);
      Bounds bounds = computeBounds(*problem);
      ASSERT_TRUE(bounds.mii && bounds.recMII && bounds.resMII);
      for (uint64_t ii = *bounds.mii; ii <= *bounds.mii + 2; ++ii)
        found += scheduleBySlackAndVerify(*problem, ii).has_value();
      if (*bounds.resMII > *bounds.recMII) {
        EXPECT_FALSE(scheduleBySlackAndVerify(*problem, *bounds.resMII - 1))
            << "seed " << seed;
      }
    }
  // Most of these loops fit at MII or just above.
  EXPECT_GT(found, 120u);
}
