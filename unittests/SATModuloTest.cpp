//===- SATModuloTest.cpp - Exact scheduling on SAT ------------------------===//
//
// The SAT scheduler against the ILP scheduler on generated loops: where both
// prove an optimum, II and schedule length agree. Every schedule is
// verified. The hand-derived cases are in the lit tests.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"
#include "ssp/Scheduling/Schedulers.h"

#include "SchedulingTestSupport.h"

#include "gtest/gtest.h"

using namespace orvane::ssp::sched;
using test::makespan;

namespace {
/// A small loop body in the manner of HLS: loads and stores on one memory
/// port, multiplications on a limited multiplier, additions free; a
/// recurrence through memory (store to a later load) and accumulators. Fused
/// operations take both resources, which defeats the heuristic's II now and
/// then.
std::unique_ptr<Problem> makeLoop(ProblemKind kind, unsigned size,
                                  uint64_t seed) {
  test::RandomPick pick(seed);
  auto problem = test::makeEmptyProblem(kind);
  unsigned load = problem->addOperatorType("load", 2);
  unsigned store = problem->addOperatorType("store", 1);
  unsigned mul = problem->addOperatorType("mul", 3);
  unsigned add = problem->addOperatorType("add", 1);
  unsigned port = problem->addResource("port", pick(1, 2));
  unsigned multiplier = problem->addResource("multiplier", 1);
  unsigned divider = problem->addResource("divider", 1);
  unsigned div = problem->addOperatorType("div", 4);
  std::vector<unsigned> stores;
  for (unsigned i = 0; i < size; ++i) {
    switch (pick(0, 8)) {
    case 0:
      problem->addOperation("", load, {port});
      break;
    case 1:
      problem->addOperation("", store, {port});
      stores.push_back(i);
      break;
    case 2:
    case 3:
      problem->addOperation("", mul, {multiplier});
      break;
    case 4:
      // A multiply-accumulate that reads memory itself.
      problem->addOperation("", mul, {port, multiplier});
      break;
    case 5:
      problem->addOperation("", div, {divider});
      break;
    case 6:
      problem->addOperation("", div, {pick(0, 1) ? port : multiplier, divider});
      break;
    default:
      problem->addOperation("", add);
    }
    if (i > 0)
      for (unsigned k = pick(1, 2); k > 0; --k)
        problem->addDependence(pick(i > 4 ? i - 4 : 0, i - 1), i);
  }
  if (isCyclic(kind)) {
    for (unsigned s : stores)
      if (pick(0, 1)) {
        // One pick per statement: argument order would differ by compiler.
        unsigned target = pick(0, s);
        problem->addDependence(s, target, pick(1, 2));
      }
    unsigned accumulator = pick(0, size - 1);
    problem->addDependence(accumulator, accumulator, 1);
  }
  problem->finalize();
  return problem;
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
} // namespace

// Generated loops, scheduled from a heuristic seed on a small budget: every
// SAT result is proven and no worse than the seed. The ILP scheduler checks
// the first ones and every loop where the seed misses the optimal II (the
// SAT scheduler then extends a reduced model to the whole loop; the range
// holds two such loops).
TEST(SATModuloTest, AgreesWithILPOnGeneratedLoops) {
  unsigned compared = 0, heuristicIIAbove = 0, heuristicLonger = 0;
  for (uint64_t seed = 1300; seed < 1400; ++seed) {
    auto problem = makeLoop(ProblemKind::ModuloProblem, 8 + seed % 20, seed);
    Result sat = run(*problem, "sat", /*budgetFactor=*/1);
    Result ims = run(*problem, "ims", /*budgetFactor=*/1);
    ASSERT_TRUE(sat.proven) << "seed " << seed << ": " << sat.outcome.status;
    EXPECT_LE(sat.ii, ims.ii) << "seed " << seed;
    bool missedII = ims.ii > sat.ii;
    if (seed >= 1325 && !missedII)
      continue;
    Result ilp = run(*problem, "ilp");
    if (!ilp.proven)
      continue;
    ++compared;
    EXPECT_EQ(sat.ii, ilp.ii) << "seed " << seed;
    EXPECT_EQ(sat.length, ilp.length) << "seed " << seed;
    heuristicIIAbove += missedII;
    heuristicLonger += ims.ii == sat.ii && ims.length > sat.length;
  }
  EXPECT_GE(compared, 25u);
  EXPECT_GT(heuristicIIAbove, 0u);
  EXPECT_GT(heuristicLonger, 0u);
}

TEST(SATModuloTest, AgreesWithILPOnMakespan) {
  for (uint64_t seed = 0; seed < 40; ++seed) {
    auto problem =
        makeLoop(ProblemKind::SharedOperatorsProblem, 6 + seed % 11, seed);
    Result sat = run(*problem, "sat");
    Result ilp = run(*problem, "ilp");
    ASSERT_TRUE(sat.proven) << "seed " << seed << ": " << sat.outcome.status;
    if (ilp.proven) {
      EXPECT_EQ(sat.length, ilp.length) << "seed " << seed;
    }
  }
}
