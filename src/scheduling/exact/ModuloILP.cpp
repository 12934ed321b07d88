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
//===----------------------------------------------------------------------===//

#include "exact/ILPFormulation.h"

#include "ssp/Scheduling/Bounds.h"

#include "llvm/Support/FormatVariadic.h"

#include <algorithm>
#include <cmath>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::ilp;
using solver::LinearProgram;
using solver::MipSolution;

/// CBC's presolve and root cuts do not watch the time limit; a program for
/// the schedule length with more binaries than this is not attempted, the
/// heuristic's length is kept with its lower bound.
constexpr size_t kLengthProgramColumnBudget = 200'000;

namespace {
/// The Eichenberger-Davidson program at one II.
struct ModuloProgram {
  LinearProgram program;
  unsigned ii = 0;
  std::vector<int> residueColumn; // first x[i][0]
  std::vector<int> stageColumn;   // k_i
  int lengthColumn = -1;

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

/// Builds the program for II `ii` with every operation ending by `horizon`;
/// with `lengthBounds`, a makespan column in that range is minimised.
/// Nothing when some operation has no room at all.
static std::optional<ModuloProgram>
buildModuloProgram(const Formulation &formulation, unsigned ii,
                   const std::vector<int64_t> &earliest, int64_t horizon,
                   std::optional<std::pair<int64_t, int64_t>> lengthBounds) {
  const Problem &problem = formulation.problem;
  unsigned n = problem.size();
  std::optional<Windows> windows = formulation.windows(ii, earliest, horizon);
  if (!windows)
    return std::nullopt;
  const std::vector<int64_t> &latest = windows->latest;
  ModuloProgram model;
  model.ii = ii;
  LinearProgram &program = model.program;
  for (unsigned op = 0; op < n; ++op) {
    model.residueColumn.push_back(program.numColumns());
    for (unsigned r = 0; r < ii; ++r) {
      // Residues outside a window narrower than II are impossible.
      bool possible = latest[op] - earliest[op] + 1 >= int64_t(ii);
      for (int64_t t = earliest[op]; !possible && t <= latest[op]; ++t)
        possible = t % ii == r;
      program.addColumn(0, possible ? 1 : 0, 0, true);
    }
    model.stageColumn.push_back(program.addColumn(
        double(earliest[op] / ii), double(latest[op] / ii), 0, true));
  }
  auto x = [&](unsigned op, unsigned r) {
    return model.residueColumn[op] + int(r);
  };
  auto addStart = [&](unsigned op, double sign) {
    for (unsigned r = 1; r < ii; ++r)
      program.addEntry(x(op, r), sign * r);
    program.addEntry(model.stageColumn[op], sign * ii);
  };

  for (unsigned op = 0; op < n; ++op) {
    for (unsigned r = 0; r < ii; ++r)
      program.addEntry(x(op, r), 1);
    program.addRow(1, 1);
    addStart(op, 1);
    program.addRow(double(earliest[op]), double(latest[op]));
  }

  size_t aggregatedEntries = problem.dependences.size() * size_t(ii) * (ii + 3);
  bool aggregated = aggregatedEntries <= kAggregatedEntryBudget;
  for (const Dependence &edge : problem.dependences) {
    unsigned i = edge.source, j = edge.target;
    int64_t w = formulation.weight(edge, ii);
    if (i == j) {
      if (w > 0)
        return std::nullopt;
      continue;
    }
    if (!aggregated) {
      addStart(j, 1);
      addStart(i, -1);
      program.addRow(double(w), solver::kInfinity);
      continue;
    }
    for (unsigned r = 0; r < ii; ++r) {
      int64_t m = int64_t(r) + w - 1;
      int64_t q = m >= 0 ? m / ii : -((-m + ii - 1) / ii);
      int64_t rho = m - q * int64_t(ii);
      for (unsigned y = r; y < ii; ++y)
        program.addEntry(x(i, y), 1);
      for (int64_t y = 0; y <= rho; ++y)
        program.addEntry(x(j, unsigned(y)), 1);
      program.addEntry(model.stageColumn[i], 1);
      program.addEntry(model.stageColumn[j], -1);
      program.addRow(-solver::kInfinity, double(1 - q));
    }
  }

  for (const ResourceRow &resource : formulation.resources) {
    if (resource.totalUnits <= resource.limit)
      continue;
    for (unsigned r = 0; r < ii; ++r) {
      for (const Usage &use : resource.users)
        program.addEntry(x(use.operation, r), use.units);
      program.addRow(-solver::kInfinity, resource.limit);
    }
  }

  if (lengthBounds) {
    model.lengthColumn = program.addColumn(
        double(lengthBounds->first), double(lengthBounds->second), 1, true);
    for (unsigned op : formulation.sinks) {
      addStart(op, 1);
      program.addEntry(model.lengthColumn, -1);
      program.addRow(-solver::kInfinity, -double(formulation.latency(op)));
    }
  }
  return model;
}

/// A horizon that holds a schedule at `ii` if there is one: fixing the
/// residues of any schedule, the least stages satisfy k_j - k_i >=
/// ceil((w + r_i - r_j) / ii) <= lat(i) / ii + 2 along simple paths.
static int64_t safeHorizon(const Formulation &formulation, unsigned ii) {
  int64_t stages = 1;
  int64_t longest = 0;
  for (unsigned op = 0, n = formulation.problem.size(); op < n; ++op) {
    stages += formulation.latency(op) / ii + 2;
    longest = std::max(longest, formulation.latency(op));
  }
  return stages * ii + longest;
}

llvm::Expected<ScheduleOutcome>
ilp::scheduleModulo(Problem &problem, const Formulation &formulation,
                    const SchedulerOptions &options) {
  if (std::optional<std::string> why = formulation.checkUnits())
    return llvm::createStringError("no schedule exists: " + *why);

  // The list schedule over the distance-0 dependences, with its length as
  // II, satisfies every cycle; it exists unless they form a cycle.
  if (!formulation.hasOrder)
    return llvm::createStringError(
        "the dependences of distance 0 form a cycle");
  Schedule incumbent = formulation.listSchedule();
  if (std::optional<Schedule> seed =
          heuristicSeed(problem, options, scheduleIterativeModulo))
    if (std::make_pair(seed->ii, formulation.length(*seed)) <
        std::make_pair(incumbent.ii, formulation.length(incumbent)))
      incumbent = std::move(*seed);

  // RecMII is at most the II of any schedule.
  unsigned mii = std::max(getResMII(problem).value_or(1),
                          getRecMII(problem).value_or(incumbent.ii));
  unsigned limit = incumbent.ii;
  if (options.maxII)
    limit = std::min(limit, *options.maxII);
  if (mii > limit)
    return llvm::createStringError(llvm::formatv(
        "the largest II allowed, {0}, is below the lower bound MII = {1}",
        limit, mii));

  ScheduleOutcome outcome;
  std::optional<unsigned> unresolved;
  std::string lastStatus;
  bool found = false;
  for (unsigned ii = mii; ii < incumbent.ii && ii <= limit; ++ii) {
    std::optional<std::vector<int64_t>> earliest =
        formulation.earliestStarts(ii);
    if (!earliest)
      continue;
    std::optional<ModuloProgram> model = buildModuloProgram(
        formulation, ii, *earliest, safeHorizon(formulation, ii), std::nullopt);
    if (!model)
      continue;
    MipSolution solution =
        solve(model->program, options, /*firstSolution=*/true);
    lastStatus = solution.solverStatus;
    outcome.timeLimitReached |= solution.timeLimitReached;
    if (isSolved(solution)) {
      Schedule schedule = model->read(solution, problem.size());
      if (!meetsConstraints(problem, schedule, /*cyclic=*/true))
        return llvm::createStringError(
            "the solver's schedule breaks a constraint (" +
            solution.solverStatus + ")");
      incumbent = std::move(schedule);
      found = true;
      break;
    }
    if (solution.status == MipSolution::Status::Error)
      return llvm::createStringError("the solver failed: " +
                                     solution.solverStatus);
    if (solution.status == MipSolution::Status::NoSolution && !unresolved)
      unresolved = ii;
  }
  if (!found && incumbent.ii > limit)
    return llvm::createStringError(
        llvm::formatv("no modulo schedule {0} with II from {1} to {2}{3}",
                      unresolved ? "found" : "exists", mii, limit,
                      lastStatus.empty() ? std::string() : ": " + lastStatus));

  unsigned ii = incumbent.ii;
  outcome.bound = unresolved.value_or(ii);
  outcome.provenOptimal = *outcome.bound == ii;

  // The shortest schedule at that II.
  std::vector<int64_t> earliest = *formulation.earliestStarts(ii);
  int64_t lowerLength =
      formulation.lengthLowerBound(earliest, formulation.tails(ii));
  int64_t length = formulation.length(incumbent);
  std::string lengthStatus = "optimal";
  if (lowerLength < length &&
      size_t(problem.size()) * ii > kLengthProgramColumnBudget) {
    lengthStatus =
        llvm::formatv("feasible, bound {0}, too large to search", lowerLength)
            .str();
  } else if (lowerLength < length) {
    std::optional<ModuloProgram> model =
        buildModuloProgram(formulation, ii, earliest, length - 1,
                           std::make_pair(lowerLength, length - 1));
    if (model) {
      MipSolution solution = solve(model->program, options);
      outcome.timeLimitReached |= solution.timeLimitReached;
      if (isSolved(solution)) {
        Schedule schedule = model->read(solution, problem.size());
        if (meetsConstraints(problem, schedule, /*cyclic=*/true))
          incumbent = std::move(schedule);
      }
      if (solution.status != MipSolution::Status::Optimal &&
          solution.status != MipSolution::Status::Infeasible)
        lengthStatus =
            llvm::formatv("feasible, bound {0}",
                          std::max(lowerLength, ceilBound(solution.bound)))
                .str();
    }
  }
  outcome.status =
      llvm::formatv(
          "II {0} ({1}), schedule length {2} ({3})", ii,
          outcome.provenOptimal
              ? std::string("optimal")
              : llvm::formatv("feasible, bound {0}", *outcome.bound).str(),
          formulation.length(incumbent), lengthStatus)
          .str();

  if (llvm::Error error = writeSchedule(problem, incumbent, /*cyclic=*/true))
    return std::move(error);
  return outcome;
}
