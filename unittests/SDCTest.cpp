//===- SDCTest.cpp - SDC scheduling on CLP and LEMON ----------------------===//
//
// Both solvers must give the same, verified schedule; the objectives must
// reach their optimum (checked against properties computed here).
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"

#include "RandomInstances.h"
#include "TestProblems.h"

#include "gtest/gtest.h"

#include <algorithm>

using namespace orvane::ssp::sched;
using test::makespan;

namespace {
/// A random graph of `size` operations, each depending on up to two of the
/// ten before it; cyclic kinds get back edges with distances, chaining kinds
/// combinational operators with delays.
std::unique_ptr<Problem> makeRandom(ProblemKind kind, unsigned size,
                                    uint64_t seed) {
  test::RandomShape shape(kind, size);
  // and, add, mul, ld; delays in hundredths.
  shape.types = {{{0, 0}, {30, 30}, {30, 30}},
                 {{0, 0}, {45, 45}, {45, 45}},
                 {{2, 2}, {20, 20}, {60, 60}},
                 {{1, 1}, {0, 0}, {50, 50}}};
  shape.inputs = {0, 2};
  shape.window = 10;
  shape.backEdges = {size / 8, size / 8};
  shape.backDistance = {1, 3};
  return test::makeRandomInstance(shape, seed);
}

SchedulerOptions sdcOptions(llvm::StringRef objective, llvm::StringRef solver) {
  SchedulerOptions options;
  options.scheduler = "sdc";
  options.objective = *parseObjective(objective);
  if (!solver.empty())
    options.solver = *parseSolver(solver);
  options.cycleTime = 1.0;
  return options;
}

void scheduleAndVerify(Problem &problem, const SchedulerOptions &options) {
  llvm::Expected<ScheduleOutcome> outcome = schedule(problem, options);
  ASSERT_TRUE(static_cast<bool>(outcome))
      << llvm::toString(outcome.takeError());
  CheckOptions check;
  check.cycleTime = options.cycleTime;
  std::optional<Violation> violation = verifySolution(problem, check);
  ASSERT_FALSE(violation) << violation->message;
}

struct Solution {
  std::vector<std::optional<unsigned>> t;
  std::vector<std::optional<double>> z;
  std::optional<unsigned> ii;
  bool operator==(const Solution &other) const {
    return t == other.t && z == other.z && ii == other.ii;
  }
};

Solution solutionOf(const Problem &problem) {
  Solution solution;
  for (const Operation &op : problem.operations) {
    solution.t.push_back(op.startTime);
    solution.z.push_back(op.startTimeInCycle);
  }
  solution.ii = problem.initiationInterval;
  return solution;
}

/// Can operation `op` start one step later (earlier with `delta` -1) with all
/// others in place, within makespan `length`?
bool canMove(const Problem &problem, unsigned op, int delta, unsigned length) {
  int64_t t = int64_t(*problem.operations[op].startTime) + delta;
  if (t < 0 || t + problem.getLatency(op) > length)
    return false;
  unsigned ii = problem.initiationInterval.value_or(0);
  auto start = [&](unsigned i) {
    return i == op ? t : int64_t(*problem.operations[i].startTime);
  };
  for (const Dependence &dep : problem.dependences)
    if (start(dep.target) + int64_t(dep.distance) * ii <
        start(dep.source) + problem.getLatency(dep.source))
      return false;
  return true;
}

struct KindCase {
  ProblemKind kind;
  unsigned size;
};

class SDCRandomTest : public testing::TestWithParam<KindCase> {};
} // namespace

// The LP on CLP and the min-cost flow on LEMON agree on every objective, and
// each schedule verifies.
TEST_P(SDCRandomTest, SolversAgree) {
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    for (llvm::StringRef objective : {"latency", "sum", "asap"}) {
      std::unique_ptr<Problem> clp =
          makeRandom(GetParam().kind, GetParam().size, seed);
      std::unique_ptr<Problem> lemon =
          makeRandom(GetParam().kind, GetParam().size, seed);
      scheduleAndVerify(*clp, sdcOptions(objective, "clp"));
      scheduleAndVerify(*lemon, sdcOptions(objective, "lemon"));
      EXPECT_TRUE(solutionOf(*clp) == solutionOf(*lemon))
          << "seed " << seed << ", objective " << objective.str();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SDCRandomTest,
    testing::Values(KindCase{ProblemKind::Basic, 60},
                    KindCase{ProblemKind::CyclicProblem, 60},
                    KindCase{ProblemKind::ChainingProblem, 60},
                    KindCase{ProblemKind::ChainingCyclicProblem, 60},
                    KindCase{ProblemKind::Basic, 1},
                    KindCase{ProblemKind::CyclicProblem, 2}));

// Without chaining the objectives reach their optimum: the makespan is the
// critical path; `sum` and `asap` start each operation as early as it can,
// `latency` as late as the makespan allows (no operation can move alone).
// Cyclic instances get the smallest feasible II, RecMII.
TEST(SDCTest, ObjectivesReachTheirOptimum) {
  for (ProblemKind kind : {ProblemKind::Basic, ProblemKind::CyclicProblem}) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      for (llvm::StringRef objective : {"latency", "sum", "asap"}) {
        std::unique_ptr<Problem> problem = makeRandom(kind, 80, seed);
        scheduleAndVerify(*problem, sdcOptions(objective, ""));
        if (kind == ProblemKind::CyclicProblem) {
          EXPECT_EQ(problem->initiationInterval, getRecMII(*problem));
        } else {
          EXPECT_EQ(makespan(*problem), getCriticalPathLength(*problem));
        }
        unsigned length = makespan(*problem);
        int delta = objective == "latency" ? 1 : -1;
        for (unsigned op = 0; op < problem->size(); ++op)
          EXPECT_FALSE(canMove(*problem, op, delta, length))
              << objective.str() << ": " << problem->describeOperation(op)
              << " can move by " << delta;
      }
    }
  }
}

// A chain of combinational operators longer than the cycle time is cut into
// cycles: 0.45 per operator, cycle time 1, two per cycle.
TEST(SDCTest, ChainingCutsLongPaths) {
  Problem problem;
  problem.kind = ProblemKind::ChainingProblem;
  problem.problemName = "ChainingProblem";
  unsigned add = problem.addOperatorType("add", 0, 0.45, 0.45);
  for (unsigned i = 0; i < 6; ++i) {
    problem.addOperation(problem.save("a" + std::to_string(i)), add);
    if (i)
      problem.addDependence(i - 1, i);
  }
  problem.finalize();
  scheduleAndVerify(problem, sdcOptions("sum", ""));
  for (unsigned i = 0; i < 6; ++i) {
    EXPECT_EQ(problem.operations[i].startTime, i / 2);
    EXPECT_NEAR(*problem.operations[i].startTimeInCycle, (i % 2) * 0.45, 1e-9);
  }
}

TEST(SDCTest, GivenIIIsKeptOrRefused) {
  Problem problem;
  problem.kind = ProblemKind::CyclicProblem;
  problem.problemName = "CyclicProblem";
  unsigned mul = problem.addOperatorType("mul", 3);
  problem.addOperation("a", mul);
  problem.addOperation("b", mul);
  problem.addDependence(0, 1);
  problem.addDependence(1, 0, 1);
  problem.finalize();

  problem.initiationInterval = 8;
  scheduleAndVerify(problem, sdcOptions("latency", ""));
  EXPECT_EQ(problem.initiationInterval, 8u);

  for (llvm::StringRef solver : {"clp", "lemon"}) {
    problem.clearSolution();
    problem.initiationInterval = 5;
    llvm::Expected<ScheduleOutcome> outcome =
        schedule(problem, sdcOptions("latency", solver));
    ASSERT_FALSE(static_cast<bool>(outcome));
    std::string message = llvm::toString(outcome.takeError());
    EXPECT_NE(message.find("II 5"), std::string::npos) << message;
    EXPECT_NE(message.find("infeasible"), std::string::npos) << message;
  }
}
