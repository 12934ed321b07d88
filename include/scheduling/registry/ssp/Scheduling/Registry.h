//===- Registry.h - Schedulers, their models, options, solvers --*- C++ -*-===//
//
// The one table of schedulers: each entry names a scheduler, the models it
// accepts, the options it reads, the solvers it can run on and the function
// that runs it. The dispatcher, the default scheduler of each model, the
// error messages about names and models, the pass options' help and the
// README's scheduler table all come from it. A new scheduler is one entry in
// Registry.cpp (and its function in Schedulers.h); a new solver back end is
// one entry in the solver table.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_REGISTRY_H
#define SSP_SCHEDULING_REGISTRY_H

#include "ssp/Scheduling/Schedulers.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <optional>
#include <string>

namespace orvane::ssp::sched {

//===----------------------------------------------------------------------===//
// Solvers and objectives
//===----------------------------------------------------------------------===//

struct SolverInfo {
  Solver solver;
  /// The spelling of `solver=`.
  llvm::StringLiteral name;
  /// What it solves: "LP", "min-cost flow", "MILP", "SAT".
  llvm::StringLiteral solves;
  /// The library and method, for the docs.
  llvm::StringLiteral summary;
};

/// Every solver back end, in the order the docs list them.
llvm::ArrayRef<SolverInfo> getSolvers();
const SolverInfo &getSolverInfo(Solver solver);
std::optional<Solver> parseSolver(llvm::StringRef name);

struct ObjectiveInfo {
  Objective objective;
  /// The spelling of `objective=`.
  llvm::StringLiteral name;
  llvm::StringLiteral summary;
  /// It speaks of overlapping iterations: the cyclic models only.
  bool cyclicOnly = false;
};

llvm::ArrayRef<ObjectiveInfo> getObjectives();
const ObjectiveInfo &getObjectiveInfo(Objective objective);
std::optional<Objective> parseObjective(llvm::StringRef name);

//===----------------------------------------------------------------------===//
// Options
//===----------------------------------------------------------------------===//

struct SchedulerOptionInfo {
  SchedulerOption option;
  /// The spelling of the pass option, e.g. "cycle-time".
  llvm::StringLiteral name;
  /// The kind of value, for help: "uint", "seconds", "name", ...
  llvm::StringLiteral valueName;
  /// What it sets, for the pass option's help (`getOptionHelp` adds the
  /// default).
  llvm::StringLiteral help;
  /// A note for the docs' table, or empty (the default is added to it).
  llvm::StringLiteral note;
  /// Reads `text` into the option's field of `options`; else says what it
  /// expected ("expected a positive integer").
  std::optional<std::string> (*parse)(llvm::StringRef text,
                                      SchedulerOptions &options);
  /// The option's value in `options` as it would be given, or empty when it
  /// has none: applied to `SchedulerOptions()`, its default.
  std::string (*print)(const SchedulerOptions &options);

  /// The default, as given; empty when there is none.
  std::string getDefault() const { return print(SchedulerOptions()); }
};

llvm::ArrayRef<SchedulerOptionInfo> getSchedulerOptions();
const SchedulerOptionInfo &getSchedulerOptionInfo(SchedulerOption option);

/// The pass option's help: what it sets, and its default when it has one.
std::string getOptionHelp(const SchedulerOptionInfo &info);

//===----------------------------------------------------------------------===//
// Schedulers
//===----------------------------------------------------------------------===//

/// A heuristic's entry point.
using SchedulerFn =
    llvm::Expected<ScheduleOutcome> (*)(Problem &, const SchedulerOptions &);
/// An exact scheduler's: it starts from the seed it is handed.
using ExactSchedulerFn = llvm::Expected<ScheduleOutcome> (*)(
    Problem &, const SchedulerOptions &, SeedScheduler seed);
/// A heuristic's as a seed: it reads the exact scheduler's bundle of the
/// instance.
using SeedFn = llvm::Expected<ScheduleOutcome> (*)(Problem &,
                                                   const SchedulerOptions &,
                                                   const InstanceAnalysis &);

struct SchedulerInfo {
  llvm::StringLiteral name;
  /// The models it accepts, in the order messages list them.
  llvm::SmallVector<ProblemKind, 6> models;
  /// The options it reads.
  llvm::SmallVector<SchedulerOption, 8> options;
  /// The solvers it can run on, and the one it runs on by default; empty
  /// and nothing for a scheduler without a solver.
  llvm::SmallVector<Solver, 4> solvers;
  std::optional<Solver> defaultSolver;
  /// The objectives it can optimise; empty when it has no choice.
  llvm::SmallVector<Objective, 4> objectives;
  /// Runs a heuristic; null for an exact scheduler (`runExact`).
  SchedulerFn run;
  /// How it works, in one line (the docs' "method" column).
  llvm::StringLiteral summary;
  /// It proves its results optimal (or says what it proved) and costs a
  /// solver's time: fuzzers and benchmarks give it small instances.
  bool exact = false;
  /// The heuristics whose schedule an exact scheduler starts from, for the
  /// cyclic and the acyclic models (names of entries; empty for none).
  llvm::StringLiteral cyclicSeed = "", acyclicSeed = "";
  /// Runs an exact scheduler: `schedule` hands it the `runAsSeed` of the
  /// seed named for the model.
  ExactSchedulerFn runExact = nullptr;
  /// Runs a heuristic that seeds an exact scheduler, which has a bundle of
  /// the instance already; null for one that seeds none.
  SeedFn runAsSeed = nullptr;

  bool accepts(ProblemKind kind) const;
  bool reads(SchedulerOption option) const;
  bool runsOn(Solver solver) const;
  bool optimises(Objective objective) const;
};

/// Every scheduler; the first that accepts a model is its default.
llvm::ArrayRef<SchedulerInfo> getSchedulers();
/// The scheduler of that name, or null.
const SchedulerInfo *lookupScheduler(llvm::StringRef name);

/// The scheduler used when `SchedulerOptions::scheduler` is empty.
const SchedulerInfo &getDefaultScheduler(ProblemKind kind);

/// The names of the schedulers that apply to a model, the default first.
llvm::SmallVector<llvm::StringRef, 4> getApplicableSchedulers(ProblemKind kind);

/// "asap, list, ims, sdc, ilp": for messages and help.
std::string getSchedulerNames();

/// Runs the scheduler named in `options` (the model's default when empty) on
/// `problem`, which must pass the input check; an unknown scheduler or one
/// that does not apply to the model is an error. An exact scheduler starts
/// from the seed its entry names for the model.
llvm::Expected<ScheduleOutcome> schedule(Problem &problem,
                                         const SchedulerOptions &options);

/// Scheduler options as text, as a pass gets them: the scheduler's name
/// (nothing for the model's default; an empty name is an error, as is any
/// empty value) and the values of the options given.
struct SchedulerOptionText {
  std::optional<std::string> scheduler;
  llvm::SmallVector<std::pair<SchedulerOption, std::string>, 8> values;
};

/// Parses and checks option values: each must parse and be in range; a
/// named scheduler must exist (and schedule `model` when one is given), read
/// every option given and offer the solver and objective given. Without a
/// named scheduler, the same holds for `model`'s default when `model` is
/// given; else each model's default runs, and an option must be read by one
/// of them (and applies to those that read it). Every message names the
/// option, its value and what is accepted.
llvm::Expected<SchedulerOptions>
parseSchedulerOptions(const SchedulerOptionText &text,
                      std::optional<ProblemKind> model = std::nullopt);

/// Parses a cycle time with the parser of the `cycle-time` entry, for every
/// option that takes one (`cycle-time=` of the scheduling and verification
/// passes, `--ssp-cycle-time=`): a finite number above 0. The message names
/// the option as `option`.
llvm::Expected<double> parseCycleTime(llvm::StringRef text,
                                      llvm::StringRef option = "cycle-time");

/// Checks a pass's option string as MLIR splits it (`name=value` separated
/// by spaces; quotes and braces group): every entry has a name, and no name
/// is given twice. MLIR itself skips an entry without a name and lets the
/// last of two values win.
llvm::Error checkPassOptionSyntax(llvm::StringRef options);

/// The README's scheduler table (markdown), printed from the registry.
void printSchedulerTable(llvm::raw_ostream &os);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_REGISTRY_H
