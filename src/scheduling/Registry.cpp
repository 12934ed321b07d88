//===- Registry.cpp - The schedulers, their models, options, solvers ------===//

#include "ssp/Scheduling/Registry.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"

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

// Each objective needs exactly one row here: getObjectiveInfo looks rows up by enumerator,
// parseObjective matches the name column, and printSchedulerTable prints that same name, so what
// the docs show is what the parser takes.
static const ObjectiveInfo kObjectives[] = {
    {Objective::Latency, "latency", "the latency, then the sum of start times"},
    {Objective::Sum, "sum", "the sum of start times"},
    {Objective::Asap, "asap", "every start time, as early as possible"},
};

// The passes declare one option per row, in this order, and RegistryPassOption keeps a reference
// to its row for as long as the pass lives. The rows therefore have to stay in static storage and
// must not be copied into a temporary table.
static const SchedulerOptionInfo kOptions[] = {
    {SchedulerOption::CycleTime, "cycle-time",
     "Cycle time of the chaining models", "chaining models"},
    {SchedulerOption::Budget, "budget",
     "Iterative modulo scheduling: steps per operation and II",
     "steps per operation and II, default 6"},
    {SchedulerOption::MaxII, "max-ii",
     "Largest II to try (0: no limit beyond the trivial one)", ""},
    {SchedulerOption::Objective, "objective", "What the schedule minimises",
     ""},
    {SchedulerOption::Solver, "solver",
     "Solver back end (default: the scheduler's own)", ""},
    {SchedulerOption::TimeLimit, "time-limit",
     "Exact schedulers: seconds per solve (0: no limit)",
     "seconds per solve, 0 for none"},
    {SchedulerOption::Threads, "threads", "Exact schedulers: solver threads",
     ""},
};

/// ASAP is one scheduler for the user; chaining has its own implementation.
static llvm::Expected<ScheduleOutcome>
scheduleAnyASAP(Problem &problem, const SchedulerOptions &options) {
  // The kind is optional, so it is tested before it is read; a problem without one takes the plain
  // path. schedule() rejects such a problem earlier, so this only matters to a caller that reaches
  // the function another way.
  if (problem.kind && isChaining(*problem.kind))
    return scheduleChainingASAP(problem, options);
  return scheduleASAP(problem, options);
}

/// The exact scheduler the scheduling benchmark finds best for the model:
/// SAT for the cyclic ones, the integer programs for the others.
static llvm::Expected<ScheduleOutcome>
scheduleExact(Problem &problem, const SchedulerOptions &options) {
  // ModuloProblem and CyclicProblem go to SAT, while SharedOperatorsProblem and Problem fall
  // through to the integer programs. The summary of the `exact` row states the same split, so the
  // two have to change together.
  if (problem.kind && isCyclic(*problem.kind))
    return scheduleSAT(problem, options);
  return scheduleILP(problem, options);
}

// The order of the rows is behaviour, not layout: getDefaultScheduler takes the first row that
// accepts a model, so moving a row can change what runs when no scheduler is named. The order of
// the models inside a row only affects printed text.
llvm::ArrayRef<SchedulerInfo> orvane::ssp::sched::getSchedulers() {
  using K = ProblemKind;
  using O = SchedulerOption;
  // Built once, on the first call, which C++ guarantees even when several threads schedule
  // instances at the same time. Every caller sees the same rows, so pointers to them stay valid
  // and can be compared by address, as printSchedulerTable does.
  static const SchedulerInfo schedulers[] = {
      {"asap",
       {K::Problem, K::CyclicProblem, K::ChainingProblem,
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
       {K::SharedOperatorsProblem, K::Problem},
       {},
       {},
       std::nullopt,
       {},
       scheduleList,
       "resource-constrained list scheduling: priority is the longest latency "
       "path to a sink (ties to the lower index), a reservation table per "
       "resource; the better of a serial and a cycle-by-cycle pass"},
      {"ims",
       {K::ModuloProblem, K::CyclicProblem},
       {O::Budget, O::MaxII},
       {},
       std::nullopt,
       {},
       scheduleIterativeModulo,
       "iterative modulo scheduling (Rau): height-based priority, a modulo "
       "reservation table, eviction of conflicting operations within a "
       "budget, II from MII upwards"},
      {"sdc",
       {K::Problem, K::CyclicProblem, K::ChainingProblem,
        K::ChainingCyclicProblem},
       {O::Objective, O::Solver, O::CycleTime, O::MaxII},
       {Solver::Clp, Solver::Lemon},
       Solver::Lemon,
       {Objective::Latency, Objective::Sum, Objective::Asap},
       scheduleSDC,
       "a system of difference constraints, solved as an LP or as min-cost "
       "flow"},
      {"ilp",
       {K::SharedOperatorsProblem, K::ModuloProblem, K::Problem,
        K::CyclicProblem},
       {O::TimeLimit, O::Threads, O::MaxII, O::Solver},
       {Solver::Cbc},
       Solver::Cbc,
       {},
       scheduleILP,
       "exact: integer programs, minimal latency, or minimal II and then "
       "latency"},
      {"sat",
       {K::ModuloProblem, K::CyclicProblem, K::SharedOperatorsProblem,
        K::Problem},
       {O::TimeLimit, O::MaxII, O::Budget, O::Solver},
       {Solver::Cadical},
       Solver::Cadical,
       {},
       scheduleSAT,
       "exact: minimal II, each II decided on the components that hold "
       "limited operations, then minimal latency; order-encoded SAT formulas "
       "with a sequential counter per reservation slot, seeded by `ims` or "
       "`list`; the time limit covers the whole run"},
      {"exact",
       {K::ModuloProblem, K::CyclicProblem, K::SharedOperatorsProblem,
        K::Problem},
       {O::TimeLimit, O::Threads, O::MaxII},
       {},
       std::nullopt,
       {},
       scheduleExact,
       "the exact scheduler the benchmark finds best for the model: `sat` "
       "for ModuloProblem and CyclicProblem, `ilp` for the others"},
  };
  return schedulers;
}

//===----------------------------------------------------------------------===//
// Lookups
//===----------------------------------------------------------------------===//

llvm::ArrayRef<SolverInfo> orvane::ssp::sched::getSolvers() { return kSolvers; }

const SolverInfo &orvane::ssp::sched::getSolverInfo(Solver solver) {
  for (const SolverInfo &info : kSolvers)
    if (info.solver == solver)
      return info;
  // In a build without assertions this is undefined behaviour rather than an error, so a new
  // enumerator needs its table row in the same change. The same holds for the other lookups that
  // end this way.
  llvm_unreachable("every solver has an entry");
}

// The match is exact and case-sensitive: "clp" is found, "CLP" is not. An unknown name gives an
// empty result, and wording the error is left to the caller.
std::optional<Solver> orvane::ssp::sched::parseSolver(llvm::StringRef name) {
  for (const SolverInfo &info : kSolvers)
    if (info.name == name)
      return info.solver;
  return std::nullopt;
}

llvm::ArrayRef<ObjectiveInfo> orvane::ssp::sched::getObjectives() {
  return kObjectives;
}

const ObjectiveInfo &orvane::ssp::sched::getObjectiveInfo(Objective objective) {
  for (const ObjectiveInfo &info : kObjectives)
    if (info.objective == objective)
      return info;
  llvm_unreachable("every objective has an entry");
}

std::optional<Objective>
orvane::ssp::sched::parseObjective(llvm::StringRef name) {
  for (const ObjectiveInfo &info : kObjectives)
    if (info.name == name)
      return info.objective;
  return std::nullopt;
}

llvm::ArrayRef<SchedulerOptionInfo> orvane::ssp::sched::getSchedulerOptions() {
  return kOptions;
}

// Returns the table's own row, not a copy, so the caller may hold on to the reference; the verify
// pass builds its cycle time option on the row obtained here.
const SchedulerOptionInfo &
orvane::ssp::sched::getSchedulerOptionInfo(SchedulerOption option) {
  for (const SchedulerOptionInfo &info : kOptions)
    if (info.option == option)
      return info;
  llvm_unreachable("every option has an entry");
}

bool SchedulerInfo::accepts(ProblemKind kind) const {
  return llvm::is_contained(models, kind);
}
// Reports only what the row declares. schedule() does not consult it and hands the options to the
// scheduler unfiltered.
bool SchedulerInfo::reads(SchedulerOption option) const {
  return llvm::is_contained(options, option);
}
// False for every solver when the row lists none. That includes `exact`, although it ends up in a
// scheduler that has a solver of its own.
bool SchedulerInfo::runsOn(Solver solver) const {
  return llvm::is_contained(solvers, solver);
}
bool SchedulerInfo::optimises(Objective objective) const {
  return llvm::is_contained(objectives, objective);
}

// Returns null for an unknown name, the empty one included, so callers must test the result. Names
// have to be unique, since the first match wins.
const SchedulerInfo *orvane::ssp::sched::lookupScheduler(llvm::StringRef name) {
  for (const SchedulerInfo &info : getSchedulers())
    if (info.name == name)
      return &info;
  return nullptr;
}

// First match in table order: Problem gets `asap`, which precedes the other rows accepting it,
// SharedOperatorsProblem gets `list`, and ModuloProblem gets `ims`.
const SchedulerInfo &orvane::ssp::sched::getDefaultScheduler(ProblemKind kind) {
  for (const SchedulerInfo &info : getSchedulers())
    if (info.accepts(kind))
      return info;
  llvm_unreachable("every model has a scheduler");
}

// Keeps table order, so the first name is also the default. CyclicProblem, for example, gives
// asap, ims, sdc, ilp, sat, exact.
llvm::SmallVector<llvm::StringRef, 4>
orvane::ssp::sched::getApplicableSchedulers(ProblemKind kind) {
  llvm::SmallVector<llvm::StringRef, 4> names;
  for (const SchedulerInfo &info : getSchedulers())
    if (info.accepts(kind))
      names.push_back(info.name);
  return names;
}

std::string orvane::ssp::sched::getSchedulerNames() {
  return llvm::join(llvm::map_range(getSchedulers(),
                                    [](const SchedulerInfo &info) {
                                      return llvm::StringRef(info.name);
                                    }),
                    ", ");
}

//===----------------------------------------------------------------------===//
// Dispatch
//===----------------------------------------------------------------------===//

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::schedule(Problem &problem,
                             const SchedulerOptions &options) {
  // Must come first, because everything below reads the kind. The name as written is kept beside
  // it, so the message can quote it.
  if (!problem.kind)
    return llvm::createStringError("unknown problem name '" +
                                   problem.problemName +
                                   "'; known names: " + getKnownProblemNames());
  ProblemKind kind = *problem.kind;
  // An empty name means none was chosen and selects the model's default.
  const SchedulerInfo *info = options.scheduler.empty()
                                  ? &getDefaultScheduler(kind)
                                  : lookupScheduler(options.scheduler);
  // Only a named scheduler can be null here, and the check has to precede the first use of the
  // pointer.
  if (!info)
    return llvm::createStringError(
        "unknown scheduler '" + options.scheduler +
        "'; known schedulers: " + getSchedulerNames());
  // A default accepts its model by construction, so only a named scheduler can fail this. Asking
  // for `list` on a ModuloProblem fails, and the message lists the two models `list` does
  // schedule.
  if (!info->accepts(kind)) {
    std::string models =
        llvm::join(llvm::map_range(info->models, getProblemKindName), ", ");
    return llvm::createStringError(
        "scheduler '" + info->name.str() + "' does not apply to " +
        getProblemKindName(kind).str() + "; it schedules " + models);
  }
  // Neither the input nor the result is checked here. SchedulePass calls checkInput before this
  // and checkSolutionComplete after it, and another caller has to do the same if it needs those
  // guarantees.
  return info->run(problem, options);
}

//===----------------------------------------------------------------------===//
// Docs
//===----------------------------------------------------------------------===//

void orvane::ssp::sched::printSchedulerTable(llvm::raw_ostream &os) {
  os << "| scheduler | models (default for **bold**) | method | options |\n"
     << "|---|---|---|---|\n";
  for (const SchedulerInfo &info : getSchedulers()) {
    os << "| `" << info.name << "` | ";
    llvm::interleaveComma(info.models, os, [&](ProblemKind kind) {
      // Compares addresses, not names: both sides point into the one static table, so each model
      // is bold in exactly one row, that of its default.
      const char *emphasis = &getDefaultScheduler(kind) == &info ? "**" : "";
      os << emphasis << '`' << getProblemKindName(kind) << '`' << emphasis;
    });
    os << " | " << info.summary << " | ";
    // The loop below prints nothing for an empty list, which would leave the cell blank.
    if (info.options.empty())
      os << "none";
    llvm::interleaveComma(info.options, os, [&](SchedulerOption option) {
      const SchedulerOptionInfo &optionInfo = getSchedulerOptionInfo(option);
      // Objective and solver are followed by the choices this scheduler offers, so the `sdc` row
      // shows clp and lemon but not cbc. Other options stop at the equals sign and rely on the
      // note for their meaning.
      os << '`' << optionInfo.name << '=';
      // Markdown tables need `|` escaped, also inside code spans.
      if (option == SchedulerOption::Objective)
        llvm::interleave(
            info.objectives, os,
            [&](Objective objective) {
              os << getObjectiveInfo(objective).name;
            },
            "\\|");
      if (option == SchedulerOption::Solver)
        llvm::interleave(
            info.solvers, os,
            [&](Solver solver) { os << getSolverInfo(solver).name; }, "\\|");
      os << '`';
      if (!optionInfo.note.empty())
        os << " (" << optionInfo.note << ')';
    });
    os << " |\n";
  }
  // The leading newline leaves a blank line, without which Markdown would read these rows as part
  // of the first table.
  os << "\n| solver | solves | with |\n|---|---|---|\n";
  for (const SolverInfo &info : kSolvers)
    os << "| `" << info.name << "` | " << info.solves << " | " << info.summary
       << " |\n";
}
