//===- ResourceConstrainedILP.cpp - Exact resource-constrained scheduling -===//
//
// For SharedOperatorsProblem and Problem: a time-indexed program, one binary
// x[i][t] per operation and step of its window [ASAP, H - tail], where H is
// one step below the heuristic's makespan, so that the program only looks
// for a better schedule. Dependences use the aggregated form
//   sum_{s >= t} x[i][s] + sum_{s < t + lat(i)} x[j][s] <= 1,
// which is much tighter than t_j - t_i >= lat(i).
//
//===----------------------------------------------------------------------===//

#include "ILPFormulation.h"

#include "llvm/Support/FormatVariadic.h"

#include <algorithm>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::ilp;
using solver::LinearProgram;
using solver::MipSolution;

/// A better schedule than `incumbent`, if one exists, as a time-indexed
/// program with makespan at most `horizon`. Fills `best` when it finds one.
static MipSolution improveMakespan(const ProgramInputs &inputs, int64_t lower,
                                   int64_t horizon,
                                   const SchedulerOptions &options,
                                   Schedule &best) {
  const Problem &problem = inputs.problem;
  unsigned n = problem.size();
  std::optional<Windows> windows =
      inputs.windows(0, *inputs.earliestStarts(0), horizon);
  if (!windows) {
    MipSolution empty;
    empty.status = MipSolution::Status::Infeasible;
    empty.solverStatus = "no step left in the window of an operation";
    return empty;
  }
  const std::vector<int64_t> &earliest = windows->earliest;
  const std::vector<int64_t> &latest = windows->latest;

  LinearProgram program;
  std::vector<int> first(n);
  for (unsigned op = 0; op < n; ++op) {
    first[op] = program.numColumns();
    for (int64_t t = earliest[op]; t <= latest[op]; ++t)
      program.addColumn(0, 1, 0, true);
  }
  auto column = [&](unsigned op, int64_t t) {
    return first[op] + static_cast<int>(t - earliest[op]);
  };
  int makespan = program.addColumn(lower, horizon, 1, true);

  for (unsigned op = 0; op < n; ++op) {
    for (int64_t t = earliest[op]; t <= latest[op]; ++t)
      program.addEntry(column(op, t), 1);
    program.addRow(1, 1);
  }

  size_t aggregatedEntries = 0;
  for (const Dependence &edge : problem.dependences)
    aggregatedEntries +=
        size_t(latest[edge.source] - earliest[edge.source] + 1) *
        size_t(latest[edge.source] - earliest[edge.source] + 1 +
               latest[edge.target] - earliest[edge.target] + 1);
  bool aggregated = aggregatedEntries <= kAggregatedEntryBudget;
  for (const Dependence &edge : problem.dependences) {
    unsigned i = edge.source, j = edge.target;
    int64_t w = inputs.latency(i);
    if (!aggregated) {
      for (int64_t t = earliest[j]; t <= latest[j]; ++t)
        program.addEntry(column(j, t), double(t));
      for (int64_t t = earliest[i]; t <= latest[i]; ++t)
        program.addEntry(column(i, t), -double(t));
      program.addRow(double(w), solver::kInfinity);
      continue;
    }
    // If i starts at t or later, j cannot start before t + w.
    int64_t from = std::max(earliest[i], earliest[j] - w + 1);
    int64_t to = std::min(latest[i], latest[j] - w + 1);
    for (int64_t t = from; t <= to; ++t) {
      for (int64_t s = t; s <= latest[i]; ++s)
        program.addEntry(column(i, s), 1);
      for (int64_t s = earliest[j]; s < t + w; ++s)
        program.addEntry(column(j, s), 1);
      program.addRow(-solver::kInfinity, 1);
    }
  }

  for (const ResourceRow &resource : inputs.resources) {
    if (resource.totalUnits <= resource.limit)
      continue;
    int64_t from = horizon, to = 0;
    for (const Usage &use : resource.users) {
      from = std::min(from, earliest[use.operation]);
      to = std::max(to, latest[use.operation]);
    }
    for (int64_t t = from; t <= to; ++t) {
      uint64_t possible = 0;
      size_t rowBegin = program.numEntries();
      for (const Usage &use : resource.users) {
        if (t < earliest[use.operation] || t > latest[use.operation])
          continue;
        program.addEntry(column(use.operation, t), use.units);
        possible += use.units;
      }
      if (possible > resource.limit) {
        program.addRow(-solver::kInfinity, resource.limit);
      } else {
        program.index.resize(rowBegin);
        program.value.resize(rowBegin);
      }
    }
  }

  for (unsigned op : inputs.sinks) {
    for (int64_t t = earliest[op]; t <= latest[op]; ++t)
      program.addEntry(column(op, t), double(t + inputs.latency(op)));
    program.addEntry(makespan, -1);
    program.addRow(-solver::kInfinity, 0);
  }

  MipSolution solution = solve(program, options);
  if (isSolved(solution)) {
    best.start.assign(n, 0);
    for (unsigned op = 0; op < n; ++op)
      best.start[op] =
          earliest[op] + readChoice(solution, first[op],
                                    unsigned(latest[op] - earliest[op] + 1));
  }
  return solution;
}

/// An upper bound on the matrix entries of the program with makespan at
/// most `horizon`, before it is built: one column per operation and step of
/// its window, in the assignment row, the resource rows and (sinks) the
/// makespan rows, and the dependences in the one-row form.
static size_t estimateEntries(const ProgramInputs &inputs, int64_t horizon) {
  const Problem &problem = inputs.problem;
  std::optional<Windows> windows =
      inputs.windows(0, *inputs.earliestStarts(0), horizon);
  if (!windows)
    return 0;
  auto width = [&](unsigned op) {
    return size_t(windows->latest[op] - windows->earliest[op] + 1);
  };
  size_t entries = 0;
  for (unsigned op = 0, n = problem.size(); op < n; ++op)
    entries += 2 * width(op);
  for (const Dependence &edge : problem.dependences)
    entries += width(edge.source) + width(edge.target);
  for (const ResourceRow &resource : inputs.resources)
    for (const Usage &use : resource.users)
      entries += width(use.operation);
  return entries;
}

llvm::Expected<ScheduleOutcome>
ilp::scheduleResourceConstrained(Problem &problem, const ProgramInputs &inputs,
                                 const SchedulerOptions &options,
                                 SeedScheduler heuristic) {
  if (!inputs.hasOrder)
    return llvm::createStringError("the dependences form a cycle");
  if (std::optional<std::string> why = inputs.checkUnits())
    return llvm::createStringError("no schedule exists: " + *why);

  Schedule incumbent = inputs.listSchedule();
  if (std::optional<Schedule> seed =
          heuristicSeed(problem, options, InstanceAnalysis(problem), heuristic))
    if (inputs.length(*seed) < inputs.length(incumbent))
      incumbent = std::move(*seed);
  int64_t upper = inputs.length(incumbent);

  int64_t lower =
      inputs.lengthLowerBound(*inputs.earliestStarts(0), inputs.tails(0));

  ScheduleOutcome outcome;
  if (lower >= upper) {
    outcome.provenOptimal = true;
    outcome.bound = upper;
    outcome.status = "the heuristic's makespan meets the lower bound";
  } else if (pastDeadline(options)) {
    outcome.timeLimitReached = true;
    outcome.bound = lower;
    outcome.status = "time limit reached before the solver started";
  } else if (std::optional<std::string> tooLarge = checkProgramSize(
                 estimateEntries(inputs, upper - 1),
                 llvm::formatv("for a makespan below {0}", upper).str())) {
    // The heuristic's schedule, unproven.
    outcome.bound = lower;
    outcome.status = "not searched: " + *tooLarge;
  } else {
    Schedule better;
    MipSolution solution =
        improveMakespan(inputs, lower, upper - 1, options, better);
    outcome.timeLimitReached = solution.timeLimitReached;
    outcome.status = solution.solverStatus;
    switch (solution.status) {
    case MipSolution::Status::Optimal:
      incumbent = std::move(better);
      outcome.provenOptimal = true;
      outcome.bound = inputs.length(incumbent);
      break;
    case MipSolution::Status::Infeasible:
      // Nothing shorter exists: the seed is optimal.
      outcome.provenOptimal = true;
      outcome.bound = upper;
      break;
    case MipSolution::Status::Feasible:
      incumbent = std::move(better);
      [[fallthrough]];
    case MipSolution::Status::NoSolution:
      outcome.bound = std::clamp<int64_t>(ceilBound(solution.bound), lower,
                                          inputs.length(incumbent));
      outcome.provenOptimal = *outcome.bound == inputs.length(incumbent);
      break;
    case MipSolution::Status::Error:
      return llvm::createStringError("the solver failed: " +
                                     solution.solverStatus);
    }
  }
  // The objective is the latency: its proof is the outcome's.
  FigureProof latency;
  latency.optimal = outcome.provenOptimal;
  latency.bound = outcome.bound.value_or(unsigned(lower));
  if (!latency.optimal)
    latency.unproven =
        outcome.timeLimitReached ? "time limit reached"
        : llvm::StringRef(outcome.status).starts_with("not searched")
            ? outcome.status
            : "the solver stopped: " + outcome.status;
  outcome.latency = latency;
  if (llvm::Error error = writeSchedule(problem, incumbent, /*cyclic=*/false))
    return error;
  return outcome;
}
