//===- SATModuloTest.cpp - Exact scheduling on SAT ------------------------===//
//
// The SAT scheduler against the ILP scheduler on generated loops: where both
// prove an optimum, II and schedule length agree. Every schedule is
// verified. The hand-derived cases are in the lit tests.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"
#include "ssp/Scheduling/Schedulers.h"

#include "RandomInstances.h"
#include "TestProblems.h"
#include "exact/ILPFormulation.h"
#include "exact/SATEncoding.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <numeric>
#include <random>

using namespace orvane::ssp::sched;
using test::makespan;

namespace {
/// A small loop body in the manner of HLS: loads and stores on one memory
/// port, multiplications on a limited multiplier, divisions on a divider,
/// additions free; recurrences and accumulators. Fused operations take two
/// resources, which defeats the heuristic's II now and then.
test::RandomShape loopShape(ProblemKind kind, unsigned size) {
  test::RandomShape shape(kind, size);
  enum : unsigned { Load, Store, Mul, Add, Div };
  enum : unsigned { Port, Multiplier, Divider };
  shape.types = {{{2, 2}}, {{1, 1}}, {{3, 3}}, {{1, 1}}, {{4, 4}}};
  shape.resources = {{1, 2}, {1, 1}, {1, 1}};
  shape.choices = {{Load, {Port}, 2},
                   {Store, {Port}, 2},
                   {Mul, {Multiplier}, 4},
                   // A multiply-accumulate that reads memory itself.
                   {Mul, {Port, Multiplier}, 2},
                   {Div, {Divider}, 2},
                   {Div, {Port, Divider}, 1},
                   {Div, {Multiplier, Divider}, 1},
                   {Add, {}, 4}};
  shape.inputs = {1, 2};
  shape.window = 4;
  shape.backEdges = {1, 1 + size / 6};
  shape.backDistance = {1, 2};
  return shape;
}

struct Result {
  ScheduleOutcome outcome;
  unsigned ii = 0, length = 0;
  /// II (for the cyclic models) and length both proven optimal.
  bool proven = false;
};

Result run(Problem &problem, llvm::StringRef scheduler,
           unsigned budgetFactor = 6) {
  SchedulerOptions options;
  options.scheduler = scheduler.str();
  options.budgetFactor = budgetFactor;
  options.timeLimit = 0;
  problem.clearSolution();
  llvm::Expected<ScheduleOutcome> outcome = schedule(problem, options);
  EXPECT_TRUE(bool(outcome))
      << scheduler.str() << ": " << llvm::toString(outcome.takeError());
  Result result;
  if (!outcome)
    return result;
  std::optional<Violation> violation = verifySolution(problem);
  EXPECT_FALSE(violation) << scheduler.str() << ": " << violation->message;
  result.outcome = *outcome;
  result.ii = problem.initiationInterval.value_or(0);
  result.length = makespan(problem);
  result.proven = outcome->provenOptimal;
  if (isCyclic(*problem.kind))
    result.proven &=
        llvm::StringRef(outcome->status)
            .contains("length " + std::to_string(result.length) + " (optimal)");
  return result;
}

/// The SAT scheduler seeded with IMS's schedule an II longer: the operation
/// that ends last and everything that depends on it, over any distance, a
/// whole II later, which keeps every dependence and row. Its length search
/// then has a step or more to find below the seed.
Result runSATFromLongerSeed(Problem &problem) {
  SchedulerOptions options;
  options.scheduler = "sat";
  options.budgetFactor = 1;
  options.timeLimit = 0;
  problem.clearSolution();
  auto longer = [](Problem &problem, const SchedulerOptions &options,
                   const InstanceAnalysis &analysis) {
    llvm::Expected<ScheduleOutcome> outcome =
        scheduleIterativeModulo(problem, options, analysis);
    if (!outcome)
      return outcome;
    unsigned last = 0;
    for (unsigned op = 0, n = problem.size(); op < n; ++op)
      if (*problem.operations[op].startTime + problem.getLatency(op) >
          *problem.operations[last].startTime + problem.getLatency(last))
        last = op;
    std::vector<char> reached(problem.size(), 0);
    std::vector<unsigned> work{last};
    reached[last] = 1;
    while (!work.empty()) {
      unsigned op = work.back();
      work.pop_back();
      *problem.operations[op].startTime += *problem.initiationInterval;
      for (unsigned e : problem.getOutEdges(op)) {
        unsigned target = problem.dependences[e].target;
        if (!reached[target]) {
          reached[target] = 1;
          work.push_back(target);
        }
      }
    }
    return outcome;
  };
  llvm::Expected<ScheduleOutcome> outcome =
      scheduleSAT(problem, options, longer);
  Result result;
  EXPECT_TRUE(bool(outcome)) << llvm::toString(outcome.takeError());
  if (!outcome)
    return result;
  std::optional<Violation> violation = verifySolution(problem);
  EXPECT_FALSE(violation) << violation->message;
  result.outcome = *outcome;
  result.ii = problem.initiationInterval.value_or(0);
  result.length = makespan(problem);
  result.proven =
      outcome->provenOptimal &&
      llvm::StringRef(outcome->status)
          .contains("length " + std::to_string(result.length) + " (optimal)");
  return result;
}
} // namespace

// Generated loops, scheduled from a heuristic seed on a small budget: every
// SAT result is proven and no worse than the seed. The ILP scheduler checks
// the first ones and every loop where the seed misses the optimal II (the
// SAT scheduler then extends a reduced model to the whole loop; the range
// holds three such loops); on those, SAT from a seed an II longer proves
// the same II and length.
TEST(SATModuloTest, AgreesWithILPOnGeneratedLoops) {
  unsigned compared = 0, heuristicIIAbove = 0;
  for (uint64_t seed = 3100; seed < 3200; ++seed) {
    auto problem = test::makeRandomInstance(
        loopShape(ProblemKind::ModuloProblem, 8 + seed % 20), seed);
    Result sat = run(*problem, "sat", /*budgetFactor=*/1);
    Result ims = run(*problem, "ims", /*budgetFactor=*/1);
    ASSERT_TRUE(sat.proven) << "seed " << seed << ": " << sat.outcome.status;
    EXPECT_LE(sat.ii, ims.ii) << "seed " << seed;
    bool missedII = ims.ii > sat.ii;
    if (ims.ii == sat.ii) {
      EXPECT_LE(sat.length, ims.length) << "seed " << seed;
    }
    if (seed >= 3125 && !missedII)
      continue;
    Result ilp = run(*problem, "ilp");
    if (!ilp.proven)
      continue;
    ++compared;
    EXPECT_EQ(sat.ii, ilp.ii) << "seed " << seed;
    EXPECT_EQ(sat.length, ilp.length) << "seed " << seed;
    heuristicIIAbove += missedII;
    Result fromLonger = runSATFromLongerSeed(*problem);
    EXPECT_TRUE(fromLonger.proven)
        << "seed " << seed << ": " << fromLonger.outcome.status;
    EXPECT_EQ(fromLonger.ii, sat.ii) << "seed " << seed;
    EXPECT_EQ(fromLonger.length, sat.length) << "seed " << seed;
  }
  EXPECT_GE(compared, 25u);
  EXPECT_GT(heuristicIIAbove, 0u);
}

TEST(SATModuloTest, AgreesWithILPOnMakespan) {
  for (uint64_t seed = 0; seed < 40; ++seed) {
    auto problem = test::makeRandomInstance(
        loopShape(ProblemKind::SharedOperatorsProblem, 6 + seed % 11), seed);
    Result sat = run(*problem, "sat");
    Result ilp = run(*problem, "ilp");
    ASSERT_TRUE(sat.proven) << "seed " << seed << ": " << sat.outcome.status;
    if (ilp.proven) {
      EXPECT_EQ(sat.length, ilp.length) << "seed " << seed;
    }
  }
}

namespace {
/// Loops where most operations have no binding demand: adds that fan in
/// and out between the loads, stores and multiplies, so that the paths
/// between the limited operations run through several of them.
test::RandomShape sparseShape(ProblemKind kind, unsigned size) {
  test::RandomShape shape = loopShape(kind, size);
  enum : unsigned { Load, Store, Mul, Add, Div };
  enum : unsigned { Port, Multiplier };
  shape.choices = {{Load, {Port}, 1},
                   {Store, {Port}, 1},
                   {Mul, {Multiplier}, 1},
                   {Mul, {Port, Multiplier}, 2},
                   {Add, {}, 8}};
  shape.resources = {{1, 1}, {1, 1}};
  shape.inputs = {1, 3};
  shape.window = 6;
  shape.backEdges = {1, 1 + size / 3};
  return shape;
}

/// The SAT scheduler with `encoding`; the modulo models without a seed, so
/// that every II from MII up is decided by a formula.
Result runSATWith(Problem &problem, SatEncoding encoding) {
  SchedulerOptions options;
  options.scheduler = "sat";
  options.budgetFactor = 1;
  options.timeLimit = 0;
  problem.clearSolution();
  auto list = [](Problem &problem, const SchedulerOptions &options,
                 const InstanceAnalysis &) {
    return scheduleList(problem, options);
  };
  llvm::Expected<ScheduleOutcome> outcome = scheduleSATWith(
      problem, options,
      isCyclic(*problem.kind) ? SeedScheduler() : SeedScheduler(list),
      encoding);
  Result result;
  EXPECT_TRUE(bool(outcome)) << llvm::toString(outcome.takeError());
  if (!outcome)
    return result;
  std::optional<Violation> violation = verifySolution(problem);
  EXPECT_FALSE(violation) << violation->message;
  result.outcome = *outcome;
  result.ii = problem.initiationInterval.value_or(0);
  result.length = makespan(problem);
  result.proven =
      outcome->provenOptimal && outcome->latency && outcome->latency->optimal;
  return result;
}
} // namespace

// The formulas over the limited operations alone, with the paths between
// them (and at first only the nearly full resources' users), decide every
// II and length as the formulas over all operations do: both prove the
// same optima, and the operations projected out find their places in a
// verified schedule.
TEST(SATModuloTest, ProjectionKeepsEveryAnswer) {
  struct Case {
    const char *name;
    test::RandomShape (*shape)(ProblemKind, unsigned);
    ProblemKind kind;
  } cases[] = {
      {"HLS-like loops", loopShape, ProblemKind::ModuloProblem},
      {"sparse loops", sparseShape, ProblemKind::ModuloProblem},
      {"sparse bodies", sparseShape, ProblemKind::SharedOperatorsProblem},
  };
  for (const Case &c : cases)
    for (uint64_t seed = 3400; seed < 3500; ++seed) {
      auto problem =
          test::makeRandomInstance(c.shape(c.kind, 10 + seed % 31), seed);
      Result projected = runSATWith(*problem, SatEncoding::Projected);
      Result whole = runSATWith(*problem, SatEncoding::Whole);
      ASSERT_TRUE(projected.proven && whole.proven)
          << c.name << ", seed " << seed << ": " << projected.outcome.status
          << " / " << whole.outcome.status;
      EXPECT_EQ(projected.ii, whole.ii) << c.name << ", seed " << seed;
      EXPECT_EQ(projected.length, whole.length) << c.name << ", seed " << seed;
    }
}

namespace {
/// The slots' bound at `ii` with the upper end far above any optimum.
int64_t slotBound(const Problem &problem, unsigned ii, int64_t *pathBound) {
  ilp::ProgramInputs inputs(problem);
  std::vector<int64_t> earliest = *inputs.earliestStarts(ii);
  std::vector<int64_t> tail = inputs.tails(ii);
  *pathBound = inputs.lengthLowerBound(earliest, tail);
  return inputs.slotLengthBound(ii, earliest, tail, *pathBound,
                                *pathBound * 4 + 64);
}
} // namespace

// Two loads on one port, the second at the end of a chain from the first
// that takes a multiple of the II: at the critical path both start in slot
// 0, so one of them waits a step. The bound sees it, and the scheduler
// proves the length at the bound.
TEST(SATModuloTest, SlotBoundSeesLoadsInOneSlot) {
  auto problem = test::makeEmptyProblem(ProblemKind::ModuloProblem);
  problem->addOperatorType("load", 2);
  problem->addOperatorType("add", 2);
  problem->addResource("port", 1);
  problem->addOperation("a", 0, {0});
  problem->addOperation("x", 1);
  problem->addOperation("b", 0, {0});
  problem->addDependence(0, 1, 0);
  problem->addDependence(1, 2, 0);
  problem->finalize();
  int64_t pathBound = 0;
  EXPECT_EQ(slotBound(*problem, 2, &pathBound), 7);
  EXPECT_EQ(pathBound, 6);
  Result sat = run(*problem, "sat");
  EXPECT_EQ(sat.ii, 2u);
  EXPECT_EQ(sat.length, 7u);
  EXPECT_TRUE(sat.proven) << sat.outcome.status;
}

// On generated loops the bound at the optimal II never exceeds the length
// CBC proves there, and it rises above the critical path on some of them.
TEST(SATModuloTest, SlotBoundNeverExceedsProvenLength) {
  unsigned compared = 0, raised = 0;
  for (uint64_t seed = 3300; seed < 3360; ++seed) {
    auto problem = test::makeRandomInstance(
        loopShape(ProblemKind::ModuloProblem, 6 + seed % 16), seed);
    Result ilp = run(*problem, "ilp");
    if (!ilp.proven)
      continue;
    ++compared;
    int64_t pathBound = 0;
    int64_t bound = slotBound(*problem, ilp.ii, &pathBound);
    EXPECT_LE(bound, int64_t(ilp.length)) << "seed " << seed;
    EXPECT_GE(bound, pathBound) << "seed " << seed;
    raised += bound > pathBound;
  }
  EXPECT_GE(compared, 40u);
  EXPECT_GT(raised, 0u);
}

// The same loop with its operations and dependences in another order gets
// the same schedule, operation by operation: the solver's search follows
// the order of the formula's variables, which must come from the loop. No
// seed, whose schedule would follow the order given.
TEST(SATModuloTest, ScheduleIndependentOfOperationOrder) {
  for (uint64_t seed = 3300; seed < 3312; ++seed) {
    auto problem = test::makeRandomInstance(
        loopShape(ProblemKind::ModuloProblem, 20 + seed % 20), seed);
    std::vector<unsigned> order(problem->size());
    std::iota(order.begin(), order.end(), 0u);
    std::mt19937_64 rng(seed);
    std::shuffle(order.begin(), order.end(), rng);
    Problem shuffled;
    problem->copyRenumbered(order, shuffled);
    SchedulerOptions options;
    options.timeLimit = 0;
    std::string status[2];
    Problem *both[2] = {problem.get(), &shuffled};
    for (unsigned i = 0; i < 2; ++i) {
      llvm::Expected<ScheduleOutcome> outcome =
          scheduleSAT(*both[i], options, nullptr);
      ASSERT_TRUE(bool(outcome)) << llvm::toString(outcome.takeError());
      std::optional<Violation> violation = verifySolution(*both[i]);
      ASSERT_FALSE(violation) << "seed " << seed << ": " << violation->message;
      status[i] = outcome->status;
    }
    EXPECT_EQ(status[0], status[1]) << "seed " << seed;
    EXPECT_EQ(problem->initiationInterval, shuffled.initiationInterval)
        << "seed " << seed;
    for (unsigned i = 0; i < order.size(); ++i)
      EXPECT_EQ(problem->operations[order[i]].startTime,
                shuffled.operations[i].startTime)
          << "seed " << seed << ", operation " << order[i];
  }
}
