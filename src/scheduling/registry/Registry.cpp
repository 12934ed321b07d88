//===- Registry.cpp - The schedulers, their models, options, solvers ------===//

#include "ssp/Scheduling/Registry.h"

#include "ssp/Scheduling/Registers.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"

#include <cmath>
#include <sstream>

using namespace orvane::ssp::sched;

//===----------------------------------------------------------------------===//
// The tables
//===----------------------------------------------------------------------===//

static const SolverInfo kSolvers[] = {
    {Solver::Clp, "clp", "LP", "COIN-OR CLP's simplex"},
    {Solver::Lemon, "lemon", "min-cost flow", "LEMON's network simplex"},
    {Solver::Cbc, "cbc", "MILP", "COIN-OR CBC's branch and cut"},
    {Solver::Cadical, "cadical", "SAT", "CaDiCaL's CDCL"},
};

// `parseObjective` matches these names exactly and the messages print them.
// `checkSolverAndObjective` refuses an entry marked `cyclicOnly` for a model that is not cyclic,
// even when the scheduler offers that objective.
static const ObjectiveInfo kObjectives[] = {
    {Objective::Latency, "latency", "the latency, then the sum of start times"},
    {Objective::Sum, "sum", "the sum of start times"},
    {Objective::Asap, "asap", "every start time, as early as possible"},
    {Objective::Registers, "registers",
     "at the optimal II, the lifetime sum of the values, then the latency",
     /*cyclicOnly=*/true},
};

/// ASAP is one scheduler for the user; chaining has its own implementation.
static llvm::Expected<ScheduleOutcome>
scheduleAnyASAP(Problem &problem, const SchedulerOptions &options) {
  // `kind` is optional, so it is tested before it is read. `schedule` has already turned away a
  // problem without one.
  if (problem.kind && isChaining(*problem.kind))
    return scheduleChainingASAP(problem, options);
  return scheduleASAP(problem, options);
}

/// The exact scheduler the scheduling benchmark finds best for the model:
/// SAT for the cyclic ones, the integer programs for the others.
static llvm::Expected<ScheduleOutcome>
scheduleExact(Problem &problem, const SchedulerOptions &options,
              SeedScheduler seed) {
  // The seed is handed on as it came, null included. `runEntry` picks it by the same `isCyclic`
  // test, so the seed and the exact scheduler chosen here are for the same sort of model.
  if (problem.kind && isCyclic(*problem.kind))
    return scheduleSAT(problem, options, seed);
  return scheduleILP(problem, options, seed);
}

/// List scheduling as a seed: it needs nothing of the bundle.
static llvm::Expected<ScheduleOutcome>
scheduleListAsSeed(Problem &problem, const SchedulerOptions &options,
                   const InstanceAnalysis &) {
  // The third parameter is there only to fit the signature that `runAsSeed` expects; the plain
  // entry point has two.
  return scheduleList(problem, options);
}

// The order of the entries carries meaning: `getDefaultScheduler` takes the first one that accepts
// a model. As it stands `asap` is the default for Basic, CyclicProblem and the two chaining
// models, `list` for SharedOperatorsProblem and `ims` for ModuloProblem. Moving an entry up, or
// adding a model to an early one, can change a default.
llvm::ArrayRef<SchedulerInfo> orvane::ssp::sched::getSchedulers() {
  using K = ProblemKind;
  using O = SchedulerOption;
  // A single static array, so the pointers and references handed out stay valid and can be
  // compared by address, as the search for the defaults and the docs table do. An exact entry
  // leaves `run` null and sets `runExact`, and names its two seeds by their table names;
  // `runEntry` relies on this.
  static const SchedulerInfo schedulers[] = {
      {"asap",
       {K::Basic, K::CyclicProblem, K::ChainingProblem,
        K::ChainingCyclicProblem},
       {O::CycleTime, O::MaxII},
       {},
       std::nullopt,
       {},
       scheduleAnyASAP,
       "earliest start for every operation; cyclic: at the instance's `II`, "
       "else at RecMII; chaining: an operation moves to the next cycle when "
       "its chained inputs and own delay would overrun the cycle"},
      {"list",
       {K::SharedOperatorsProblem, K::Basic},
       {},
       {},
       std::nullopt,
       {},
       scheduleList,
       "resource-constrained list scheduling: priority is the longest latency "
       "path to a sink (ties to the lower index), a reservation table per "
       "resource; the better of a serial and a cycle-by-cycle pass",
       /*exact=*/false,
       "",
       "",
       /*runExact=*/nullptr,
       /*runAsSeed=*/scheduleListAsSeed},
      {"ims",
       {K::ModuloProblem, K::CyclicProblem},
       {O::Budget, O::MaxII, O::MaxRegisters},
       {},
       std::nullopt,
       {},
       scheduleIterativeModulo,
       "iterative modulo scheduling (Rau): height-based priority, a modulo "
       "reservation table, eviction of conflicting operations within a "
       "budget, II from MII upwards; then operations moved to shorten the "
       "schedule and the lifetimes",
       /*exact=*/false,
       "",
       "",
       /*runExact=*/nullptr,
       /*runAsSeed=*/scheduleIterativeModulo},
      {"sdc",
       {K::Basic, K::CyclicProblem, K::ChainingProblem,
        K::ChainingCyclicProblem},
       {O::Objective, O::Solver, O::CycleTime, O::MaxII},
       {Solver::Clp, Solver::Lemon},
       Solver::Lemon,
       {Objective::Latency, Objective::Sum, Objective::Asap},
       scheduleSDC,
       "a system of difference constraints, solved as an LP or as min-cost "
       "flow"},
      {"ilp",
       {K::SharedOperatorsProblem, K::ModuloProblem, K::Basic,
        K::CyclicProblem},
       {O::TimeLimit, O::Threads, O::MaxII, O::Solver, O::Objective,
        O::MaxRegisters},
       {Solver::Cbc},
       Solver::Cbc,
       {Objective::Latency, Objective::Registers},
       /*run=*/nullptr,
       "exact: integer programs, minimal latency, or minimal II and then "
       "latency (`objective=registers`: then the lifetime sum, then the "
       "latency); a register limit is a constraint",
       /*exact=*/true,
       "ims",
       "list",
       scheduleILP},
      {"sat",
       {K::ModuloProblem, K::CyclicProblem, K::SharedOperatorsProblem,
        K::Basic},
       {O::TimeLimit, O::MaxII, O::Budget, O::Solver},
       {Solver::Cadical},
       Solver::Cadical,
       {},
       /*run=*/nullptr,
       "exact: minimal II, each II decided on the components that hold "
       "limited operations, then minimal latency; order-encoded SAT formulas "
       "with a sequential counter per reservation slot, seeded by `ims` or "
       "`list`; the time limit covers the whole run",
       /*exact=*/true,
       "ims",
       "list",
       scheduleSAT},
      {"exact",
       {K::ModuloProblem, K::CyclicProblem, K::SharedOperatorsProblem,
        K::Basic},
       {O::TimeLimit, O::Threads, O::MaxII},
       {},
       std::nullopt,
       {},
       /*run=*/nullptr,
       "the exact scheduler the benchmark finds best for the model: `sat` "
       "for ModuloProblem and CyclicProblem, `ilp` for the others",
       /*exact=*/true,
       "ims",
       "list",
       scheduleExact},
  };
  return schedulers;
}

//===----------------------------------------------------------------------===//
// Lookups
//===----------------------------------------------------------------------===//

llvm::ArrayRef<SolverInfo> orvane::ssp::sched::getSolvers() { return kSolvers; }

// The reference is into the static table and stays valid. A new `Solver` value needs a row in
// `kSolvers` before it is passed here, since a miss is treated as unreachable and not reported.
const SolverInfo &orvane::ssp::sched::getSolverInfo(Solver solver) {
  for (const SolverInfo &info : kSolvers)
    if (info.solver == solver)
      return info;
  llvm_unreachable("every solver has an entry");
}

// The match is exact and case-sensitive, and an unknown name gives nullopt. The option parser
// turns that into a message that lists the known names.
std::optional<Solver> orvane::ssp::sched::parseSolver(llvm::StringRef name) {
  for (const SolverInfo &info : kSolvers)
    if (info.name == name)
      return info.solver;
  return std::nullopt;
}

llvm::ArrayRef<ObjectiveInfo> orvane::ssp::sched::getObjectives() {
  return kObjectives;
}

// Like `getSolverInfo`, this must find a row: a new `Objective` value has to be added to
// `kObjectives` too. It is called even for an objective nobody chose, since `options.objective`
// holds a default.
const ObjectiveInfo &orvane::ssp::sched::getObjectiveInfo(Objective objective) {
  for (const ObjectiveInfo &info : kObjectives)
    if (info.objective == objective)
      return info;
  llvm_unreachable("every objective has an entry");
}

// Gives nullopt for an unknown name and leaves the message to the caller. Whether a scheduler
// offers the objective is a separate check, made once the scheduler is known.
std::optional<Objective>
orvane::ssp::sched::parseObjective(llvm::StringRef name) {
  for (const ObjectiveInfo &info : kObjectives)
    if (info.name == name)
      return info.objective;
  return std::nullopt;
}

// The order of `models` does not matter here; it only sets the order in which messages and the
// docs table print them.
bool SchedulerInfo::accepts(ProblemKind kind) const {
  return llvm::is_contained(models, kind);
}
// An option that is not listed here is refused when the user gives it along with this scheduler,
// so an entry must list what its scheduler wants to receive.
bool SchedulerInfo::reads(SchedulerOption option) const {
  return llvm::is_contained(options, option);
}
// False for a scheduler with an empty solver list, so callers ask `reads(SchedulerOption::Solver)`
// first and can then tell "does not read it" from "runs on others".
bool SchedulerInfo::runsOn(Solver solver) const {
  return llvm::is_contained(solvers, solver);
}
bool SchedulerInfo::optimises(Objective objective) const {
  return llvm::is_contained(objectives, objective);
}

// Null for a name that is not in the table, so callers must test the result unless the name came
// from the table itself. The pointer is into the static array and needs no freeing.
const SchedulerInfo *orvane::ssp::sched::lookupScheduler(llvm::StringRef name) {
  for (const SchedulerInfo &info : getSchedulers())
    if (info.name == name)
      return &info;
  return nullptr;
}

// Table order decides. For ModuloProblem, `asap` and `list` do not accept the model and `ims` is
// the first that does, so `ilp`, `sat` and `exact` further down are reached only by name.
const SchedulerInfo &orvane::ssp::sched::getDefaultScheduler(ProblemKind kind) {
  for (const SchedulerInfo &info : getSchedulers())
    if (info.accepts(kind))
      return info;
  llvm_unreachable("every model has a scheduler");
}

// Names come in table order, so the default scheduler of the model is the first of them.
llvm::SmallVector<llvm::StringRef, 4>
orvane::ssp::sched::getApplicableSchedulers(ProblemKind kind) {
  llvm::SmallVector<llvm::StringRef, 4> names;
  for (const SchedulerInfo &info : getSchedulers())
    if (info.accepts(kind))
      names.push_back(info.name);
  return names;
}

std::string orvane::ssp::sched::getSchedulerNames() {
  llvm::SmallVector<llvm::StringRef> names;
  for (const SchedulerInfo &info : getSchedulers())
    names.push_back(info.name);
  return llvm::join(names, ", ");
}

//===----------------------------------------------------------------------===//
// Options
//===----------------------------------------------------------------------===//

template <typename Range, typename Fn>
static std::string joinNames(const Range &range, Fn name) {
  // `name` may be a lambda or a plain function such as `getProblemKindName`. An empty range gives
  // an empty string, without a stray separator.
  return llvm::join(llvm::map_range(range, name), ", ");
}

/// The error for a name that is none of `table`'s: "unknown solver; known
/// solvers: clp, lemon, ...".
template <typename Info>
static std::string unknownName(llvm::StringRef what,
                               llvm::ArrayRef<Info> table) {
  // The plural is made by adding an "s", so `what` must be a noun that takes one. The
  // concatenation only refers to its pieces, which is why it is turned into a string within the
  // same expression.
  return ("unknown " + what + "; known " + what + "s: ").str() +
         joinNames(table,
                   [](const Info &info) { return llvm::StringRef(info.name); });
}

// A named function for `joinNames`, which needs something to call for the name of each entry.
static llvm::StringRef schedulerName(const SchedulerInfo &info) {
  return info.name;
}

static std::string getSolverNames(llvm::ArrayRef<Solver> solvers) {
  return joinNames(solvers,
                   [](Solver solver) { return getSolverInfo(solver).name; });
}

static std::string getObjectiveNames(llvm::ArrayRef<Objective> objectives) {
  return joinNames(objectives, [](Objective objective) {
    return getObjectiveInfo(objective).name;
  });
}

/// The schedulers that read `option` and, for a solver or objective, offer
/// the one chosen: for "it is read by ...".
static std::string getReaders(SchedulerOption option,
                              const SchedulerOptions &options) {
  // `options.solver` is dereferenced when `option` is the solver, so the caller must have a solver
  // set by then. The choice narrows the answer: for `solver=cadical` it is `sat` alone, for
  // `objective=registers` it is `ilp` alone, while for `budget` it is `ims, sat`.
  llvm::SmallVector<llvm::StringRef> names;
  for (const SchedulerInfo &info : getSchedulers())
    if (info.reads(option) &&
        (option != SchedulerOption::Solver || info.runsOn(*options.solver)) &&
        (option != SchedulerOption::Objective ||
         info.optimises(options.objective)))
      names.push_back(info.name);
  return llvm::join(names, ", ");
}

/// Checks that `info` reads every option given and offers the solver and
/// objective chosen. `who` names the scheduler in messages; `describe`
/// names an option with its value.
static llvm::Error
checkOptionsFor(const SchedulerInfo &info, const SchedulerOptions &options,
                llvm::StringRef who,
                llvm::function_ref<std::string(SchedulerOption)> describe) {
  // Only options in `given` are looked at, so a default value, such as the objective a scheduler
  // never reads, raises no error. The first offending option in the order given is the one
  // reported.
  for (SchedulerOption option : options.given) {
    // This test comes before the two below, so they run only for a scheduler that reads the option
    // and has a list to print. With `exact` and `solver=cbc` the message says that it does not
    // read the option and points to `ilp`.
    if (!info.reads(option))
      return llvm::createStringError("option '" + describe(option) + "': " +
                                     who.str() + " does not read it; it is " +
                                     "read by " + getReaders(option, options));
    if (option == SchedulerOption::Solver && !info.runsOn(*options.solver))
      return llvm::createStringError("option '" + describe(option) +
                                     "': " + who.str() + " runs on " +
                                     getSolverNames(info.solvers));
    // With `sdc` and `objective=registers` this gives "minimises latency, sum, asap". Whether the
    // objective suits the model is left to `checkSolverAndObjective`, as the model is not known
    // here.
    if (option == SchedulerOption::Objective &&
        !info.optimises(options.objective))
      return llvm::createStringError("option '" + describe(option) +
                                     "': " + who.str() + " minimises " +
                                     getObjectiveNames(info.objectives));
  }
  return llvm::Error::success();
}

// The text is put where "scheduler 'x'" would stand in a message, so it ends in a comma: "'list',
// the default scheduler of ..., does not read it".
static std::string describeDefault(const SchedulerInfo &info,
                                   ProblemKind kind) {
  return "'" + info.name.str() + "', the default scheduler of " +
         getProblemKindName(kind).str() + ",";
}

/// A finite number, all of `text` but surrounding blanks; "-0" is 0.
static bool parseFiniteNumber(llvm::StringRef text, double &value) {
  // `getAsDouble` returns true on failure. The finite test also keeps out NaN, which would slip
  // through the callers' range checks because each comparison with it is false.
  if (text.trim().getAsDouble(value) || !std::isfinite(value))
    return false;
  // Adding 0.0 turns -0.0 into +0.0 and changes no other value; otherwise a limit of "-0" would
  // pass the `< 0` check and be printed as "-0".
  value += 0.0;
  return true;
}

/// `text` as an integer of at least `least`, into `value`.
static std::optional<std::string>
parseUnsigned(llvm::StringRef text, unsigned &value, unsigned least) {
  // `getAsInteger` returns true on failure, which covers signs, blanks, a "0x" prefix and numbers
  // too large for `unsigned`. A number below `least` has already been stored in `value` when the
  // error is returned, so a caller must not go on with the options after an error.
  if (text.getAsInteger(10, value) || value < least)
    return std::string(least ? "expected a positive integer"
                             : "expected a non-negative integer");
  return std::nullopt;
}

/// An unsigned option where 0 means "none".
static std::optional<std::string>
parseUnsignedOrNone(llvm::StringRef text, std::optional<unsigned> &value) {
  unsigned parsed;
  if (std::optional<std::string> expected = parseUnsigned(text, parsed, 0))
    return expected;
  // 0 resets the option to unset, so later code has one test for "no limit" and never meets a
  // stored 0.
  value = parsed ? std::optional(parsed) : std::nullopt;
  return std::nullopt;
}

/// The shortest of the usual spellings: "10", "1.5".
static std::string printNumber(double value) {
  // A stream prints six significant digits by default and no trailing zeros: 2.0 becomes "2", and
  // 1234567 becomes "1.23457e+06". The text is for display, not for reading the exact value back.
  std::ostringstream os;
  os << value;
  return os.str();
}

// An empty string means unset; `getOptionHelp` and the docs table leave out the default when they
// see it.
static std::string printOptional(const std::optional<unsigned> &value) {
  return value ? std::to_string(*value) : std::string();
}

// Each option: its name, kind of value, help, docs note, parser and printer.
// The defaults are those of `SchedulerOptions`, printed from it.
static const SchedulerOptionInfo kOptions[] = {
    {SchedulerOption::CycleTime, "cycle-time", "number",
     "Cycle time of the chaining models (positive)", "chaining models",
     [](llvm::StringRef text,
        SchedulerOptions &options) -> std::optional<std::string> {
       double value;
       // The range check is needed beside the parser, which accepts zero and negative numbers. On
       // an error the options are left as they were.
       if (!parseFiniteNumber(text, value) || value <= 0)
         return std::string("the cycle time must be a positive number");
       options.cycleTime = value;
       return std::nullopt;
     },
     [](const SchedulerOptions &options) {
       return options.cycleTime ? printNumber(*options.cycleTime)
                                : std::string();
     }},
    {SchedulerOption::Budget, "budget", "uint",
     "Iterative modulo scheduling: steps per operation and II",
     "steps per operation and II",
     [](llvm::StringRef text, SchedulerOptions &options) {
       // 0 is accepted here, unlike for `threads`, where the least value is 1.
       return parseUnsigned(text, options.budgetFactor, 0);
     },
     [](const SchedulerOptions &options) {
       return std::to_string(options.budgetFactor);
     }},
    {SchedulerOption::MaxII, "max-ii", "uint",
     "Largest II to try (0: no limit beyond the trivial one)", "",
     [](llvm::StringRef text, SchedulerOptions &options) {
       return parseUnsignedOrNone(text, options.maxII);
     },
     [](const SchedulerOptions &options) {
       return printOptional(options.maxII);
     }},
    {SchedulerOption::Objective, "objective", "name",
     "What the schedule minimises", "",
     [](llvm::StringRef text,
        SchedulerOptions &options) -> std::optional<std::string> {
       std::optional<Objective> objective = parseObjective(text);
       if (!objective)
         return unknownName("objective", llvm::ArrayRef(kObjectives));
       // Only the name is checked at this point. The scheduler may come from another option or
       // from the model, so whether it offers the objective is checked after all the values are
       // parsed.
       options.objective = *objective;
       return std::nullopt;
     },
     [](const SchedulerOptions &options) {
       return getObjectiveInfo(options.objective).name.str();
     }},
    {SchedulerOption::Solver, "solver", "name",
     "Solver back end (default: the scheduler's own)", "",
     [](llvm::StringRef text,
        SchedulerOptions &options) -> std::optional<std::string> {
       std::optional<Solver> solver = parseSolver(text);
       if (!solver)
         return unknownName("solver", llvm::ArrayRef(kSolvers));
       // Setting the solver here is what makes the later `*options.solver` valid: an option enters
       // `given` only after its parser succeeded.
       options.solver = *solver;
       return std::nullopt;
     },
     [](const SchedulerOptions &options) {
       return options.solver ? getSolverInfo(*options.solver).name.str()
                             : std::string();
     }},
    {SchedulerOption::TimeLimit, "time-limit", "seconds",
     "Exact schedulers: seconds for the whole run, 0 for no limit",
     "seconds for the whole run, 0 for none",
     [](llvm::StringRef text,
        SchedulerOptions &options) -> std::optional<std::string> {
       // A limit the clock cannot count to is no limit (getDeadlineAfter).
       double value;
       // Zero passes, as it means no limit; for the cycle time the same test refuses it.
       if (!parseFiniteNumber(text, value) || value < 0)
         return std::string("expected seconds, a number >= 0 (0 for no limit)");
       options.timeLimit = value;
       return std::nullopt;
     },
     [](const SchedulerOptions &options) {
       return printNumber(options.timeLimit);
     }},
    {SchedulerOption::Threads, "threads", "uint",
     "Exact schedulers: solver threads (ilp: the same schedule on every run "
     "for one count; another count may pick another of the same figures)",
     "",
     [](llvm::StringRef text, SchedulerOptions &options) {
       return parseUnsigned(text, options.threads, 1);
     },
     [](const SchedulerOptions &options) {
       return std::to_string(options.threads);
     }},
    {SchedulerOption::MaxRegisters, "max-registers", "uint",
     "Cyclic models: the most registers (MaxLive) a schedule may need",
     "MaxLive, cyclic models",
     [](llvm::StringRef text,
        SchedulerOptions &options) -> std::optional<std::string> {
       // 0 is reported per instance, where the schedule is looked for.
       unsigned value;
       if (std::optional<std::string> expected = parseUnsigned(text, value, 0))
         return expected;
       // A 0 is stored as a real limit and not turned into "none" as for `max-ii`, so that
       // `checkRegisterLimit` can refuse it later.
       options.maxRegisters = value;
       return std::nullopt;
     },
     [](const SchedulerOptions &options) {
       return printOptional(options.maxRegisters);
     }},
};

llvm::ArrayRef<SchedulerOptionInfo> orvane::ssp::sched::getSchedulerOptions() {
  return kOptions;
}

// An enum value without a row in `kOptions` would end in the unreachable below, so a new
// `SchedulerOption` needs its row, with parser and printer, before a scheduler lists it.
const SchedulerOptionInfo &
orvane::ssp::sched::getSchedulerOptionInfo(SchedulerOption option) {
  for (const SchedulerOptionInfo &info : kOptions)
    if (info.option == option)
      return info;
  llvm_unreachable("every option has an entry");
}

// An option that is unset by default prints as an empty string, and its help then has no "(default
// ...)" part.
std::string orvane::ssp::sched::getOptionHelp(const SchedulerOptionInfo &info) {
  std::string defaultValue = info.getDefault();
  if (defaultValue.empty())
    return info.help.str();
  return info.help.str() + " (default " + defaultValue + ")";
}

llvm::Expected<double>
orvane::ssp::sched::parseCycleTime(llvm::StringRef text,
                                   llvm::StringRef option) {
  // A scratch set of options, so that the cycle time is parsed by the same code and under the same
  // rules as the `cycle-time` option. `option` only changes the name in the message.
  SchedulerOptions options;
  if (std::optional<std::string> expected =
          getSchedulerOptionInfo(SchedulerOption::CycleTime)
              .parse(text, options))
    return llvm::createStringError("option '" + option.str() + "=" +
                                   text.str() + "': " + *expected);
  // Set whenever the parser reports no error, so the dereference is valid here.
  return *options.cycleTime;
}

static llvm::Error parseValue(SchedulerOption option, llvm::StringRef text,
                              SchedulerOptions &options) {
  const SchedulerOptionInfo &info = getSchedulerOptionInfo(option);
  // The parser says only what it expected; the name and the text as given are put in front here,
  // which keeps the message form the same for all options.
  if (std::optional<std::string> expected = info.parse(text, options))
    return llvm::createStringError("option '" + info.name.str() + "=" +
                                   text.str() + "': " + *expected);
  return llvm::Error::success();
}

llvm::Expected<SchedulerOptions>
orvane::ssp::sched::parseSchedulerOptions(const SchedulerOptionText &text,
                                          std::optional<ProblemKind> model) {
  // The work goes in three steps: settle the scheduler, parse the values, then check them against
  // that scheduler. Parsing comes before the checks because the messages and `getReaders` need the
  // solver and objective already parsed.
  SchedulerOptions options;
  const SchedulerInfo *info = nullptr;
  std::string who;
  if (text.scheduler) {
    info = lookupScheduler(*text.scheduler);
    std::string given = "option 'scheduler=" + *text.scheduler + "': ";
    if (!info)
      return llvm::createStringError(given +
                                     "unknown scheduler; known schedulers: " +
                                     joinNames(getSchedulers(), schedulerName));
    // Without a model this check is skipped, and `schedule` makes it for each instance instead.
    if (model && !info->accepts(*model))
      return llvm::createStringError(
          given + "scheduler '" + info->name.str() + "' does not apply to " +
          getProblemKindName(*model).str() + "; the schedulers of " +
          getProblemKindName(*model).str() + ": " +
          llvm::join(getApplicableSchedulers(*model), ", "));
    // Set only when the user named a scheduler. For a default it stays empty, and `schedule` takes
    // that as the sign to pick the default by the problem's own model.
    options.scheduler = *text.scheduler;
    who = "scheduler '" + info->name.str() + "'";
  } else if (model) {
    // With a model but no name, the options are held to that model's default. For
    // SharedOperatorsProblem with `budget=4` the default is `list`, which does not read it, so the
    // error names `ims, sat` as readers.
    info = &getDefaultScheduler(*model);
    who = describeDefault(*info, *model);
  }

  llvm::StringMap<std::string> values;
  for (const auto &[option, value] : text.values) {
    if (llvm::Error error = parseValue(option, value, options))
      return error;
    options.given.push_back(option);
    // Keeps the text as the user wrote it, so that messages repeat "1e1" and not the parsed 10.
    values[getSchedulerOptionInfo(option).name] = value;
  }
  // Valid only for options already in `values`; the checks below call it for members of `given`,
  // which are filled in the same loop.
  auto describe = [&](SchedulerOption option) {
    llvm::StringRef name = getSchedulerOptionInfo(option).name;
    return name.str() + "=" + values[name];
  };
  if (info) {
    if (llvm::Error error = checkOptionsFor(*info, options, who, describe))
      return error;
    return options;
  }
  // Each model's default runs: an option must be for one of them.
  llvm::SmallVector<llvm::StringRef> defaults;
  // Collects the schedulers that are the default of at least one model they accept, compared by
  // address: with the present table `asap`, `list` and `ims`. Each appears once, since the loop
  // runs over schedulers and not over models.
  for (const SchedulerInfo &scheduler : getSchedulers())
    if (llvm::any_of(scheduler.models, [&](ProblemKind kind) {
          return &getDefaultScheduler(kind) == &scheduler;
        }))
      defaults.push_back(scheduler.name);
  // One reader among the defaults is enough, since the model is not known yet. `max-registers`
  // passes because `ims` reads it, while `time-limit` fails and the message points to `ilp, sat,
  // exact`.
  for (SchedulerOption option : options.given)
    if (llvm::none_of(defaults, [&](llvm::StringRef name) {
          return lookupScheduler(name)->reads(option);
        }))
      return llvm::createStringError(
          "option '" + describe(option) + "': no default scheduler (" +
          llvm::join(defaults, ", ") + ") reads it; it is read by " +
          getReaders(option, options) + ", chosen with scheduler=");
  return options;
}

llvm::Error orvane::ssp::sched::checkPassOptionSyntax(llvm::StringRef options) {
  // The entries as MLIR's pass option parser splits them: the name runs to
  // `=` or a space; the value to a space outside quotes and braces.
  llvm::StringMap<std::string> seen;
  // The text is trimmed here and after each entry, so an entry starts at a character that is no
  // blank. An empty name can then only come from a leading `=`.
  options = options.trim();
  while (!options.empty()) {
    // `npos` when the last entry is a bare name; `take_front` then takes all that is left. A bare
    // name is accepted here, as only missing and repeated names are errors.
    size_t end = options.find_first_of("= ");
    llvm::StringRef name = options.take_front(end).trim();
    if (end != llvm::StringRef::npos && options[end] == '=') {
      // Moves `end` to the space that closes the value. In `a={x y} b=1` the brace at index 2 is
      // skipped to its partner at 6, and the scan stops at the space at 7, so the entry is `a={x
      // y}`.
      for (++end; end < options.size() && options[end] != ' '; ++end) {
        char c = options[end];
        if (c == '\'' || c == '"') {
          // Jumps to the matching quote, so that spaces between the two stay in the value. Without
          // a closing quote the character counts as an ordinary one and the value ends at the next
          // space.
          size_t close = options.find(c, end + 1);
          if (close != llvm::StringRef::npos)
            end = close;
        } else if (c == '{') {
          // Counts nested braces and stops on the one that brings the depth back to 0; the outer
          // loop then steps past it. Quotes inside braces get no special treatment. If the braces
          // never close, `end` reaches the size and the outer step takes it one further.
          for (unsigned depth = 0; end < options.size(); ++end) {
            if (options[end] == '{')
              ++depth;
            else if (options[end] == '}' && --depth == 0)
              break;
          }
        }
      }
    }
    llvm::StringRef entry = options.take_front(end).trim();
    // `end` can be `npos` or one past the size, and `drop_front` asserts on more than the size,
    // hence the `min`. With a name that is not empty at least one character is dropped, so the
    // loop ends.
    options = options.drop_front(std::min(end, options.size())).ltrim();
    // Also catches blanks around the sign: `a = 3` is split into `a` and then `=`, and the second
    // has no name.
    if (name.empty())
      return llvm::createStringError("option '" + entry.str() +
                                     "': expected name=value, the name is "
                                     "missing");
    // Stores the whole entry, not just the name, so the message can quote both: for `budget=4
    // budget=5` it reports `budget=5` and gives `budget=4` as the first.
    auto [first, inserted] = seen.try_emplace(name, entry.str());
    if (!inserted)
      return llvm::createStringError("option '" + entry.str() + "': '" +
                                     name.str() + "' is given twice (first '" +
                                     first->second +
                                     "'); give each option once");
  }
  return llvm::Error::success();
}

//===----------------------------------------------------------------------===//
// Dispatch
//===----------------------------------------------------------------------===//

/// A register limit needs values that overlap across iterations, and at
/// least one register.
/// The solver and objective in `options` are ones `info` offers for `kind`,
/// whoever set them: the schedulers do not check them again.
static llvm::Error checkSolverAndObjective(const SchedulerInfo &info,
                                           ProblemKind kind,
                                           const SchedulerOptions &options) {
  std::string who = "scheduler '" + info.name.str() + "'";
  // Unlike `checkOptionsFor`, this does not look at `given`, so it also covers values that code
  // set directly. A solver for a scheduler that reads none is passed over without an error.
  if (options.solver && info.reads(SchedulerOption::Solver) &&
      !info.runsOn(*options.solver))
    return llvm::createStringError(
        "option 'solver=" + getSolverInfo(*options.solver).name.str() +
        "': " + who + " runs on " + getSolverNames(info.solvers));
  // A scheduler that does not read the objective is not held to it, since `options.objective` has
  // a value even when nobody chose one.
  if (!info.reads(SchedulerOption::Objective))
    return llvm::Error::success();
  const ObjectiveInfo &objective = getObjectiveInfo(options.objective);
  if (!info.optimises(options.objective))
    return llvm::createStringError("option 'objective=" + objective.name.str() +
                                   "': " + who + " minimises " +
                                   getObjectiveNames(info.objectives));
  // Reached only for an objective the scheduler offers. The list in the message keeps to cyclic
  // models this scheduler accepts, so it does not send the user to a model it would refuse.
  if (objective.cyclicOnly && !isCyclic(kind)) {
    llvm::SmallVector<llvm::StringRef> cyclic;
    for (ProblemKind other :
         {ProblemKind::Basic, ProblemKind::CyclicProblem,
          ProblemKind::SharedOperatorsProblem, ProblemKind::ModuloProblem,
          ProblemKind::ChainingProblem, ProblemKind::ChainingCyclicProblem})
      if (isCyclic(other) && info.accepts(other))
        cyclic.push_back(getProblemKindName(other));
    return llvm::createStringError("objective=" + objective.name.str() +
                                   " applies to the cyclic models (" +
                                   llvm::join(cyclic, ", ") + "), not to " +
                                   getProblemKindName(kind).str());
  }
  return llvm::Error::success();
}

static llvm::Error checkRegisterLimit(ProblemKind kind, unsigned limit) {
  std::string given = "option 'max-registers=" + std::to_string(limit) + "': ";
  // The model is checked before the value, so a limit of 0 on an acyclic model is reported as not
  // applying at all. This list names the cyclic models without regard to the scheduler.
  if (!isCyclic(kind)) {
    llvm::SmallVector<llvm::StringRef> cyclic;
    for (ProblemKind other :
         {ProblemKind::Basic, ProblemKind::CyclicProblem,
          ProblemKind::SharedOperatorsProblem, ProblemKind::ModuloProblem,
          ProblemKind::ChainingProblem, ProblemKind::ChainingCyclicProblem})
      if (isCyclic(other))
        cyclic.push_back(getProblemKindName(other));
    return llvm::createStringError(
        given + "register limits apply to the cyclic models (" +
        llvm::join(cyclic, ", ") + "), not to " +
        getProblemKindName(kind).str());
  }
  // The option parser lets 0 through, so this is where it is refused, per instance and before a
  // scheduler runs.
  if (limit == 0)
    return llvm::createStringError(given +
                                   "the limit must be at least 1 register");
  return llvm::Error::success();
}

/// Runs `info`'s scheduler, an exact one with the seed its entry names for
/// `kind`.
static llvm::Expected<ScheduleOutcome>
runEntry(const SchedulerInfo &info, ProblemKind kind, Problem &problem,
         const SchedulerOptions &options) {
  // Tested first because exact entries have a null `run`; calling that would crash.
  if (!info.runExact)
    return info.run(problem, options);
  // The seed is looked up by name in the same table. For `ilp`, `sat` and `exact` it is `ims` on
  // cyclic models and `list` on the others.
  const SchedulerInfo *seed =
      lookupScheduler(isCyclic(kind) ? info.cyclicSeed : info.acyclicSeed);
  // A missing seed is no error: the exact scheduler gets null and has to cope without one. An
  // entry can be used as a seed only if it sets `runAsSeed`.
  if (!seed || !seed->runAsSeed)
    return info.runExact(problem, options, nullptr);
  return info.runExact(problem, options, seed->runAsSeed);
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::schedule(Problem &problem,
                             const SchedulerOptions &options) {
  // All that follows depends on the model, so a problem whose name was not recognised stops here,
  // with its name in the message.
  if (!problem.kind)
    return llvm::createStringError("unknown problem name '" +
                                   problem.problemName +
                                   "'; known names: " + getKnownProblemNames());
  ProblemKind kind = *problem.kind;
  // The default is picked for each problem, so one set of options can run different schedulers on
  // problems of different models.
  const SchedulerInfo *info = options.scheduler.empty()
                                  ? &getDefaultScheduler(kind)
                                  : lookupScheduler(options.scheduler);
  if (!info)
    return llvm::createStringError(
        "unknown scheduler '" + options.scheduler +
        "'; known schedulers: " + getSchedulerNames());
  // A default passes by construction. The check is for a named scheduler, whose options may have
  // been parsed without a model.
  if (!info->accepts(kind))
    return llvm::createStringError(
        "scheduler '" + info->name.str() + "' does not apply to " +
        getProblemKindName(kind).str() + "; it schedules " +
        joinNames(info->models, getProblemKindName));
  // Without a named scheduler, the options apply to the defaults that read
  // them (`parseSchedulerOptions` checks that one does).
  if (!options.scheduler.empty())
    if (llvm::Error error = checkOptionsFor(
            *info, options, "scheduler '" + info->name.str() + "'",
            [&](SchedulerOption option) {
              // The text the user typed is not kept in the options, so the solver and objective
              // are printed from their parsed values and other options by name alone.
              std::string name = getSchedulerOptionInfo(option).name.str();
              if (option == SchedulerOption::Solver)
                return name + "=" + getSolverInfo(*options.solver).name.str();
              if (option == SchedulerOption::Objective)
                return name + "=" +
                       getObjectiveInfo(options.objective).name.str();
              return name;
            }))
      return error;
  // Runs for defaults too, and before the default solver is filled in below, so what is checked is
  // what the caller asked for.
  if (llvm::Error error = checkSolverAndObjective(*info, kind, options))
    return error;
  if (options.maxRegisters)
    if (llvm::Error error = checkRegisterLimit(kind, *options.maxRegisters))
      return error;
  // The lambda lets both branches return straight into one `outcome`, which can then be held to
  // the register limit in one place.
  llvm::Expected<ScheduleOutcome> outcome = [&] {
    if (info->defaultSolver && !options.solver) {
      // `options` is const and belongs to the caller, so the default solver goes into a copy. An
      // exact scheduler passes on the options it is given, so it sees the solver filled in.
      SchedulerOptions withSolver = options;
      withSolver.solver = info->defaultSolver;
      return runEntry(*info, kind, problem, withSolver);
    }
    return runEntry(*info, kind, problem, options);
  }();
  // A scheduler that does not read the limit still has its schedule held to
  // it.
  if (outcome && options.maxRegisters) {
    std::optional<RegisterPressure> pressure = computeRegisterPressure(problem);
    // If the pressure cannot be computed, the schedule counts as over the limit and the message
    // says "more" in place of a number.
    if (!pressure || pressure->maxLive > *options.maxRegisters)
      return llvm::createStringError(
          "the schedule of scheduler '" + info->name.str() + "' needs " +
          (pressure ? std::to_string(pressure->maxLive) : std::string("more")) +
          " registers, more than max-registers=" +
          std::to_string(*options.maxRegisters) +
          (info->reads(SchedulerOption::MaxRegisters)
               ? std::string()
               : "; it does not look for schedules that need fewer (" +
                     getReaders(SchedulerOption::MaxRegisters, options) +
                     " do)"));
  }
  return outcome;
}

//===----------------------------------------------------------------------===//
// Docs
//===----------------------------------------------------------------------===//

void orvane::ssp::sched::printSchedulerTable(llvm::raw_ostream &os) {
  os << "| scheduler | models (default for **bold**) | method | options |\n"
     << "|---|---|---|---|\n";
  // The rows come from the same table that drives the dispatch, so the docs follow a change of the
  // table when they are printed anew.
  for (const SchedulerInfo &info : getSchedulers()) {
    os << "| `" << info.name << "` | ";
    llvm::interleaveComma(info.models, os, [&](ProblemKind kind) {
      // Compares addresses in the static table, so a model is bold in exactly one row, that of its
      // default scheduler.
      const char *emphasis = &getDefaultScheduler(kind) == &info ? "**" : "";
      os << emphasis << '`' << getProblemKindName(kind) << '`' << emphasis;
    });
    os << " | " << info.summary << " | ";
    // `interleaveComma` prints nothing for an empty list, so "none" fills the cell for `list`.
    if (info.options.empty())
      os << "none";
    llvm::interleaveComma(info.options, os, [&](SchedulerOption option) {
      const SchedulerOptionInfo &optionInfo = getSchedulerOptionInfo(option);
      os << '`' << optionInfo.name << '=';
      // Markdown tables need `|` escaped, also inside code spans.
      if (option == SchedulerOption::Objective)
        llvm::interleave(
            info.objectives, os,
            [&](Objective objective) {
              os << getObjectiveInfo(objective).name;
            },
            "\\|");
      // Solvers are printed as alternatives in the entry's own order, so for `sdc` the cell reads
      // `solver=clp\|lemon`. The names are this scheduler's, not the whole solver table.
      if (option == SchedulerOption::Solver)
        llvm::interleave(
            info.solvers, os,
            [&](Solver solver) { os << getSolverInfo(solver).name; }, "\\|");
      os << '`';
      std::string defaultValue = optionInfo.getDefault();
      // The default is printed only inside the note's brackets, so an option with an empty note,
      // such as `max-ii` or `threads`, shows no default here.
      if (!optionInfo.note.empty())
        os << " (" << optionInfo.note
           << (defaultValue.empty() ? "" : ", default " + defaultValue) << ')';
    });
    os << " |\n";
  }
  os << "\n| solver | solves | with |\n|---|---|---|\n";
  for (const SolverInfo &info : kSolvers)
    os << "| `" << info.name << "` | " << info.solves << " | " << info.summary
       << " |\n";
}
