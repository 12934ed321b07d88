//===- ModuloILP.cpp - Exact modulo scheduling ----------------------------===//
//
// For ModuloProblem and CyclicProblem: t_i = II * k_i + sum_r r * x[i][r]
// (Eichenberger and Davidson), so resources only see the binaries x[i][r],
// and a dependence of delay w = lat(i) - dist * II is written for every
// threshold r as
//   sum_{y >= r} x[i][y] + sum_{y <= (r + w - 1) mod II} x[j][y]
//     + k_i - k_j <= 1 - floor((r + w - 1) / II).
// The IIs from MII upwards are tried in turn, each one a feasibility problem
// within a horizon that provably holds some schedule if any exists; the
// first feasible II is optimal, and a second program minimises the schedule
// length at it.
//
// Registers (after Eichenberger and Davidson, PLDI 1997, and Sittel et al.,
// FPL 2018): a value's end E_i is bounded below by its ready time and by
// every consumer's read t_j + dist * II, so that its lifetime is
// E_i - t_i - lat(i) once E_i is minimised. For objective=registers a
// program at the optimal II minimises the lifetime sum, and the length
// program keeps it. With a register limit, E_i = II * B_i + sum_y y * e[i][y]
// and the ready time a_i = II * A_i + alpha_i (both from one-hot residues):
// the steps of [a_i, E_i) in slot m number
//   B_i - A_i + [y_i > m] - [alpha_i > m],
// and their sum over the values is at most the limit in every slot.
//
//===----------------------------------------------------------------------===//

#include "ILPFormulation.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Registers.h"

#include "llvm/Support/FormatVariadic.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::ilp;
using solver::LinearProgram;
using solver::MipSolution;

/// CBC's presolve and root cuts do not watch the time limit; a program for
/// the schedule length with more binaries than this is not attempted, the
/// heuristic's length is kept with its lower bound.
constexpr size_t kLengthProgramColumnBudget = 200'000;
/// The same for the lifetime program, whose horizon is the feasibility
/// programs' and whose root relaxation is much harder.
constexpr size_t kLifetimeProgramColumnBudget = 20'000;

/// "2.1·10^5" for 210000; the number itself below 10^4.
static std::string formatMagnitude(size_t value) {
  if (value < 10'000)
    return std::to_string(value);
  // Two significant digits: d.d times a power of ten.
  unsigned exponent = 0;
  uint64_t unit = 1;
  while (value / unit >= 100) {
    unit *= 10;
    ++exponent;
  }
  uint64_t scaled = (value + unit / 2) / unit;
  if (scaled >= 100) {
    scaled /= 10;
    ++exponent;
  }
  return std::to_string(scaled / 10) + "." + std::to_string(scaled % 10) +
         "\u00b710^" + std::to_string(exponent + 1);
}

namespace {
/// What a program says about the values' lifetimes.
struct RegisterTerms {
  /// Minimise the lifetime sum.
  bool minimiseLifetimes = false;
  /// Keep the lifetime sum at most this.
  std::optional<int64_t> maxLifetimeSum;
  /// MaxLive at most this.
  std::optional<unsigned> maxLive;

  bool any() const { return minimiseLifetimes || maxLifetimeSum || maxLive; }
};

/// The Eichenberger-Davidson program at one II.
struct ModuloProgram {
  LinearProgram program;
  unsigned ii = 0;
  std::vector<int> residueColumn; // first x[i][0]
  std::vector<int> stageColumn;   // k_i
  int lengthColumn = -1;

  /// The column of x[op][r]: op starts in residue r.
  int residue(unsigned op, unsigned r) const {
    return residueColumn[op] + int(r);
  }

  /// Adds sign * t_op to the row being built, t_op = sum r x[op][r] + II k_op.
  void addStart(unsigned op, double sign) {
    for (unsigned r = 1; r < ii; ++r)
      program.addEntry(residue(op, r), sign * r);
    program.addEntry(stageColumn[op], sign * ii);
  }

  Schedule read(const MipSolution &solution, unsigned n) const {
    Schedule schedule;
    schedule.ii = ii;
    schedule.start.resize(n);
    for (unsigned op = 0; op < n; ++op)
      schedule.start[op] =
          int64_t(ii) * std::llround(solution.values[stageColumn[op]]) +
          readChoice(solution, residueColumn[op], ii);
    return schedule;
  }
};
} // namespace

/// The operations whose value some operation reads.
static std::vector<unsigned> getValues(const Problem &problem) {
  std::vector<unsigned> values;
  for (unsigned op = 0, n = problem.size(); op < n; ++op)
    if (llvm::any_of(problem.getOutEdges(op), [&](unsigned e) {
          return !problem.dependences[e].isAuxiliary;
        }))
      values.push_back(op);
  return values;
}

/// The end column(s) of every value, their lower bounds, and the lifetime
/// objective, cap and per-slot limit of `registers`.
static void addRegisterTerms(const ProgramInputs &inputs, ModuloProgram &model,
                             const std::vector<int64_t> &earliest,
                             int64_t horizon, const RegisterTerms &registers) {
  const Problem &problem = inputs.problem;
  LinearProgram &program = model.program;
  unsigned ii = model.ii;
  bool residues = registers.maxLive.has_value();
  std::vector<unsigned> values = getValues(problem);
  // E_i: one column, or B_i after II residue binaries.
  std::vector<int> endColumn;
  auto addEnd = [&](size_t v, double sign) {
    if (!residues) {
      program.addEntry(endColumn[v], sign);
      return;
    }
    for (unsigned y = 1; y < ii; ++y)
      program.addEntry(endColumn[v] + int(y), sign * y);
    program.addEntry(endColumn[v] + int(ii), sign * ii);
  };
  int64_t lastRead = horizon;
  for (const Dependence &edge : problem.dependences)
    if (!edge.isAuxiliary)
      lastRead = std::max(lastRead, horizon + int64_t(edge.distance) * ii);
  for (size_t v = 0; v < values.size(); ++v) {
    unsigned op = values[v];
    int64_t ready = earliest[op] + inputs.latency(op);
    if (!residues) {
      endColumn.push_back(program.addColumn(double(ready), double(lastRead), 0,
                                            /*integer=*/false));
    } else {
      endColumn.push_back(program.numColumns());
      for (unsigned y = 0; y < ii; ++y)
        program.addColumn(0, 1, 0, true);
      program.addColumn(double(ready / ii), double(lastRead / ii + 1), 0, true);
      for (unsigned y = 0; y < ii; ++y)
        program.addEntry(endColumn[v] + int(y), 1);
      program.addRow(1, 1);
    }
    addEnd(v, 1);
    model.addStart(op, -1);
    program.addRow(double(inputs.latency(op)), solver::kInfinity);
    for (unsigned e : problem.getOutEdges(op)) {
      const Dependence &edge = problem.dependences[e];
      if (edge.isAuxiliary)
        continue;
      if (edge.target == op) {
        // Read by the operation itself, iterations on.
        addEnd(v, 1);
        model.addStart(op, -1);
      } else {
        addEnd(v, 1);
        model.addStart(edge.target, -1);
      }
      program.addRow(double(int64_t(edge.distance) * ii), solver::kInfinity);
    }
  }

  // The lifetime sum is sum_i E_i - t_i - lat(i).
  int64_t latencies = 0;
  for (unsigned op : values)
    latencies += inputs.latency(op);
  auto addLifetimeSum = [&] {
    for (size_t v = 0; v < values.size(); ++v) {
      addEnd(v, 1);
      model.addStart(values[v], -1);
    }
  };
  if (registers.minimiseLifetimes) {
    // The objective as a row's coefficients, summed per column.
    size_t begin = program.numEntries();
    addLifetimeSum();
    for (size_t k = begin; k < program.numEntries(); ++k)
      program.objective[program.index[k]] += program.value[k];
    program.index.resize(begin);
    program.value.resize(begin);
  }
  if (registers.maxLifetimeSum) {
    addLifetimeSum();
    program.addRow(-solver::kInfinity,
                   double(*registers.maxLifetimeSum + latencies));
  }
  if (registers.maxLive) {
    for (unsigned m = 0; m < ii; ++m) {
      for (size_t v = 0; v < values.size(); ++v) {
        unsigned op = values[v];
        int64_t latency = inputs.latency(op);
        program.addEntry(endColumn[v] + int(ii), 1);
        for (unsigned y = m + 1; y < ii; ++y)
          program.addEntry(endColumn[v] + int(y), 1);
        // A_i = k_i + (r + lat) div II, alpha_i = (r + lat) mod II.
        program.addEntry(model.stageColumn[op], -1);
        for (unsigned r = 0; r < ii; ++r) {
          int64_t ready = int64_t(r) + latency;
          double coefficient =
              -double(ready / ii) - (uint64_t(ready % ii) > m ? 1.0 : 0.0);
          if (coefficient != 0)
            program.addEntry(model.residue(op, r), coefficient);
        }
      }
      program.addRow(-solver::kInfinity, double(*registers.maxLive));
    }
  }
}

/// An upper bound on the matrix entries of the program at `ii` before it is
/// built: the assignment and start rows, the dependences (in the one-row
/// form unless `aggregated`), the resource rows.
static size_t estimateEntries(const ProgramInputs &inputs, unsigned ii,
                              bool aggregated) {
  const Problem &problem = inputs.problem;
  size_t n = problem.size();
  size_t entries = n * (2 * size_t(ii) + 1);
  size_t perDependence = aggregated ? size_t(ii) * (ii + 3) : 2 * size_t(ii);
  entries += problem.dependences.size() * perDependence;
  for (const ResourceRow &resource : inputs.resources)
    entries += resource.users.size() * size_t(ii);
  return entries + inputs.sinks.size() * (size_t(ii) + 1);
}

/// Builds the program for II `ii` with every operation ending by `horizon`;
/// with `lengthBounds`, a makespan column in that range is minimised.
/// Nothing when some operation has no room at all.
static std::optional<ModuloProgram>
buildModuloProgram(const ProgramInputs &inputs, unsigned ii,
                   const std::vector<int64_t> &earliest, int64_t horizon,
                   std::optional<std::pair<int64_t, int64_t>> lengthBounds,
                   const RegisterTerms &registers = {}) {
  const Problem &problem = inputs.problem;
  unsigned n = problem.size();
  std::optional<Windows> windows = inputs.windows(ii, earliest, horizon);
  if (!windows)
    return std::nullopt;
  const std::vector<int64_t> &latest = windows->latest;
  ModuloProgram model;
  model.ii = ii;
  LinearProgram &program = model.program;
  // A program without an objective leaves every reduced cost zero, and
  // CLP's primal simplex can then fail an assertion and abort; the
  // feasibility programs minimise the stages, which also keeps the first
  // schedule found short.
  bool feasibilityOnly = !lengthBounds && !registers.minimiseLifetimes;
  for (unsigned op = 0; op < n; ++op) {
    model.residueColumn.push_back(program.numColumns());
    for (unsigned r = 0; r < ii; ++r) {
      // Residues outside a window narrower than II are impossible.
      bool possible = latest[op] - earliest[op] + 1 >= int64_t(ii);
      for (int64_t t = earliest[op]; !possible && t <= latest[op]; ++t)
        possible = t % ii == r;
      program.addColumn(0, possible ? 1 : 0, 0, true);
    }
    model.stageColumn.push_back(
        program.addColumn(double(earliest[op] / ii), double(latest[op] / ii),
                          feasibilityOnly ? 1 : 0, true));
  }

  for (unsigned op = 0; op < n; ++op) {
    for (unsigned r = 0; r < ii; ++r)
      program.addEntry(model.residue(op, r), 1);
    program.addRow(1, 1);
    model.addStart(op, 1);
    program.addRow(double(earliest[op]), double(latest[op]));
  }

  size_t aggregatedEntries = problem.dependences.size() * size_t(ii) * (ii + 3);
  bool aggregated = aggregatedEntries <= kAggregatedEntryBudget;
  for (const Dependence &edge : problem.dependences) {
    unsigned i = edge.source, j = edge.target;
    int64_t w = inputs.weight(edge, ii);
    if (i == j) {
      if (w > 0)
        return std::nullopt;
      continue;
    }
    if (!aggregated) {
      model.addStart(j, 1);
      model.addStart(i, -1);
      program.addRow(double(w), solver::kInfinity);
      continue;
    }
    for (unsigned r = 0; r < ii; ++r) {
      int64_t m = int64_t(r) + w - 1;
      int64_t q = m >= 0 ? m / ii : -((-m + ii - 1) / ii);
      int64_t rho = m - q * int64_t(ii);
      for (unsigned y = r; y < ii; ++y)
        program.addEntry(model.residue(i, y), 1);
      for (int64_t y = 0; y <= rho; ++y)
        program.addEntry(model.residue(j, unsigned(y)), 1);
      program.addEntry(model.stageColumn[i], 1);
      program.addEntry(model.stageColumn[j], -1);
      program.addRow(-solver::kInfinity, double(1 - q));
    }
  }

  for (const ResourceRow &resource : inputs.resources) {
    if (resource.totalUnits <= resource.limit)
      continue;
    for (unsigned r = 0; r < ii; ++r) {
      for (const Usage &use : resource.users)
        program.addEntry(model.residue(use.operation, r), use.units);
      program.addRow(-solver::kInfinity, resource.limit);
    }
  }

  if (registers.any())
    addRegisterTerms(inputs, model, earliest, horizon, registers);

  if (lengthBounds) {
    model.lengthColumn = program.addColumn(
        double(lengthBounds->first), double(lengthBounds->second), 1, true);
    for (unsigned op : inputs.sinks) {
      model.addStart(op, 1);
      program.addEntry(model.lengthColumn, -1);
      program.addRow(-solver::kInfinity, -double(inputs.latency(op)));
    }
  }
  return model;
}

static std::optional<RegisterPressure> getPressure(const Problem &problem,
                                                   const Schedule &schedule) {
  std::vector<uint64_t> start(schedule.start.begin(), schedule.start.end());
  std::optional<std::vector<uint64_t>> lifetimes =
      computeLifetimes(problem, start, schedule.ii);
  if (!lifetimes)
    return std::nullopt;
  return computeRegisterPressure(problem, start, *lifetimes, schedule.ii);
}

static std::optional<uint64_t> getMaxLive(const Problem &problem,
                                          const Schedule &schedule) {
  if (std::optional<RegisterPressure> pressure = getPressure(problem, schedule))
    return pressure->maxLive;
  return std::nullopt;
}

static int64_t getLifetimeSum(const Problem &problem,
                              const Schedule &schedule) {
  std::optional<RegisterPressure> pressure = getPressure(problem, schedule);
  return pressure ? int64_t(pressure->lifetimeSum)
                  : std::numeric_limits<int64_t>::max();
}

/// A horizon that holds a schedule at `ii` if there is one: fixing the
/// residues of any schedule, the least stages satisfy k_j - k_i >=
/// ceil((w + r_i - r_j) / ii) <= lat(i) / ii + 2 along simple paths.
static int64_t safeHorizon(const ProgramInputs &inputs, unsigned ii) {
  int64_t stages = 1;
  int64_t longest = 0;
  for (unsigned op = 0, n = inputs.problem.size(); op < n; ++op) {
    stages += inputs.latency(op) / ii + 2;
    longest = std::max(longest, inputs.latency(op));
  }
  return stages * ii + longest;
}

/// The least lifetime sum at `ii`, improving `incumbent`; its proof goes
/// into `outcome` and its sum bounds the length program's (`lengthTerms`).
/// Returns the phrase for the status.
static std::string
minimiseLifetimeSum(Problem &problem, const ProgramInputs &inputs, unsigned ii,
                    const std::vector<int64_t> &earliest,
                    const RegisterTerms &limitOnly,
                    const SchedulerOptions &options, Schedule &incumbent,
                    ScheduleOutcome &outcome, RegisterTerms &lengthTerms) {
  std::string lifetimeStatus;
  RegisterTerms terms = limitOnly;
  terms.minimiseLifetimes = true;
  lifetimeStatus = "optimal";
  FigureProof lifetimes;
  std::optional<ModuloProgram> model;
  size_t lifetimeColumns = size_t(problem.size()) * ii;
  if (lifetimeColumns <= kLifetimeProgramColumnBudget)
    model = buildModuloProgram(inputs, ii, earliest, safeHorizon(inputs, ii),
                               std::nullopt, terms);
  bool proven = false;
  if (model) {
    MipSolution solution = solve(model->program, options);
    outcome.timeLimitReached |= solution.timeLimitReached;
    if (isSolved(solution)) {
      Schedule schedule = model->read(solution, problem.size());
      if (meetsConstraints(problem, schedule, /*cyclic=*/true) &&
          getLifetimeSum(problem, schedule) <=
              getLifetimeSum(problem, incumbent))
        incumbent = std::move(schedule);
    }
    proven = solution.status == MipSolution::Status::Optimal;
    lifetimes.bound = unsigned(std::clamp<int64_t>(
        ceilBound(solution.bound), 0, getLifetimeSum(problem, incumbent)));
    if (!proven) {
      lifetimeStatus =
          llvm::formatv("feasible, bound {0}", ceilBound(solution.bound)).str();
      lifetimes.unproven = solution.timeLimitReached
                               ? "time limit reached"
                               : "the solver stopped: " + solution.solverStatus;
    }
  } else {
    lifetimeStatus = "too large to search";
    lifetimes.unproven =
        "not searched, " + formatMagnitude(lifetimeColumns) + " columns";
  }
  lifetimes.optimal = proven;
  if (proven)
    lifetimes.bound = unsigned(getLifetimeSum(problem, incumbent));
  outcome.lifetimeSum = lifetimes;
  lengthTerms.maxLifetimeSum = getLifetimeSum(problem, incumbent);
  lifetimeStatus = llvm::formatv(", lifetime sum {0} ({1})",
                                 *lengthTerms.maxLifetimeSum, lifetimeStatus)
                       .str();
  return lifetimeStatus;
}

/// The shortest schedule at `ii` (within the lifetime sum of
/// `lengthTerms`), improving `incumbent`; its proof goes into `outcome`.
/// Returns the phrase for the status.
static std::string minimiseLength(Problem &problem, const ProgramInputs &inputs,
                                  unsigned ii,
                                  const std::vector<int64_t> &earliest,
                                  const RegisterTerms &lengthTerms,
                                  const SchedulerOptions &options,
                                  Schedule &incumbent,
                                  ScheduleOutcome &outcome) {
  int64_t lowerLength = inputs.lengthLowerBound(earliest, inputs.tails(ii));
  int64_t length = inputs.length(incumbent);
  std::string lengthStatus = "optimal";
  FigureProof lengthProof;
  lengthProof.bound = unsigned(std::min(lowerLength, length));
  size_t lengthColumns = size_t(problem.size()) * ii;
  if (lowerLength < length && pastDeadline(options)) {
    outcome.timeLimitReached = true;
    lengthStatus =
        llvm::formatv("feasible, bound {0}, time limit reached", lowerLength)
            .str();
    lengthProof.unproven = "time limit reached";
  } else if (lowerLength < length &&
             lengthColumns > kLengthProgramColumnBudget) {
    lengthStatus =
        llvm::formatv("feasible, bound {0}, too large to search", lowerLength)
            .str();
    lengthProof.unproven =
        "not searched, " + formatMagnitude(lengthColumns) + " columns";
  } else if (lowerLength < length) {
    std::optional<ModuloProgram> model = buildModuloProgram(
        inputs, ii, earliest, length - 1,
        std::make_pair(lowerLength, length - 1), lengthTerms);
    if (model) {
      MipSolution solution = solve(model->program, options);
      outcome.timeLimitReached |= solution.timeLimitReached;
      if (isSolved(solution)) {
        Schedule schedule = model->read(solution, problem.size());
        if (meetsConstraints(problem, schedule, /*cyclic=*/true))
          incumbent = std::move(schedule);
      }
      if (solution.status != MipSolution::Status::Optimal &&
          solution.status != MipSolution::Status::Infeasible) {
        int64_t bound = std::clamp<int64_t>(
            ceilBound(solution.bound), lowerLength, inputs.length(incumbent));
        lengthStatus = llvm::formatv("feasible, bound {0}", bound).str();
        lengthProof.bound = unsigned(bound);
        lengthProof.unproven =
            solution.timeLimitReached
                ? "time limit reached"
                : "the solver stopped: " + solution.solverStatus;
      }
    }
  }
  lengthProof.optimal = lengthProof.unproven.empty();
  if (lengthProof.optimal)
    lengthProof.bound = unsigned(inputs.length(incumbent));
  outcome.latency = lengthProof;
  return lengthStatus;
}

/// Whether `schedule` keeps to the register limit `maxLive`, if any.
static bool fitsRegisterLimit(const Problem &problem, const Schedule &schedule,
                              std::optional<unsigned> maxLive) {
  return !maxLive ||
         getMaxLive(problem, schedule).value_or(UINT64_MAX) <= *maxLive;
}

/// The schedule the II search starts from: the list schedule, or the
/// heuristic's where it ranks before it (within the register limit first,
/// then the least II and length). It is what a run stopped by the limit
/// falls back to; past the deadline the heuristic hurries to one.
static Schedule seedIncumbent(Problem &problem, const ProgramInputs &inputs,
                              const SchedulerOptions &options,
                              const InstanceAnalysis &analysis,
                              SeedScheduler heuristic) {
  // The list schedule over the distance-0 dependences, with its length as
  // II, satisfies every cycle.
  Schedule incumbent = inputs.listSchedule();
  auto rank = [&](const Schedule &schedule) {
    return std::make_tuple(
        !fitsRegisterLimit(problem, schedule, options.maxRegisters),
        schedule.ii, inputs.length(schedule));
  };
  if (std::optional<Schedule> seed =
          heuristicSeed(problem, options, analysis, heuristic))
    if (rank(*seed) < rank(incumbent))
      incumbent = std::move(*seed);
  return incumbent;
}

namespace {
/// Where the search for the least II stopped.
struct IISearch {
  /// The least II left open (no schedule found, none proven impossible).
  std::optional<unsigned> unresolved;
  /// The solver's status at the last II it ran on.
  std::string lastStatus;
  /// Why the search stopped at a program too large to build, if it did.
  std::string notSearched;
  /// Whether the solver found a schedule, now the incumbent.
  bool found = false;
};
} // namespace

/// Tries the IIs from `mii` up to `limit`, below the incumbent's (every one
/// while the incumbent breaks the register limit), for a first schedule;
/// one found replaces `incumbent`.
static llvm::Expected<IISearch>
searchLeastII(Problem &problem, const ProgramInputs &inputs,
              const SchedulerOptions &options, unsigned mii, unsigned limit,
              const RegisterTerms &limitOnly, Schedule &incumbent,
              bool &incumbentFits, ScheduleOutcome &outcome) {
  IISearch search;
  for (unsigned ii = mii; (ii < incumbent.ii || !incumbentFits) && ii <= limit;
       ++ii) {
    if (pastDeadline(options)) {
      outcome.timeLimitReached = true;
      if (!search.unresolved)
        search.unresolved = ii;
      break;
    }
    if (std::optional<std::string> tooLarge =
            checkProgramSize(estimateEntries(inputs, ii, /*aggregated=*/false),
                             llvm::formatv("at II {0}", ii).str())) {
      // The heuristic's schedule, unproven, where it meets every constraint.
      if (!incumbentFits || incumbent.ii > limit)
        return llvm::createStringError(*tooLarge);
      search.notSearched = *tooLarge;
      if (!search.unresolved)
        search.unresolved = ii;
      break;
    }
    std::optional<std::vector<int64_t>> earliest = inputs.earliestStarts(ii);
    if (!earliest)
      continue;
    std::optional<ModuloProgram> model =
        buildModuloProgram(inputs, ii, *earliest, safeHorizon(inputs, ii),
                           std::nullopt, limitOnly);
    if (!model)
      continue;
    MipSolution solution =
        solve(model->program, options, /*firstSolution=*/true);
    search.lastStatus = solution.solverStatus;
    outcome.timeLimitReached |= solution.timeLimitReached;
    if (isSolved(solution)) {
      Schedule schedule = model->read(solution, problem.size());
      if (!meetsConstraints(problem, schedule, /*cyclic=*/true))
        return llvm::createStringError(
            "the solver's schedule breaks a constraint (" +
            solution.solverStatus + ")");
      incumbent = std::move(schedule);
      incumbentFits = true;
      search.found = true;
      break;
    }
    if (solution.status == MipSolution::Status::Error)
      return llvm::createStringError("the solver failed: " +
                                     solution.solverStatus);
    if (solution.status == MipSolution::Status::NoSolution &&
        !search.unresolved)
      search.unresolved = ii;
  }
  return search;
}

llvm::Expected<ScheduleOutcome>
ilp::scheduleModulo(Problem &problem, const ProgramInputs &inputs,
                    const SchedulerOptions &options, SeedScheduler heuristic) {
  if (std::optional<std::string> why = inputs.checkUnits())
    return llvm::createStringError("no schedule exists: " + *why);
  // The list schedule the search starts from exists unless the distance-0
  // dependences form a cycle.
  if (!inputs.hasOrder)
    return llvm::createStringError(
        "the dependences of distance 0 form a cycle");
  // One RecMII for the run, for the seed and the search.
  InstanceAnalysis analysis(problem);
  std::optional<unsigned> maxLive = options.maxRegisters;
  Schedule incumbent =
      seedIncumbent(problem, inputs, options, analysis, heuristic);
  // Under a register limit the list schedule may need too many and the
  // heuristic find none; then every II up to the limit is searched.
  bool incumbentFits = fitsRegisterLimit(problem, incumbent, maxLive);

  // RecMII is at most the II of any schedule.
  const graph::RecMIIResult &recurrence = analysis.getRecurrence();
  unsigned mii = std::max<uint64_t>(
      getResMII(problem).value_or(1),
      recurrence.status == graph::RecMIIResult::Status::Ok ? recurrence.recMII
                                                           : incumbent.ii);
  unsigned limit = incumbent.ii;
  if (options.maxII)
    limit = incumbentFits ? std::min(limit, *options.maxII) : *options.maxII;
  if (mii > limit)
    return llvm::createStringError(llvm::formatv(
        "the largest II allowed, {0}, is below the lower bound MII = {1}",
        limit, mii));

  ScheduleOutcome outcome;
  RegisterTerms limitOnly;
  limitOnly.maxLive = maxLive;
  llvm::Expected<IISearch> search =
      searchLeastII(problem, inputs, options, mii, limit, limitOnly, incumbent,
                    incumbentFits, outcome);
  if (!search)
    return search.takeError();
  if (!search->found && (incumbent.ii > limit || !incumbentFits))
    return llvm::createStringError(llvm::formatv(
        "no modulo schedule {0}{1} with II from {2} to {3}{4}",
        search->unresolved ? "found" : "exists",
        maxLive ? " within max-registers=" + std::to_string(*maxLive)
                : std::string(),
        mii, limit,
        search->lastStatus.empty() ? std::string()
                                   : ": " + search->lastStatus));

  unsigned ii = incumbent.ii;
  outcome.bound = search->unresolved.value_or(ii);
  outcome.provenOptimal = *outcome.bound == ii;

  // The least lifetime sum at that II.
  std::vector<int64_t> earliest = *inputs.earliestStarts(ii);
  RegisterTerms lengthTerms = limitOnly;
  std::string lifetimeStatus;
  if (options.objective == Objective::Registers)
    lifetimeStatus =
        minimiseLifetimeSum(problem, inputs, ii, earliest, limitOnly, options,
                            incumbent, outcome, lengthTerms);

  // The shortest schedule at that II (with the lifetime sum found).
  std::string lengthStatus = minimiseLength(
      problem, inputs, ii, earliest, lengthTerms, options, incumbent, outcome);
  outcome.status =
      llvm::formatv(
          "II {0} ({1}){2}, schedule length {3} ({4})", ii,
          *outcome.bound == ii
              ? std::string("optimal")
              : llvm::formatv(
                    "feasible, bound {0}{1}", *outcome.bound,
                    search->notSearched.empty() ? "" : ", too large to search")
                    .str(),
          lifetimeStatus, inputs.length(incumbent), lengthStatus)
          .str();

  if (llvm::Error error = writeSchedule(problem, incumbent, /*cyclic=*/true))
    return error;
  return outcome;
}
