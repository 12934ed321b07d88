//===- ILPFormulation.cpp - What the exact programs share -----------------===//
//
// The shared part of the exact schedulers and their entry point, which
// picks the program by model.
//
//===----------------------------------------------------------------------===//

#include "ILPFormulation.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/SerialSchedule.h"
#include "ssp/Scheduling/StartTimes.h"

#include "ssp/Scheduling/DependenceGraph.h"
#include "ssp/Scheduling/Models.h"

#include "llvm/Support/FormatVariadic.h"

#include <algorithm>
#include <cmath>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::ilp;
using solver::LinearProgram;
using solver::MipOptions;
using solver::MipSolution;

// Gathers what the exact programs need from a problem and carries their solutions back into it.
// scheduleILP checks the horizon, fixes the deadline, builds one ProgramInputs and passes it to
// the modulo or the resource-constrained program. The order and resource rows built in the
// constructor feed the later queries: earliestStarts and tails measure from the two ends of the
// schedule, and windows and lengthLowerBound combine them, so both must come from the same II.
// meetsConstraints verifies a candidate by writing it into the shared problem, replacing whatever
// solution was there.
ProgramInputs::ProgramInputs(const Problem &problem)
    : problem(problem), ignoreDistances(graph::ignoresDistances(problem)) {
  hasOrder = graph::topologicalOrder(problem, ignoreDistances, order);
  unsigned n = problem.size();
  // Only edges that isForward accepts count here, so an operation whose outgoing edges are all
  // rejected is still a sink.
  std::vector<char> hasSuccessor(n, 0);
  for (const Dependence &edge : problem.dependences)
    if (graph::isForward(edge, ignoreDistances))
      hasSuccessor[edge.source] = 1;
  for (unsigned op = 0; op < n; ++op)
    if (!hasSuccessor[op])
      sinks.push_back(op);

  if (!hasResources(*problem.kind))
    return;
  // Maps a resource index of the problem to its row, or -1 before its first use. Rows therefore
  // exist only for limited resources that some operation uses, in order of first use.
  std::vector<int> slot(problem.resources.size(), -1);
  for (unsigned op = 0; op < n; ++op) {
    for (unsigned r : problem.operations[op].resources) {
      if (!problem.resources[r].limit)
        continue;
      if (slot[r] < 0) {
        slot[r] = resources.size();
        resources.push_back({r, *problem.resources[r].limit, {}, 0});
      }
      ResourceRow &row = resources[slot[r]];
      // Operations are visited in ascending order, so a repeat within one operation can only match
      // the last user. If operation 3 lists the resource twice, it gets one entry {3, 2} and
      // totalUnits grows by 2.
      if (!row.users.empty() && row.users.back().operation == op)
        ++row.users.back().units;
      else
        row.users.push_back({op, 1});
      ++row.totalUnits;
    }
  }
}

int64_t ProgramInputs::weight(const Dependence &edge, unsigned ii) const {
  return graph::edgeWeight(latency(edge.source),
                           ignoreDistances ? 0 : edge.distance, ii);
}

int64_t ProgramInputs::length(const Schedule &schedule) const {
  return getScheduleLength<int64_t>(problem, schedule.start);
}

std::optional<std::vector<int64_t>>
ProgramInputs::earliestStarts(unsigned ii) const {
  std::vector<int64_t> start;
  if (!graph::computeLongestPaths(problem, ii, order, ignoreDistances, start)
           .feasible)
    return std::nullopt;
  return start;
}

std::vector<int64_t> ProgramInputs::tails(unsigned ii) const {
  std::vector<int64_t> tail;
  graph::computeTails(problem, ii, order, ignoreDistances, tail);
  return tail;
}

std::optional<Windows>
ProgramInputs::windows(unsigned ii, const std::vector<int64_t> &earliest,
                       int64_t horizon) const {
  std::vector<int64_t> tail = tails(ii);
  Windows windows;
  windows.earliest = earliest;
  windows.latest.resize(problem.size());
  for (unsigned op = 0, n = problem.size(); op < n; ++op) {
    // The tail is the room that must remain after the start. With horizon 10 and tail 3 the latest
    // start is 7; an earliest start of 8 would leave no window, so the whole horizon is infeasible
    // at this II.
    windows.latest[op] = horizon - tail[op];
    if (windows.latest[op] < earliest[op])
      return std::nullopt;
  }
  return windows;
}

int64_t
ProgramInputs::lengthLowerBound(const std::vector<int64_t> &earliest,
                                const std::vector<int64_t> &tail) const {
  int64_t lower = 0;
  for (unsigned op = 0, n = problem.size(); op < n; ++op)
    lower = std::max(lower, earliest[op] + tail[op]);
  for (const ResourceRow &resource : resources) {
    // Skipping these rows avoids a division by zero and keeps the INT64_MAX starting values out of
    // the sum below.
    if (resource.users.empty() || resource.limit == 0)
      continue;
    int64_t head = INT64_MAX, end = INT64_MAX;
    for (const Usage &use : resource.users) {
      head = std::min(head, earliest[use.operation]);
      end = std::min(end, tail[use.operation]);
    }
    // Rounds up to the number of steps needed to issue all units. With 5 units and limit 2 that is
    // 3 steps; if the smallest head is 1 and the smallest tail is 2, the last issue is no earlier
    // than step 3 and the length is at least 1 + 3 - 1 + 2 = 5.
    int64_t steps = (resource.totalUnits + resource.limit - 1) / resource.limit;
    lower = std::max(lower, head + steps - 1 + end);
  }
  return lower;
}

std::optional<std::string> ProgramInputs::checkUnits() const {
  // An operation that alone needs more units than the limit fits in no step, whatever the
  // schedule. The first one found is reported.
  for (const ResourceRow &resource : resources)
    for (const Usage &use : resource.users)
      if (use.units > resource.limit)
        return llvm::formatv(
                   "{0} uses {1} unit(s) of '{2}', whose limit is "
                   "{3}",
                   problem.describeOperation(use.operation), use.units,
                   problem.resources[resource.resource].name, resource.limit)
            .str();
  return std::nullopt;
}

Schedule ProgramInputs::listSchedule() const {
  unsigned n = problem.size();
  std::vector<DemandList> demands(n);
  // cantFail treats an error as a broken precondition, so the demands must be known to be
  // collectable before this is called.
  if (!resources.empty())
    llvm::cantFail(collectDemands(problem, demands));
  std::vector<uint64_t> height;
  graph::computeHeights(problem, ignoreDistances, order, height);
  std::vector<uint64_t> start =
      scheduleSerially(problem, ignoreDistances, demands, height);
  Schedule schedule;
  schedule.start.assign(start.begin(), start.end());
  // The II covers the finish of every operation, so successive iterations don't overlap. A start
  // of 4 with latency 3 requires 7; zero latency still counts as one step, and an empty problem
  // gets 1.
  int64_t ii = 1;
  for (unsigned op = 0; op < n; ++op)
    ii = std::max(ii, schedule.start[op] + std::max<int64_t>(latency(op), 1));
  schedule.ii = static_cast<unsigned>(ii);
  return schedule;
}

llvm::Error ilp::writeSchedule(Problem &problem, const Schedule &schedule,
                               bool cyclic) {
  // Clearing first keeps an II or in-cycle start from an earlier candidate from surviving next to
  // the new start times.
  problem.initiationInterval.reset();
  for (Operation &op : problem.operations)
    op.startTimeInCycle.reset();
  if (llvm::Error error = writeStartTimes(problem, schedule.start))
    return error;
  if (cyclic)
    problem.initiationInterval = schedule.ii;
  return llvm::Error::success();
}

bool ilp::meetsConstraints(Problem &problem, const Schedule &schedule,
                           bool cyclic) {
  if (llvm::Error error = writeSchedule(problem, schedule, cyclic)) {
    llvm::consumeError(std::move(error));
    return false;
  }
  // The candidate stays written in the problem whether or not it verifies.
  return !verifySolution(problem);
}

std::optional<std::string> ilp::checkProgramSize(size_t entries,
                                                 llvm::StringRef what) {
  if (entries <= kMaxProgramEntries)
    return std::nullopt;
  return llvm::formatv("the integer program {0} would have about {1} matrix "
                       "entries, more than the {2} (about 2 GiB in the "
                       "solver) the exact scheduler builds; use a heuristic "
                       "scheduler",
                       what, entries, kMaxProgramEntries)
      .str();
}

bool ilp::pastDeadline(const SchedulerOptions &options) {
  return options.deadline &&
         std::chrono::steady_clock::now() >= *options.deadline;
}

MipSolution ilp::solve(const LinearProgram &program,
                       const SchedulerOptions &options, bool firstSolution) {
  MipOptions mip;
  mip.deadline = options.deadline;
  // A thread count of 0 is raised to 1.
  mip.threads = std::max(1u, options.threads);
  mip.firstSolution = firstSolution;
  mip.light = program.numEntries() > kLightProgramEntries;
  return solver::solveWithCbc(program, mip);
}

bool ilp::isSolved(const MipSolution &solution) {
  // Feasible means a usable schedule without proof that it is the best, so a caller claiming
  // optimality must check the status itself.
  return solution.status == MipSolution::Status::Optimal ||
         solution.status == MipSolution::Status::Feasible;
}

int64_t ilp::ceilBound(double bound) {
  // INT64_MIN stands for no usable bound, and returning it here also avoids casting a non-finite
  // or hugely negative double.
  if (!std::isfinite(bound) || bound < -1e15)
    return INT64_MIN;
  // The tolerance absorbs solver rounding: 7.0000003 gives 7, while 7.2 gives 8. Without it, noise
  // could lift the bound above a length that is achievable.
  return static_cast<int64_t>(std::ceil(bound - 1e-6));
}

unsigned ilp::readChoice(const MipSolution &solution, int first,
                         unsigned count) {
  // Solver values are only nearly integral, so 0.5 separates chosen from not chosen: 0, 0.0001,
  // 0.9999 gives 2. If none exceeds it the result is 0; if several do, the last wins.
  unsigned choice = 0;
  for (unsigned offset = 0; offset < count; ++offset)
    if (solution.values[first + offset] > 0.5)
      choice = offset;
  return choice;
}

llvm::Expected<ScheduleOutcome> orvane::ssp::sched::scheduleILP(
    Problem &problem, const SchedulerOptions &options, SeedScheduler seed) {
  // The formulations index every step up to a horizon of about the sum of
  // the latencies; beyond a few million steps neither the solver nor the
  // reservation tables can hold them.
  constexpr uint64_t kMaxHorizon = uint64_t(1) << 22;
  // Starting from the operation count gives each operation one step beyond its latency, so
  // zero-latency operations also take room. Latencies 0, 2 and 5 give 3 + 7 = 10.
  uint64_t horizon = problem.size();
  for (unsigned op = 0, n = problem.size(); op < n; ++op)
    horizon += problem.getLatency(op);
  if (horizon > kMaxHorizon)
    return llvm::createStringError(
        "the latencies sum to a horizon of " + std::to_string(horizon) +
        " steps, more than the exact scheduler indexes (" +
        std::to_string(kMaxHorizon) + ")");
  // The time limit bounds the whole run from here.
  SchedulerOptions bounded = options;
  bounded.deadline = getRunDeadline(options);
  ProgramInputs inputs(problem);
  if (problem.kind && isCyclic(*problem.kind))
    return scheduleModulo(problem, inputs, bounded, seed);
  return scheduleResourceConstrained(problem, inputs, bounded, seed);
}
