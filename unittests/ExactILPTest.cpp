//===- ExactILPTest.cpp - Exact scheduling on CBC -------------------------===//
//
// The exact results are compared with exhaustive searches on small random
// instances, and with the heuristics; every schedule is verified.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"

#include "SchedulingTestSupport.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <functional>
#include <random>

using namespace orvane::ssp::sched;
using test::makespan;

namespace {
/// A small random instance on two resources of limit 1 and 2; operations
/// may use both, or one twice. Modulo instances get back edges.
std::unique_ptr<Problem> makeRandom(ProblemKind kind, unsigned size,
                                    uint64_t seed) {
  test::RandomPick pick(seed);
  auto problem = test::makeEmptyProblem(kind);
  unsigned types[] = {problem->addOperatorType("one", 1),
                      problem->addOperatorType("two", 2),
                      problem->addOperatorType("three", 3),
                      problem->addOperatorType("wire", 0)};
  unsigned port = problem->addResource("port", 1);
  unsigned dsp = problem->addResource("dsp", 2);
  for (unsigned i = 0; i < size; ++i) {
    unsigned type = types[pick(0, 3)];
    switch (pick(0, 4)) {
    case 0:
      problem->addOperation("", type, {port});
      break;
    case 1:
      problem->addOperation("", type, {dsp});
      break;
    case 2:
      problem->addOperation("", type, {dsp, dsp});
      break;
    case 3:
      problem->addOperation("", type, {port, dsp});
      break;
    default:
      problem->addOperation("", type);
    }
  }
  for (unsigned target = 1; target < size; ++target)
    for (unsigned k = pick(0, 2); k > 0; --k)
      problem->addDependence(pick(0, target - 1), target);
  if (isCyclic(kind))
    for (unsigned k = pick(1, 2); k > 0; --k) {
      unsigned source = pick(0, size - 1);
      problem->addDependence(source, pick(0, source), pick(1, 2));
    }
  problem->finalize();
  return problem;
}

/// Units in use per resource and slot, for the exhaustive searches.
class UnitTable {
public:
  UnitTable(const Problem &problem, unsigned slots)
      : problem(problem),
        units(problem.size(),
              std::vector<unsigned>(problem.resources.size(), 0)),
        used(problem.resources.size(), std::vector<unsigned>(slots, 0)) {
    for (unsigned op = 0; op < problem.size(); ++op)
      for (unsigned r : problem.operations[op].resources)
        ++units[op][r];
  }

  /// Do the units of `op` fit in `slot` beside those reserved?
  bool fits(unsigned op, unsigned slot) const {
    for (unsigned r = 0; r < units[op].size(); ++r)
      if (used[r][slot] + units[op][r] > *problem.resources[r].limit)
        return false;
    return true;
  }
  void reserve(unsigned op, unsigned slot) {
    for (unsigned r = 0; r < units[op].size(); ++r)
      used[r][slot] += units[op][r];
  }
  void release(unsigned op, unsigned slot) {
    for (unsigned r = 0; r < units[op].size(); ++r)
      used[r][slot] -= units[op][r];
  }

private:
  const Problem &problem;
  /// Units used per resource by each operation.
  std::vector<std::vector<unsigned>> units;
  std::vector<std::vector<unsigned>> used;
};

/// The least makespan, by trying every start time up to `horizon` in the
/// order of the operations (dependences go forwards).
unsigned bruteForceMakespan(const Problem &problem, unsigned horizon) {
  unsigned n = problem.size();
  UnitTable table(problem, horizon + 1);
  std::vector<unsigned> start(n);
  unsigned best = horizon + 1;
  std::function<void(unsigned, unsigned)> place = [&](unsigned op,
                                                      unsigned length) {
    if (length >= best)
      return;
    if (op == n) {
      best = length;
      return;
    }
    unsigned earliest = 0;
    for (unsigned e : problem.getInEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      earliest = std::max(earliest,
                          start[dep.source] + problem.getLatency(dep.source));
    }
    for (unsigned t = earliest; t + problem.getLatency(op) < best; ++t) {
      if (!table.fits(op, t))
        continue;
      table.reserve(op, t);
      start[op] = t;
      place(op + 1, std::max(length, t + problem.getLatency(op)));
      table.release(op, t);
    }
  };
  place(0, 0);
  return best;
}

/// Is there a modulo schedule at `ii`? Tries every assignment of residues
/// that fits the resources; for one, the stages k must satisfy
/// k_j - k_i >= ceil((lat - dist * ii + r_i - r_j) / ii), a system without
/// positive cycles exactly when a schedule exists.
bool bruteForceModuloFeasible(const Problem &problem, unsigned ii) {
  unsigned n = problem.size();
  UnitTable table(problem, ii);
  std::vector<int64_t> residue(n);
  auto stagesFeasible = [&]() {
    std::vector<int64_t> k(n, 0);
    for (unsigned round = 0; round <= n; ++round) {
      bool changed = false;
      for (const Dependence &dep : problem.dependences) {
        int64_t w = int64_t(problem.getLatency(dep.source)) -
                    int64_t(dep.distance) * ii + residue[dep.source] -
                    residue[dep.target];
        int64_t need = k[dep.source] +
                       (w >= 0 ? (w + ii - 1) / ii : -((-w) / int64_t(ii)));
        if (k[dep.target] < need) {
          k[dep.target] = need;
          changed = true;
        }
      }
      if (!changed)
        return true;
    }
    return false;
  };
  std::function<bool(unsigned)> assign = [&](unsigned op) {
    if (op == n)
      return stagesFeasible();
    for (unsigned r = 0; r < ii; ++r) {
      if (!table.fits(op, r))
        continue;
      table.reserve(op, r);
      residue[op] = r;
      bool found = assign(op + 1);
      table.release(op, r);
      if (found)
        return true;
    }
    return false;
  };
  return assign(0);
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

llvm::Expected<ScheduleOutcome> run(Problem &problem, llvm::StringRef scheduler,
                                    double timeLimit = 10.0) {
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
  for (uint64_t seed = 1; seed <= 40; ++seed) {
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
// for either model, and the result is the heuristic schedule with the
// bound proved so far, marked as stopped by the time limit.
TEST(ExactILPTest, PassedDeadlineReturnsTheHeuristicSchedule) {
  for (ProblemKind kind :
       {ProblemKind::SharedOperatorsProblem, ProblemKind::ModuloProblem}) {
    unsigned stopped = 0;
    for (uint64_t seed = 0; seed < 8; ++seed) {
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
