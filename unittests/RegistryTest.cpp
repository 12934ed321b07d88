//===- RegistryTest.cpp - The scheduler registry --------------------------===//

#include "TestProblems.h"

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"

#include "llvm/Support/MemoryBuffer.h"

#include <gtest/gtest.h>

using namespace orvane::ssp::sched;

namespace {

// The README documents the registry: its scheduler table is the one the
// registry prints. On a mismatch, paste the expected table into the README.
TEST(RegistryTest, ReadmeTableIsTheRegistrys) {
  // The table is printed into a string first, so the README is compared with exactly the text that
  // `printSchedulerTable` writes.
  std::string table;
  llvm::raw_string_ostream os(table);
  printSchedulerTable(os);
  // Adjacent string literals are joined at compile time, so ORVANESSP_SOURCE_DIR has to expand to
  // a string literal. The ASSERT below stops the test when the file cannot be read, since
  // `*readme` is only valid on success.
  auto readme = llvm::MemoryBuffer::getFile(ORVANESSP_SOURCE_DIR "/README.md");
  ASSERT_TRUE(bool(readme));
  // The whole table must occur as one contiguous piece, so a change of spacing, row order or line
  // ends in the README counts as a mismatch too.
  EXPECT_NE((*readme)->getBuffer().find(table), llvm::StringRef::npos)
      << "README.md lacks the scheduler table:\n"
      << table;
}

// Every model has a default that accepts it, listed first; every entry is
// consistent with the tables it refers to.
TEST(RegistryTest, EntriesAreConsistent) {
  // The kinds are listed by hand: a kind added to the enum is covered here only once it is added
  // to this list.
  for (ProblemKind kind :
       {ProblemKind::Basic, ProblemKind::CyclicProblem,
        ProblemKind::SharedOperatorsProblem, ProblemKind::ModuloProblem,
        ProblemKind::ChainingProblem, ProblemKind::ChainingCyclicProblem}) {
    const SchedulerInfo &info = getDefaultScheduler(kind);
    EXPECT_TRUE(info.accepts(kind));
    // The order of the list matters to users as well: error messages print it, as in "the
    // schedulers of ModuloProblem: ims, ilp, sat, exact", where ims is the default.
    EXPECT_EQ(getApplicableSchedulers(kind).front(), info.name);
  }
  for (const SchedulerInfo &info : getSchedulers()) {
    // Compares addresses, not contents: the lookup must return the table's own entry. Two entries
    // with one name would fail here, because the lookup can return only one of them.
    EXPECT_EQ(lookupScheduler(info.name), &info);
    // Both sides are booleans, so this checks both directions: a scheduler that reads the option
    // must list its solvers, and one that lists solvers must read the option. The objectives below
    // follow the same rule.
    EXPECT_EQ(info.solvers.empty(), !info.reads(SchedulerOption::Solver))
        << info.name.str();
    EXPECT_EQ(info.objectives.empty(), !info.reads(SchedulerOption::Objective))
        << info.name.str();
    if (info.defaultSolver) {
      EXPECT_TRUE(info.runsOn(*info.defaultSolver)) << info.name.str();
    }
    // An exact scheduler has a time limit and a heuristic seed for each
    // kind of model it takes, a heuristic that takes those models and runs
    // as a seed; it runs with the seed, a heuristic without.
    EXPECT_EQ(info.exact, info.reads(SchedulerOption::TimeLimit))
        << info.name.str();
    // Together with the next check, exactly one of the two entry points is set: `runExact` for an
    // exact scheduler, `run` for a heuristic. A caller can thus choose between them by `exact`
    // alone.
    EXPECT_EQ(info.exact, info.runExact != nullptr) << info.name.str();
    EXPECT_EQ(info.exact, info.run == nullptr) << info.name.str();
    // The seed is looked up per kind because one scheduler may take both cyclic and acyclic
    // models, which have separate seed fields.
    for (ProblemKind kind : info.models) {
      llvm::StringRef seed =
          isCyclic(kind) ? info.cyclicSeed : info.acyclicSeed;
      if (!info.exact) {
        EXPECT_TRUE(seed.empty()) << info.name.str();
        continue;
      }
      // Seeds are stored as names, so a misspelt or renamed heuristic shows up only in a lookup.
      // This has to be an ASSERT, as the pointer is dereferenced right after.
      const SchedulerInfo *heuristic = lookupScheduler(seed);
      ASSERT_TRUE(heuristic)
          << info.name.str() << ": seed '" << seed.str() << "'";
      EXPECT_FALSE(heuristic->exact) << seed.str();
      EXPECT_TRUE(heuristic->runAsSeed) << seed.str();
      EXPECT_TRUE(heuristic->accepts(kind))
          << seed.str() << " seeds " << info.name.str() << " on "
          << getProblemKindName(kind).str();
    }
  }
  // Each name must parse back to its own enumerator; if two solvers shared a name, at least one of
  // them would fail.
  for (const SolverInfo &info : getSolvers())
    EXPECT_EQ(parseSolver(info.name), info.solver);
  for (const ObjectiveInfo &info : getObjectives())
    EXPECT_EQ(parseObjective(info.name), info.objective);
}

/// Four operations of latency 2 on one unit, @0 feeding @1 (no unit) and
/// @2 feeding @3 and @4: list scheduling takes @0 first (same height, lower
/// index) and ends at 6; @2 first ends at 5, the least. Modulo: MII 4.
std::unique_ptr<Problem> makeTieTrap(ProblemKind kind) {
  auto problem = test::makeEmptyProblem(kind);
  unsigned two = problem->addOperatorType("two", 2);
  // Four operations share this one unit, so they start in four different steps: the last starts at
  // 3 or later and ends at 5 or later, and an II below 4 has too few slots for them. The seed used
  // below meets both bounds.
  unsigned unit = problem->addResource("unit", 1);
  // The second entry is @1, which gets an empty resource list; the other four each take the unit.
  for (bool used : {true, false, true, true, true})
    problem->addOperation(
        "", two, used ? llvm::ArrayRef(unit) : llvm::ArrayRef<unsigned>());
  problem->addDependence(0, 1);
  problem->addDependence(2, 3);
  problem->addDependence(2, 4);
  problem->finalize();
  return problem;
}

// An exact scheduler starts from the seed it is handed, not from a
// heuristic of its own: a seed better than the list schedule, and optimal
// in every figure, is the schedule it ends with.
TEST(RegistryTest, ExactSchedulersStartFromTheSeedHandedOver) {
  // @2 starts at 0, @0 at 1, @4 at 2, @3 at 3, and @1, which needs no unit, at 3; the last end is
  // 3 + 2 = 5. Swapping @3 and @4 gives another schedule just as short, so comparing every start
  // time below tells the seed from a different optimum.
  const std::vector<int64_t> seedStart = {1, 3, 0, 3, 2};
  for (llvm::StringRef name : {"ilp", "sat", "exact"})
    for (ProblemKind kind :
         {ProblemKind::SharedOperatorsProblem, ProblemKind::ModuloProblem}) {
      std::string label = name.str() + " on " + getProblemKindName(kind).str();
      const SchedulerInfo *info = lookupScheduler(name);
      // The `&&` keeps `runExact` from being read through a null pointer when the name is unknown.
      ASSERT_TRUE(info && info->runExact) << label;
      std::unique_ptr<Problem> problem = makeTieTrap(kind);
      bool called = false;
      auto seed = [&](Problem &seeded, const SchedulerOptions &,
                      const InstanceAnalysis &analysis) {
        // The seed must be handed the caller's own problem and an analysis of that same object,
        // not of a copy: the start times it writes are the scheduler's starting point.
        EXPECT_EQ(&seeded, problem.get()) << label;
        EXPECT_EQ(&analysis.getProblem(), problem.get()) << label;
        // Without this flag, a scheduler that ignored the seed and came upon the same schedule by
        // itself would pass.
        called = true;
        for (unsigned op = 0; op < seeded.size(); ++op)
          seeded.operations[op].startTime = seedStart[op];
        // Only the cyclic model has an II. At 4 the unit's users, starting at 1, 0, 3 and 2, fall
        // into four different slots.
        if (isCyclic(kind))
          seeded.initiationInterval = 4;
        return llvm::Expected<ScheduleOutcome>(ScheduleOutcome());
      };
      SchedulerOptions options;
      // Zero means no limit, so a slow machine cannot end the search before optimality is proven.
      options.timeLimit = 0;
      // `runExact` is called directly here, not through `schedule`, so the test fills in the
      // entry's default solver itself.
      options.solver = info->defaultSolver;
      llvm::Expected<ScheduleOutcome> outcome =
          info->runExact(*problem, options, seed);
      ASSERT_TRUE(bool(outcome))
          << label << ": " << llvm::toString(outcome.takeError());
      EXPECT_TRUE(called) << label;
      std::optional<Violation> violation = verifySolution(*problem);
      ASSERT_FALSE(violation) << label << ": " << violation->message;
      // The seed cannot be improved, but the scheduler still has to prove that rather than just
      // return it.
      EXPECT_TRUE(outcome->provenOptimal) << label;
      for (unsigned op = 0; op < problem->size(); ++op)
        EXPECT_EQ(problem->operations[op].startTime, seedStart[op])
            << label << ", operation " << op;
      if (isCyclic(kind)) {
        EXPECT_EQ(problem->initiationInterval, 4u) << label;
      }
    }
}

// One call of `schedule` and its expected result. `solver` and `objective` come last with defaults
// so that most cases can leave them out; a case that sets only the objective has to write
// `std::nullopt` for the solver.
struct DispatchCase {
  // An empty name leaves the choice of scheduler to the kind of the model.
  const char *scheduler;
  ProblemKind kind;
  /// Empty when the scheduler runs.
  const char *error;
  /// Set by the caller itself, not through `parseSchedulerOptions`.
  std::optional<Solver> solver = std::nullopt;
  Objective objective = Objective::Latency;
};

TEST(RegistryTest, DispatchByNameAndModel) {
  // Messages are compared in full, so a new scheduler, or a new model for an existing one, also
  // changes the lists spelled out here. `ProblemKind::Basic` appears in them as "Problem".
  const DispatchCase cases[] = {
      {"", ProblemKind::ModuloProblem, ""},
      {"", ProblemKind::SharedOperatorsProblem, ""},
      {"sdc", ProblemKind::CyclicProblem, ""},
      {"fast", ProblemKind::Basic,
       "unknown scheduler 'fast'; known schedulers: asap, list, ims, sdc, "
       "ilp, sat, exact"},
      {"sdc", ProblemKind::ModuloProblem,
       "scheduler 'sdc' does not apply to ModuloProblem; it schedules "
       "Problem, CyclicProblem, ChainingProblem, ChainingCyclicProblem"},
      {"list", ProblemKind::CyclicProblem,
       "scheduler 'list' does not apply to CyclicProblem; it schedules "
       "SharedOperatorsProblem, Problem"},
      // The solver and objective are checked for the model at dispatch,
      // so the schedulers need not check them again.
      {"ilp", ProblemKind::SharedOperatorsProblem,
       "option 'solver=clp': scheduler 'ilp' runs on cbc", Solver::Clp},
      {"ilp", ProblemKind::SharedOperatorsProblem,
       "objective=registers applies to the cyclic models (CyclicProblem, "
       "ModuloProblem), not to SharedOperatorsProblem",
       std::nullopt, Objective::Registers},
      {"sdc", ProblemKind::Basic,
       "option 'objective=registers': scheduler 'sdc' minimises latency, sum, "
       "asap",
       std::nullopt, Objective::Registers},
      {"ilp", ProblemKind::CyclicProblem, "", Solver::Cbc,
       Objective::Registers},
  };
  for (const DispatchCase &c : cases) {
    // Each case gets a fresh chain of three operations, so a schedule left by an earlier case
    // cannot pass the verification.
    std::unique_ptr<Problem> problem =
        test::makeProblem(c.kind, {{1}, {2}, {1}}, {{0, 1}, {1, 2}});
    SchedulerOptions options;
    options.scheduler = c.scheduler;
    options.solver = c.solver;
    options.objective = c.objective;
    llvm::Expected<ScheduleOutcome> outcome = schedule(*problem, options);
    // Tests the first character: an empty message means that the scheduler must run.
    if (*c.error) {
      ASSERT_FALSE(bool(outcome)) << c.scheduler;
      // `takeError` moves the error out and `toString` consumes it. LLVM's checked builds abort
      // when an `Expected` is destroyed with its error unhandled.
      EXPECT_EQ(llvm::toString(outcome.takeError()), c.error);
      continue;
    }
    // The streamed operand is evaluated only when the assertion fails, so the error is taken only
    // if there is one. The same holds for `violation->message` below.
    ASSERT_TRUE(bool(outcome)) << llvm::toString(outcome.takeError());
    std::optional<Violation> violation = verifySolution(*problem);
    EXPECT_FALSE(violation) << violation->message;
  }
}

// One call of `parseSchedulerOptions`: texts as a user would give them, and the message expected
// back.
struct ParseCase {
  /// Null when not given.
  const char *scheduler;
  // The raw text of each value, before any parsing; an empty text stands for `name=`.
  std::vector<std::pair<SchedulerOption, const char *>> values;
  // With a model, a message can name its default scheduler: time-limit=3 on ModuloProblem reports
  // 'ims'. Without one, it speaks of all the defaults, as for solver=clp: "no default scheduler
  // (asap, list, ims) reads it".
  std::optional<ProblemKind> model;
  /// Empty when the options are accepted.
  const char *error;
};

TEST(RegistryTest, ParseSchedulerOptions) {
  using O = SchedulerOption;
  // The limits of the numbers differ by option. Zero is accepted for time-limit and max-ii but not
  // for threads or cycle-time. 1e300 still fits a double and passes as a time limit, while 1e400
  // is beyond its range and is no valid cycle time.
  const ParseCase cases[] = {
      {"sdc", {{O::Solver, "clp"}, {O::Objective, "sum"}}, {}, ""},
      {nullptr,
       {{O::Budget, "3"}, {O::MaxII, "0"}, {O::CycleTime, "1.5"}},
       {},
       ""},
      {"ilp", {{O::TimeLimit, "0"}, {O::Threads, "2"}}, {}, ""},
      // A limit the clock cannot count to is no limit, not an error.
      {"ilp", {{O::TimeLimit, "1e300"}}, {}, ""},
      {"sat", {{O::TimeLimit, "99999999999999999999"}}, {}, ""},
      {"",
       {},
       {},
       "option 'scheduler=': unknown scheduler; known schedulers: asap, "
       "list, ims, sdc, ilp, sat, exact"},
      {"ilp",
       {{O::TimeLimit, ""}},
       {},
       "option 'time-limit=': expected seconds, a number >= 0 (0 for no "
       "limit)"},
      {nullptr,
       {{O::CycleTime, "-0"}},
       {},
       "option 'cycle-time=-0': the cycle time must be a positive number"},
      {nullptr,
       {{O::CycleTime, "1e400"}},
       {},
       "option 'cycle-time=1e400': the cycle time must be a positive number"},
      {nullptr,
       {{O::Budget, "abc"}},
       {},
       "option 'budget=abc': expected a non-negative integer"},
      {nullptr,
       {{O::Budget, "-1"}},
       {},
       "option 'budget=-1': expected a non-negative integer"},
      {"ilp",
       {{O::Threads, "0"}},
       {},
       "option 'threads=0': expected a positive integer"},
      {"ilp",
       {{O::TimeLimit, "-1"}},
       {},
       "option 'time-limit=-1': expected seconds, a number >= 0 (0 for no "
       "limit)"},
      {"ilp",
       {{O::TimeLimit, "nan"}},
       {},
       "option 'time-limit=nan': expected seconds, a number >= 0 (0 for no "
       "limit)"},
      {"ilp",
       {{O::TimeLimit, "inf"}},
       {},
       "option 'time-limit=inf': expected seconds, a number >= 0 (0 for no "
       "limit)"},
      {nullptr,
       {{O::CycleTime, "0"}},
       {},
       "option 'cycle-time=0': the cycle time must be a positive number"},
      {"fast",
       {},
       {},
       "option 'scheduler=fast': unknown scheduler; known schedulers: asap, "
       "list, ims, sdc, ilp, sat, exact"},
      {"sdc",
       {{O::Solver, "glpk"}},
       {},
       "option 'solver=glpk': unknown solver; known solvers: clp, lemon, cbc, "
       "cadical"},
      {"sdc",
       {{O::Solver, "cbc"}},
       {},
       "option 'solver=cbc': scheduler 'sdc' runs on clp, lemon"},
      {"ilp",
       {{O::Solver, "lemon"}},
       {},
       "option 'solver=lemon': scheduler 'ilp' runs on cbc"},
      {"sdc",
       {{O::Objective, "fast"}},
       {},
       "option 'objective=fast': unknown objective; known objectives: "
       "latency, sum, asap, registers"},
      {"asap",
       {{O::TimeLimit, "3"}},
       {},
       "option 'time-limit=3': scheduler 'asap' does not read it; it is read "
       "by ilp, sat, exact"},
      {nullptr,
       {{O::Solver, "clp"}},
       {},
       "option 'solver=clp': no default scheduler (asap, list, ims) reads it; "
       "it is read by sdc, chosen with scheduler="},
      {nullptr,
       {{O::TimeLimit, "3"}},
       ProblemKind::ModuloProblem,
       "option 'time-limit=3': 'ims', the default scheduler of ModuloProblem, "
       "does not read it; it is read by ilp, sat, exact"},
      {"sdc",
       {},
       ProblemKind::ModuloProblem,
       "option 'scheduler=sdc': scheduler 'sdc' does not apply to "
       "ModuloProblem; the schedulers of ModuloProblem: ims, ilp, sat, exact"},
  };
  for (const ParseCase &c : cases) {
    SchedulerOptionText text;
    // A null name must leave the field unset, which is not the same as an empty one: "" is
    // reported as the unknown scheduler 'scheduler='.
    if (c.scheduler)
      text.scheduler = c.scheduler;
    for (auto [option, value] : c.values)
      text.values.push_back({option, value});
    llvm::Expected<SchedulerOptions> options =
        parseSchedulerOptions(text, c.model);
    if (*c.error) {
      ASSERT_FALSE(bool(options)) << c.error;
      EXPECT_EQ(llvm::toString(options.takeError()), c.error);
      continue;
    }
    ASSERT_TRUE(bool(options)) << llvm::toString(options.takeError());
    // `given` counts the option values but not the scheduler: the first case names sdc and two
    // values, and expects 2.
    EXPECT_EQ(options->given.size(), c.values.size());
  }

  // The values land in their fields; max-ii=0 is "no limit".
  SchedulerOptionText text;
  // A scheduler that reads all four options below and takes both the solver and the objective;
  // otherwise the parse would be rejected before any field could be checked.
  text.scheduler = "sdc";
  text.values = {{O::Solver, "clp"},
                 {O::Objective, "asap"},
                 {O::CycleTime, "2.5"},
                 {O::MaxII, "0"}};
  llvm::Expected<SchedulerOptions> options = parseSchedulerOptions(text);
  ASSERT_TRUE(bool(options)) << llvm::toString(options.takeError());
  EXPECT_EQ(options->solver, Solver::Clp);
  EXPECT_EQ(options->objective, Objective::Asap);
  // 2.5 has an exact binary representation, so comparing with == is sound.
  EXPECT_EQ(options->cycleTime, 2.5);
  EXPECT_FALSE(options->maxII);
}

// Only the form of the string is checked, not whether an option exists: names such as `flag` and
// `other` are accepted, with or without a value.
TEST(RegistryTest, CheckPassOptionSyntax) {
  struct SyntaxCase {
    // Spaces separate options except within braces or quotes. In "a={x b=1} b=2 a=3" the inner b=1
    // belongs to the value of a, so b=2 is its first use and only a=3 is a repetition. "==" is a
    // single option with an empty name.
    const char *options;
    /// Empty when accepted.
    const char *error;
  } cases[] = {
      {"", ""},
      {"  scheduler=ilp   time-limit=2 ", ""},
      {"budget={1 2 3} name='a b' other=\"c d\" flag", ""},
      {"=", "option '=': expected name=value, the name is missing"},
      {"==", "option '==': expected name=value, the name is missing"},
      {"budget=1 =1", "option '=1': expected name=value, the name is missing"},
      {"scheduler=ilp scheduler=sat",
       "option 'scheduler=sat': 'scheduler' is given twice (first "
       "'scheduler=ilp'); give each option once"},
      {"a={x b=1} b=2 a=3",
       "option 'a=3': 'a' is given twice (first 'a={x b=1}'); give each "
       "option once"},
      {"flag flag",
       "option 'flag': 'flag' is given twice (first 'flag'); give each "
       "option once"},
  };
  for (const SyntaxCase &c : cases) {
    llvm::Error error = checkPassOptionSyntax(c.options);
    // Testing the error also marks a success as checked, which LLVM's checked builds demand before
    // an `Error` is destroyed.
    if (!*c.error) {
      EXPECT_FALSE(bool(error))
          << c.options << ": " << toString(std::move(error));
      continue;
    }
    ASSERT_TRUE(bool(error)) << c.options;
    // An `Error` can only be moved, and `toString` consumes it, so nothing may use it after this.
    EXPECT_EQ(llvm::toString(std::move(error)), c.error);
  }
}

} // namespace

// Each option entry parses what it prints: its default (the value of
// `SchedulerOptions()`, which the help and the docs show) and other values.
TEST(RegistryTest, OptionEntriesParseWhatTheyPrint) {
  using O = SchedulerOption;
  struct Case {
    SchedulerOption option;
    // `printed` can differ from `text`: max-ii=0 is stored as no limit and prints as nothing,
    // whereas time-limit=0 and max-registers=0 keep their 0.
    const char *text, *printed;
  };
  const Case cases[] = {
      {O::CycleTime, "1.5", "1.5"}, {O::Budget, "3", "3"},
      {O::MaxII, "7", "7"},         {O::MaxII, "0", ""},
      {O::Objective, "sum", "sum"}, {O::Solver, "clp", "clp"},
      {O::TimeLimit, "2.5", "2.5"}, {O::TimeLimit, "0", "0"},
      {O::Threads, "4", "4"},       {O::MaxRegisters, "0", "0"},
  };
  for (const Case &c : cases) {
    const SchedulerOptionInfo &info = getSchedulerOptionInfo(c.option);
    // Fresh options for each case, so a value parsed earlier cannot show up in what is printed.
    SchedulerOptions options;
    // `parse` writes into `options` and returns an empty optional on success.
    EXPECT_EQ(info.parse(c.text, options), std::nullopt) << info.name.str();
    EXPECT_EQ(info.print(options), c.printed) << info.name.str();
  }
  for (const SchedulerOptionInfo &info : getSchedulerOptions()) {
    std::string defaultValue = info.getDefault();
    // An option without a default shows its plain help, with no "(default ...)" after it. It also
    // skips the round trip, since an empty text need not parse: `time-limit=` is rejected above.
    if (defaultValue.empty()) {
      EXPECT_EQ(getOptionHelp(info), info.help.str());
      continue;
    }
    SchedulerOptions options;
    EXPECT_EQ(info.parse(defaultValue, options), std::nullopt)
        << info.name.str();
    // For time-limit the default is "10": parsed and printed it must give "10" again, and its help
    // must end in " (default 10)".
    EXPECT_EQ(info.print(options), defaultValue);
    EXPECT_EQ(getOptionHelp(info),
              info.help.str() + " (default " + defaultValue + ")");
  }
  // The loop compares each default only with itself and would accept any changed value, so these
  // two are pinned as literals.
  EXPECT_EQ(getSchedulerOptionInfo(O::TimeLimit).getDefault(), "10");
  EXPECT_EQ(getSchedulerOptionInfo(O::Budget).getDefault(), "6");
}
