//===- ExactILPTest.cpp - Exact scheduling on CBC -------------------------===//
//
// The exact results are compared with exhaustive searches on small random
// instances, and with the heuristics; every schedule is verified.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"

#include "RandomInstances.h"
#include "ReferenceOracles.h"
#include "TestProblems.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <functional>

using namespace orvane::ssp::sched;
using test::bruteForceMakespan;
using test::bruteForceModuloFeasible;
using test::makespan;

namespace {
/// A small random instance on two resources of limit 1 and 2; operations
/// may use both, or one twice. Modulo instances get back edges.
std::unique_ptr<Problem> makeRandom(ProblemKind kind, unsigned size,
                                    uint64_t seed) {
  test::RandomShape shape(kind, size);
  shape.types = {{{1, 1}}, {{2, 2}}, {{3, 3}}, {{0, 0}}};
  shape.resources = {{1, 1}, {2, 2}};
  const std::vector<unsigned> uses[] = {{0}, {1}, {1, 1}, {0, 1}, {}};
  for (unsigned type = 0; type < shape.types.size(); ++type)
    for (const std::vector<unsigned> &use : uses)
      shape.choices.push_back({type, use});
  shape.backEdges = {1, 2};
  shape.backDistance = {1, 2};
  return test::makeRandomInstance(shape, seed);
}

/// `count` copies of a gadget on which list scheduling loses a step: @a and
/// @b head equally long paths on one ALU, and only @b first lets its two
/// successors use the memory port early. The first operations of all copies
/// also share a bus of limit 2, which couples them.
std::unique_ptr<Problem> makeGadgets(unsigned count) {
  auto problem = test::makeEmptyProblem(ProblemKind::SharedOperatorsProblem);
  unsigned two = problem->addOperatorType("two", 2);
  unsigned three = problem->addOperatorType("three", 3);
  unsigned bus = problem->addResource("bus", 2);
  std::vector<unsigned> alu, mem;
  for (unsigned k = 0; k < count; ++k) {
    alu.push_back(
        problem->addResource(problem->save("alu" + std::to_string(k)), 1));
    mem.push_back(
        problem->addResource(problem->save("mem" + std::to_string(k)), 1));
  }
  for (unsigned k = 0; k < count; ++k) {
    unsigned a = problem->addOperation("", two, {alu[k], bus});
    unsigned b = problem->addOperation("", two, {alu[k], bus});
    unsigned c = problem->addOperation("", three, {alu[k]});
    unsigned d = problem->addOperation("", two, {mem[k]});
    unsigned e = problem->addOperation("", two, {mem[(k + 1) % count]});
    problem->addDependence(a, c);
    problem->addDependence(b, d);
    problem->addDependence(b, e);
  }
  problem->finalize();
  return problem;
}

// No time limit unless a test asks for one: the tests check proofs, and a
// loaded machine must not turn one into a timeout.
llvm::Expected<ScheduleOutcome> run(Problem &problem, llvm::StringRef scheduler,
                                    double timeLimit = 0.0) {
  SchedulerOptions options;
  options.scheduler = scheduler.str();
  options.timeLimit = timeLimit;
  return schedule(problem, options);
}

void expectVerified(const Problem &problem) {
  std::optional<Violation> violation = verifySolution(problem);
  EXPECT_FALSE(violation) << violation->message;
}
} // namespace

// The exact makespan is the exhaustive search's, proven optimal, never worse
// than list scheduling's; over the seeds the list scheduler misses it at
// least once, so the instances are not trivial.
TEST(ExactILPTest, MakespanMatchesExhaustiveSearch) {
  unsigned heuristicWorse = 0;
  for (uint64_t seed = 61; seed <= 100; ++seed) {
    std::unique_ptr<Problem> problem =
        makeRandom(ProblemKind::SharedOperatorsProblem, 10, seed);
    ASSERT_TRUE(static_cast<bool>(run(*problem, "list")));
    expectVerified(*problem);
    unsigned heuristic = makespan(*problem);

    llvm::Expected<ScheduleOutcome> outcome = run(*problem, "ilp");
    ASSERT_TRUE(static_cast<bool>(outcome))
        << llvm::toString(outcome.takeError());
    expectVerified(*problem);
    unsigned exact = makespan(*problem);
    EXPECT_TRUE(outcome->provenOptimal) << "seed " << seed;
    EXPECT_EQ(outcome->bound, exact) << "seed " << seed;
    EXPECT_FALSE(outcome->timeLimitReached);
    EXPECT_EQ(exact, bruteForceMakespan(*problem, heuristic))
        << "seed " << seed;
    EXPECT_LE(exact, heuristic);
    heuristicWorse += exact < heuristic;
  }
  EXPECT_GT(heuristicWorse, 0u);
}

// The exact II is the least II the exhaustive search finds feasible, and
// never above iterative modulo scheduling's.
TEST(ExactILPTest, IIMatchesExhaustiveSearch) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::unique_ptr<Problem> problem =
        makeRandom(ProblemKind::ModuloProblem, 6, seed);
    ASSERT_TRUE(static_cast<bool>(run(*problem, "ims")));
    expectVerified(*problem);
    unsigned heuristic = *problem->initiationInterval;

    llvm::Expected<ScheduleOutcome> outcome = run(*problem, "ilp");
    ASSERT_TRUE(static_cast<bool>(outcome))
        << llvm::toString(outcome.takeError());
    expectVerified(*problem);
    unsigned exact = *problem->initiationInterval;
    EXPECT_TRUE(outcome->provenOptimal) << "seed " << seed;
    EXPECT_EQ(outcome->bound, exact);
    EXPECT_LE(exact, heuristic);
    EXPECT_TRUE(bruteForceModuloFeasible(*problem, exact)) << "seed " << seed;
    for (unsigned ii = 1; ii < exact; ++ii)
      EXPECT_FALSE(bruteForceModuloFeasible(*problem, ii))
          << "seed " << seed << ", II " << ii;
  }
}

// The same instance gives the same schedule every time, also when the
// solver has to search (the gadgets) and on more threads.
TEST(ExactILPTest, Deterministic) {
  std::vector<std::function<std::unique_ptr<Problem>()>> makers = {
      [] { return makeRandom(ProblemKind::SharedOperatorsProblem, 12, 7); },
      [] { return makeRandom(ProblemKind::ModuloProblem, 12, 7); },
      [] { return makeGadgets(8); }};
  for (auto &make : makers) {
    std::vector<std::optional<unsigned>> first;
    for (unsigned threads : {1u, 1u, 2u}) {
      std::unique_ptr<Problem> problem = make();
      SchedulerOptions options;
      options.scheduler = "ilp";
      options.threads = threads;
      options.timeLimit = 0;
      llvm::Expected<ScheduleOutcome> outcome = schedule(*problem, options);
      ASSERT_TRUE(static_cast<bool>(outcome))
          << llvm::toString(outcome.takeError());
      EXPECT_TRUE(outcome->provenOptimal);
      expectVerified(*problem);
      std::vector<std::optional<unsigned>> starts;
      for (const Operation &op : problem->operations)
        starts.push_back(op.startTime);
      starts.push_back(problem->initiationInterval);
      if (first.empty())
        first = starts;
      EXPECT_EQ(starts, first);
    }
  }
}

// Stopped by a very short time limit, the scheduler still returns a valid
// schedule and a bound below its makespan, not claiming optimality.
TEST(ExactILPTest, TimeLimitKeepsBestSchedule) {
  // Fifty gadgets: the heuristic is off by one and closing the gap takes
  // about a second.
  std::unique_ptr<Problem> problem = makeGadgets(50);
  llvm::Expected<ScheduleOutcome> outcome = run(*problem, "ilp", 0.01);
  ASSERT_TRUE(static_cast<bool>(outcome))
      << llvm::toString(outcome.takeError());
  expectVerified(*problem);
  EXPECT_TRUE(outcome->timeLimitReached);
  EXPECT_FALSE(outcome->provenOptimal);
  ASSERT_TRUE(outcome->bound.has_value());
  EXPECT_LT(*outcome->bound, makespan(*problem));
  EXPECT_NE(outcome->status.find("time limit"), std::string::npos)
      << outcome->status;
}

// A deadline that has already passed when the run starts: no solve runs,
// for either model, and the result is the heuristic schedule (one try per
// II for iterative modulo scheduling) with the bound proved so far, marked
// as stopped by the time limit.
TEST(ExactILPTest, PassedDeadlineReturnsTheHeuristicSchedule) {
  for (ProblemKind kind :
       {ProblemKind::SharedOperatorsProblem, ProblemKind::ModuloProblem}) {
    unsigned stopped = 0;
    for (uint64_t seed = 0; seed < 40; ++seed) {
      std::unique_ptr<Problem> problem = makeRandom(kind, 12, seed);
      SchedulerOptions options;
      options.scheduler = "ilp";
      options.deadline =
          std::chrono::steady_clock::now() - std::chrono::seconds(1);
      llvm::Expected<ScheduleOutcome> outcome = schedule(*problem, options);
      ASSERT_TRUE(static_cast<bool>(outcome))
          << llvm::toString(outcome.takeError());
      expectVerified(*problem);
      ASSERT_TRUE(outcome->bound.has_value());
      if (outcome->provenOptimal)
        continue; // the heuristic met the lower bound
      EXPECT_TRUE(outcome->timeLimitReached) << outcome->status;
      ++stopped;
    }
    EXPECT_GT(stopped, 0u) << "no instance needed the solver";
  }
}
