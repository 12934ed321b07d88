//===- RegistryTest.cpp - The scheduler registry --------------------------===//

#include "SchedulingTestSupport.h"

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"

#include "llvm/Support/MemoryBuffer.h"

#include <gtest/gtest.h>

using namespace orvane::ssp::sched;

namespace {

// The README documents the registry: its scheduler table is the one the
// registry prints. On a mismatch, paste the expected table into the README.
TEST(RegistryTest, ReadmeTableIsTheRegistrys) {
  std::string table;
  llvm::raw_string_ostream os(table);
  printSchedulerTable(os);
  auto readme = llvm::MemoryBuffer::getFile(ORVANESSP_SOURCE_DIR "/README.md");
  ASSERT_TRUE(bool(readme));
  EXPECT_NE((*readme)->getBuffer().find(table), llvm::StringRef::npos)
      << "README.md lacks the scheduler table:\n"
      << table;
}

// Every model has a default that accepts it, listed first; every entry is
// consistent with the tables it refers to.
TEST(RegistryTest, EntriesAreConsistent) {
  for (ProblemKind kind :
       {ProblemKind::Problem, ProblemKind::CyclicProblem,
        ProblemKind::SharedOperatorsProblem, ProblemKind::ModuloProblem,
        ProblemKind::ChainingProblem, ProblemKind::ChainingCyclicProblem}) {
    const SchedulerInfo &info = getDefaultScheduler(kind);
    EXPECT_TRUE(info.accepts(kind));
    EXPECT_EQ(getApplicableSchedulers(kind).front(), info.name);
  }
  for (const SchedulerInfo &info : getSchedulers()) {
    EXPECT_EQ(lookupScheduler(info.name), &info);
    EXPECT_EQ(info.solvers.empty(), !info.reads(SchedulerOption::Solver))
        << info.name.str();
    EXPECT_EQ(info.objectives.empty(), !info.reads(SchedulerOption::Objective))
        << info.name.str();
    if (info.defaultSolver)
      EXPECT_TRUE(info.runsOn(*info.defaultSolver)) << info.name.str();
  }
  for (const SolverInfo &info : getSolvers())
    EXPECT_EQ(parseSolver(info.name), info.solver);
  for (const ObjectiveInfo &info : getObjectives())
    EXPECT_EQ(parseObjective(info.name), info.objective);
}

struct DispatchCase {
  const char *scheduler;
  ProblemKind kind;
  /// Empty when the scheduler runs.
  const char *error;
};

TEST(RegistryTest, DispatchByNameAndModel) {
  const DispatchCase cases[] = {
      {"", ProblemKind::ModuloProblem, ""},
      {"", ProblemKind::SharedOperatorsProblem, ""},
      {"sdc", ProblemKind::CyclicProblem, ""},
      {"fast", ProblemKind::Problem,
       "unknown scheduler 'fast'; known schedulers: asap, list, ims, sdc, "
       "ilp, sat, exact"},
      {"sdc", ProblemKind::ModuloProblem,
       "scheduler 'sdc' does not apply to ModuloProblem; it schedules "
       "Problem, CyclicProblem, ChainingProblem, ChainingCyclicProblem"},
      {"list", ProblemKind::CyclicProblem,
       "scheduler 'list' does not apply to CyclicProblem; it schedules "
       "SharedOperatorsProblem, Problem"},
  };
  for (const DispatchCase &c : cases) {
    std::unique_ptr<Problem> problem =
        test::makeProblem(c.kind, {{1}, {2}, {1}}, {{0, 1}, {1, 2}});
    SchedulerOptions options;
    options.scheduler = c.scheduler;
    llvm::Expected<ScheduleOutcome> outcome = schedule(*problem, options);
    if (*c.error) {
      ASSERT_FALSE(bool(outcome)) << c.scheduler;
      EXPECT_EQ(llvm::toString(outcome.takeError()), c.error);
      continue;
    }
    ASSERT_TRUE(bool(outcome)) << llvm::toString(outcome.takeError());
    std::optional<Violation> violation = verifySolution(*problem);
    EXPECT_FALSE(violation) << violation->message;
  }
}

} // namespace
