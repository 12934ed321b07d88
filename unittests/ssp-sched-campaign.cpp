//===- ssp-sched-campaign.cpp - Random cross-checks of the schedulers -----===//
//
// Generates small random instances of every model the exact schedulers
// accept, from consecutive seeds, with random register limits, objectives
// and thread counts, and runs the heuristic and every exact scheduler on
// each. A finding is any of:
//
// * a crash (each seed runs in a child process);
// * a schedule reported as found that fails the verification or needs more
//   registers than the limit;
// * an exact scheduler that claims an optimum other than the exhaustive
//   search's, proves a bound above it, or disagrees with another exact
//   scheduler on a figure both prove;
// * an exact scheduler that fails where the heuristic found a schedule (its
//   fallback), or where the exhaustive search finds one, without a time
//   limit to blame.
//
//   ssp-sched-campaign [--seed=N] [--count=N] [--seconds=S] [--jobs=N]
//                      [--time-limit=S] [--print]
//
// Seeds from --seed (default 1) on, --count of them (default 100) or as many
// as --seconds allows; --print writes each seed's instance. Exits 1 when
// something was found; each finding names its seed, which replays it.
//
//===----------------------------------------------------------------------===//

#include "RandomInstances.h"
#include "ReferenceOracles.h"
#include "TestProblems.h"

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registers.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/Support/raw_ostream.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace orvane::ssp;
using namespace orvane::ssp::sched;

namespace {

struct CampaignOptions {
  uint64_t seed = 1;
  uint64_t count = 100;
  double seconds = 0;
  unsigned jobs = 1;
  double timeLimit = 20;
  bool print = false;
};

/// A random instance and the options it is scheduled with.
struct Trial {
  std::unique_ptr<Problem> problem;
  std::optional<unsigned> maxRegisters;
  bool registersObjective = false;
  unsigned threads = 1;
};

Trial makeTrial(uint64_t seed) {
  test::RandomPick pick(seed);
  static const ProblemKind kinds[] = {
      ProblemKind::ModuloProblem,          ProblemKind::ModuloProblem,
      ProblemKind::ModuloProblem,          ProblemKind::CyclicProblem,
      ProblemKind::SharedOperatorsProblem, ProblemKind::Basic};
  ProblemKind kind = kinds[pick(0, 5)];
  bool cyclic = isCyclic(kind);
  bool resources = kind == ProblemKind::ModuloProblem ||
                   kind == ProblemKind::SharedOperatorsProblem;
  Trial trial;
  trial.problem = test::makeEmptyProblem(kind);
  Problem &problem = *trial.problem;
  unsigned numTypes = pick(1, 4);
  for (unsigned t = 0; t < numTypes; ++t)
    problem.addOperatorType(problem.save("t" + std::to_string(t)), pick(0, 4));
  unsigned numResources = resources ? pick(1, 2) : 0;
  std::vector<unsigned> limits;
  for (unsigned r = 0; r < numResources; ++r) {
    limits.push_back(pick(1, 2));
    problem.addResource(problem.save("r" + std::to_string(r)), limits.back());
  }
  unsigned size = cyclic ? pick(3, 8) : pick(4, 10);
  for (unsigned i = 0; i < size; ++i) {
    llvm::SmallVector<unsigned, 2> uses;
    for (unsigned r = 0; r < numResources; ++r)
      for (unsigned k = pick(0, 1) ? pick(1, limits[r]) : 0; k > 0; --k)
        uses.push_back(r);
    problem.addOperation(problem.save("o" + std::to_string(i)),
                         pick(0, numTypes - 1), uses);
  }
  // Forward edges are values (some read iterations later); back edges are
  // symbol references, as SSA operands cannot name a later operation.
  for (unsigned target = 1; target < size; ++target)
    for (unsigned k = pick(0, 2); k > 0; --k)
      problem.addDependence(pick(0, target - 1), target,
                            cyclic && pick(0, 3) == 0 ? pick(1, 2) : 0);
  if (cyclic)
    for (unsigned k = pick(1, 3); k > 0; --k) {
      unsigned source = pick(0, size - 1);
      problem.addDependence(source, pick(0, source), pick(1, 3),
                            /*isAuxiliary=*/true);
    }
  problem.finalize();
  if (cyclic && pick(0, 2) == 0)
    trial.maxRegisters = pick(1, 4);
  trial.registersObjective = cyclic && pick(0, 4) == 0;
  trial.threads = pick(0, 3) == 0 ? 2 : 1;
  return trial;
}

/// The instance as MLIR, to replay a finding with ssp-opt.
std::string printTrial(const Problem &problem) {
  mlir::MLIRContext context;
  context.loadDialect<SSPDialect>();
  mlir::OpBuilder builder(&context);
  mlir::OwningOpRef<mlir::ModuleOp> module =
      mlir::ModuleOp::create(builder.getUnknownLoc());
  builder.setInsertionPointToEnd(module->getBody());
  InstanceOp instance =
      materializeProblem(builder, builder.getUnknownLoc(), problem);
  instance.setSymName("campaign");
  std::string text;
  llvm::raw_string_ostream os(text);
  instance->print(os);
  return text;
}

/// One scheduler's run on the trial.
struct RunResult {
  std::string name;
  bool ok = false;
  std::string error;
  ScheduleOutcome outcome;
  unsigned ii = 0;
  unsigned length = 0;
};

/// The findings of one seed, printed by the child.
class Findings {
public:
  explicit Findings(uint64_t seed) : seed(seed) {}
  void add(const std::string &what) { found.push_back(what); }
  bool empty() const { return found.empty(); }
  void print(const Problem &problem) const {
    for (const std::string &what : found)
      llvm::outs() << "seed " << seed << ": " << what << "\n";
    if (!found.empty())
      llvm::outs() << printTrial(problem) << "\n";
    llvm::outs().flush();
  }

private:
  uint64_t seed;
  std::vector<std::string> found;
};

RunResult runScheduler(Trial &trial, llvm::StringRef name,
                       const CampaignOptions &campaign, Findings &findings) {
  Problem &problem = *trial.problem;
  bool exact = name != "ims" && name != "list";
  SchedulerOptions options;
  options.scheduler = name.str();
  options.maxRegisters = trial.maxRegisters;
  if (exact)
    options.timeLimit = campaign.timeLimit;
  if (name == "ilp") {
    options.threads = trial.threads;
    if (trial.registersObjective)
      options.objective = Objective::Registers;
  }
  problem.clearSolution();
  RunResult result;
  result.name = name.str();
  llvm::Expected<ScheduleOutcome> outcome = schedule(problem, options);
  if (!outcome) {
    result.error = llvm::toString(outcome.takeError());
    if (campaign.print)
      llvm::outs() << "  " << name << ": " << result.error << "\n";
    return result;
  }
  result.ok = true;
  result.outcome = *outcome;
  if (std::optional<Violation> violation = verifySolution(problem)) {
    findings.add(name.str() + ": invalid schedule: " + violation->message);
    result.ok = false;
    return result;
  }
  if (trial.maxRegisters) {
    std::optional<RegisterPressure> pressure = computeRegisterPressure(problem);
    if (!pressure || pressure->maxLive > *trial.maxRegisters)
      findings.add(name.str() +
                   ": the schedule needs more than max-registers=" +
                   std::to_string(*trial.maxRegisters));
  }
  result.ii = problem.initiationInterval.value_or(0);
  result.length = test::makespan(problem);
  if (campaign.print)
    llvm::outs() << "  " << name << ": II " << result.ii << ", length "
                 << result.length << ", " << result.outcome.status << "\n";
  return result;
}

/// The exhaustive optimum: the least II (cyclic) or makespan, searched up
/// to `upTo`; nothing when none is found there or the search is too large.
std::optional<unsigned> searchOptimum(const Problem &problem, unsigned upTo) {
  // The searches try up to upTo^n placements; larger ones are skipped.
  double placements = std::pow(double(upTo), double(problem.size()));
  if (placements > 2e6)
    return std::nullopt;
  if (isCyclic(*problem.kind)) {
    for (unsigned ii = 1; ii <= upTo; ++ii)
      if (test::bruteForceModuloFeasible(problem, ii))
        return ii;
    return std::nullopt;
  }
  unsigned best = test::bruteForceMakespan(problem, upTo);
  return best <= upTo ? std::optional<unsigned>(best) : std::nullopt;
}

/// Runs one seed; true when nothing was found.
bool runSeed(uint64_t seed, const CampaignOptions &campaign) {
  Trial trial = makeTrial(seed);
  Problem &problem = *trial.problem;
  Findings findings(seed);
  if (campaign.print)
    llvm::outs() << "seed " << seed << ":\n" << printTrial(problem) << "\n";
  bool cyclic = isCyclic(*problem.kind);
  if (std::optional<Violation> violation = checkInput(problem)) {
    if (campaign.print)
      llvm::outs() << "  not an input: " << violation->message << "\n";
    return true;
  }

  RunResult heuristic =
      runScheduler(trial, cyclic ? "ims" : "list", campaign, findings);
  std::vector<RunResult> exact;
  for (llvm::StringRef name : {"ilp", "sat", "exact"}) {
    // sat and exact read neither a register limit nor objective=registers.
    if (name != "ilp" && trial.maxRegisters)
      continue;
    exact.push_back(runScheduler(trial, name, campaign, findings));
  }
  auto figure = [&](const RunResult &run) {
    return cyclic ? run.ii : run.length;
  };

  // The exhaustive search knows the optimum without a register limit.
  std::optional<unsigned> optimum;
  if (!trial.maxRegisters) {
    unsigned upTo = heuristic.ok ? figure(heuristic) : 64;
    optimum = searchOptimum(problem, upTo);
    if (heuristic.ok && !optimum &&
        std::pow(double(upTo), double(problem.size())) <= 2e6)
      findings.add("the exhaustive search finds nothing up to the "
                   "heuristic's " +
                   std::to_string(upTo));
  }

  for (const RunResult &run : exact) {
    if (!run.ok) {
      // The heuristic's schedule is the exact schedulers' fallback, so
      // only where it has none may a time limit end a run in failure.
      if (heuristic.ok)
        findings.add(run.name + " fails where " + heuristic.name +
                     " schedules: " + run.error);
      else if (optimum && run.error.find("time limit") == std::string::npos)
        findings.add(run.name + " fails where the exhaustive search finds " +
                     std::to_string(*optimum) + ": " + run.error);
      continue;
    }
    unsigned value = figure(run);
    if (optimum && value < *optimum)
      findings.add(run.name + " beats the exhaustive optimum " +
                   std::to_string(*optimum) + " with " + std::to_string(value));
    if (optimum && run.outcome.provenOptimal && value != *optimum)
      findings.add(run.name + " claims " + std::to_string(value) +
                   " optimal; the exhaustive optimum is " +
                   std::to_string(*optimum));
    if (optimum && run.outcome.bound && *run.outcome.bound > *optimum)
      findings.add(run.name + " proves the bound " +
                   std::to_string(*run.outcome.bound) +
                   " above the exhaustive optimum " + std::to_string(*optimum));
    if (run.outcome.provenOptimal && heuristic.ok && value > figure(heuristic))
      findings.add(run.name + " claims " + std::to_string(value) +
                   " optimal above " + heuristic.name + "'s " +
                   std::to_string(figure(heuristic)));
  }

  // Two exact schedulers that both prove a figure prove the same one.
  for (size_t a = 0; a < exact.size(); ++a)
    for (size_t b = a + 1; b < exact.size(); ++b) {
      const RunResult &x = exact[a], &y = exact[b];
      if (!x.ok || !y.ok || !x.outcome.provenOptimal ||
          !y.outcome.provenOptimal)
        continue;
      if (figure(x) != figure(y))
        findings.add(x.name + " and " + y.name + " prove different optima, " +
                     std::to_string(figure(x)) + " and " +
                     std::to_string(figure(y)));
      else if (cyclic && x.outcome.latency && y.outcome.latency &&
               x.outcome.latency->optimal && y.outcome.latency->optimal &&
               !trial.registersObjective && x.length != y.length)
        findings.add(x.name + " and " + y.name +
                     " prove different latencies at II " +
                     std::to_string(x.ii) + ", " + std::to_string(x.length) +
                     " and " + std::to_string(y.length));
    }
  findings.print(problem);
  return findings.empty();
}

CampaignOptions parseOptions(int argc, char **argv) {
  CampaignOptions options;
  for (int i = 1; i < argc; ++i) {
    llvm::StringRef arg = argv[i];
    bool bad = false;
    if (arg.consume_front("--seed="))
      bad = arg.getAsInteger(10, options.seed);
    else if (arg.consume_front("--count="))
      bad = arg.getAsInteger(10, options.count);
    else if (arg.consume_front("--seconds="))
      bad = arg.getAsDouble(options.seconds) || options.seconds < 0;
    else if (arg.consume_front("--jobs="))
      bad = arg.getAsInteger(10, options.jobs) || options.jobs == 0;
    else if (arg.consume_front("--time-limit="))
      bad = arg.getAsDouble(options.timeLimit) || options.timeLimit < 0;
    else if (arg == "--print")
      options.print = true;
    else
      bad = true;
    if (bad) {
      llvm::errs() << "ssp-sched-campaign: bad argument '" << argv[i]
                   << "'; usage: ssp-sched-campaign [--seed=N] [--count=N] "
                      "[--seconds=S] [--jobs=N] [--time-limit=S] [--print]\n";
      std::exit(2);
    }
  }
  return options;
}

} // namespace

int main(int argc, char **argv) {
  CampaignOptions campaign = parseOptions(argc, argv);
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  auto timeLeft = [&] {
    return campaign.seconds == 0 ||
           std::chrono::duration<double>(Clock::now() - start).count() <
               campaign.seconds;
  };
  std::map<pid_t, uint64_t> running;
  uint64_t next = campaign.seed, done = 0, failed = 0;
  uint64_t end =
      campaign.seconds > 0 ? UINT64_MAX : campaign.seed + campaign.count;
  auto reap = [&] {
    int status = 0;
    pid_t child = wait(&status);
    if (child < 0)
      return;
    uint64_t seed = running[child];
    running.erase(child);
    ++done;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      return;
    ++failed;
    if (WIFSIGNALED(status))
      llvm::outs() << "seed " << seed << ": crashed (signal "
                   << WTERMSIG(status) << ")\n";
    llvm::outs().flush();
  };
  while (next < end && timeLeft()) {
    if (running.size() >= campaign.jobs) {
      reap();
      continue;
    }
    llvm::outs().flush();
    pid_t child = fork();
    if (child == 0) {
      bool clean = runSeed(next, campaign);
      llvm::outs().flush();
      _exit(clean ? 0 : 1);
    }
    running[child] = next++;
  }
  while (!running.empty())
    reap();
  llvm::outs() << "ssp-sched-campaign: seeds " << campaign.seed << " to "
               << next - 1 << ", " << done << " run, " << failed
               << " with findings\n";
  return failed ? 1 : 0;
}
