//===- TimeLimitSuite.cpp - Exact runs against their time limit -----------===//

#include "TimeLimitSuite.h"
#include "../SchedInstanceGenerators.h"
#include "Measure.h"
#include "Parsing.h"

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registry.h"

#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

/// One run of `scheduler` with `limit` on `text`, in a forked child so that
/// its peak memory is its own.
static BoundedRun runBounded(const GenInstance &instance,
                             const std::string &text, StringRef scheduler,
                             double limit) {
  BoundedRun run;
  run.instance = instance.name;
  run.scheduler = scheduler.str();
  run.limit = limit;
  int fds[2];
  // Made before the fork so that both processes hold it; it carries one line of text from the
  // child to the parent.
  if (pipe(fds) != 0)
    fatal("pipe failed");
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // Context and module are built in the child, so their memory counts towards its peak, while
    // the timing below leaves them out.
    auto ctx = makeContext();
    OwningOpRef<ModuleOp> module = parseText(text, *ctx, instance.name);
    std::string result = "does not parse";
    double seconds = 0;
    if (module) {
      InstanceOp op = collectInstances(*module).front();
      std::unique_ptr<sched::Problem> view = sched::buildProblem(op);
      // With no earlier solution left in the view, the verification below judges what this run
      // produced.
      view->clearSolution();
      sched::SchedulerOptions options;
      options.scheduler = scheduler.str();
      options.timeLimit = limit;
      Clock::time_point start = Clock::now();
      llvm::Expected<sched::ScheduleOutcome> outcome =
          sched::schedule(*view, options);
      seconds = secondsSince(start);
      if (!outcome)
        result = "failed: " + llvm::toString(outcome.takeError());
      else if (sched::verifySolution(*view))
        result = "INVALID schedule";
      else
        result = "schedule (" + outcome->status + ")";
    }
    // For children, `ru_maxrss` is that of the largest one waited for, not a sum. Linux gives KiB,
    // so 524288 becomes 512 MiB.
    struct rusage self, children;
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    // The result goes last because it may hold spaces; the two numbers before it cannot.
    std::string line =
        std::to_string(seconds) + " " +
        std::to_string((self.ru_maxrss + children.ru_maxrss) / 1024.0) + " " +
        result;
    (void)!write(fds[1], line.data(), line.size());
    close(fds[1]);
    // `_exit` skips the exit handlers, so report text still buffered at the fork is not written a
    // second time by the child.
    _exit(0);
  }
  // Reading ends only when every write end is closed; with the parent's own copy open, the loop
  // below would wait forever.
  close(fds[1]);
  std::string line;
  char buffer[4096];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof(buffer))) > 0;)
    line.append(buffer, got);
  close(fds[0]);
  int status = 0;
  // Reaps the child, after the pipe is drained. The status is the raw wait status, so an exit code
  // of 1 shows as 256.
  waitpid(child, &status, 0);
  StringRef rest = line;
  auto [secondsText, afterSeconds] = rest.split(' ');
  auto [peakText, result] = afterSeconds.split(' ');
  // `getAsDouble` returns true on failure, so a child that died before writing, which leaves an
  // empty line, ends up here.
  if (secondsText.getAsDouble(run.seconds) || peakText.getAsDouble(run.peakMiB))
    run.result =
        "child ended without a result (status " + std::to_string(status) + ")";
  else
    run.result = result.str();
  return run;
}

std::vector<BoundedRun> schedbench::runTimeLimit(const Options &o,
                                                 llvm::raw_ostream &out) {
  out << "# Time-limit suite\n\n";
  std::vector<GenInstance> instances;
  instances.push_back(
      generateLayeredDag(2000, 22, ProblemKind::SharedOperatorsProblem, 4242));
  // Loops whose memory ports and multipliers (one unit each) bind, with a
  // recurrence per 50 operations: IMS misses ResMII on them, so the exact
  // schedulers have to search.
  for (unsigned n : {1000u, 3000u, 5000u, 20000u}) {
    // Counts scale with size: 1000 operations get 20 recurrences and 10 memory dependences, 20000
    // get 400 and 200.
    LoopOptions loop;
    loop.numOperations = n;
    loop.numRecurrences = n / 50;
    loop.numMemoryDependences = n / 100;
    loop.memoryLimit = 1;
    loop.multiplierLimit = 1;
    loop.limitAlus = true;
    loop.seed = 77;
    instances.push_back(generateLoop(loop));
  }

  std::vector<BoundedRun> runs;
  for (const GenInstance &instance : instances) {
    if (!o.boundedOnly.empty() &&
        !StringRef(instance.name).contains(o.boundedOnly))
      continue;
    std::string text = printModule({&instance});
    // Dumping replaces running: no scheduler starts, and the tables below keep only their headers.
    if (!o.boundedDump.empty()) {
      std::ofstream(o.boundedDump + "/" + instance.name + ".mlir") << text;
      continue;
    }
    // One run at a time, as `runBounded` waits for its child, so runs do not compete with each
    // other for cores or memory.
    for (StringRef scheduler : {"ilp", "sat", "exact"})
      for (double limit : o.boundedLimits)
        runs.push_back(runBounded(instance, text, scheduler, limit));
  }

  out << "| instance | scheduler | limit s | wall s | wall / limit | peak MiB "
         "| result |\n"
      << "|---|---|---:|---:|---:|---:|---|\n";
  for (const BoundedRun &run : runs)
    out << "| " << run.instance << " | " << run.scheduler << " | "
        << fmt(run.limit, "%.1f") << " | " << fmt(run.seconds, "%.2f") << " | "
        << fmt(run.seconds / run.limit, "%.2f") << " | "
        << fmt(run.peakMiB, "%.0f") << " | " << run.result << " |\n";
  out << "\n| scheduler | worst wall / limit | at | peak MiB |\n"
      << "|---|---:|---|---:|\n";
  for (StringRef scheduler : {"ilp", "sat", "exact"}) {
    const BoundedRun *worst = nullptr;
    double peak = 0;
    for (const BoundedRun &run : runs) {
      if (run.scheduler != scheduler)
        continue;
      // Tracked apart from `worst`, so the peak may come from another run than the one named in
      // the row.
      peak = std::max(peak, run.peakMiB);
      // The strict comparison keeps the earlier run on a tie.
      if (!worst || run.seconds / run.limit > worst->seconds / worst->limit)
        worst = &run;
    }
    // A scheduler without runs, as when the filter matches no instance, gets no row.
    if (worst)
      out << "| " << scheduler << " | "
          << fmt(worst->seconds / worst->limit, "%.2f") << " | "
          << worst->instance << ", " << fmt(worst->limit, "%.0f") << " s | "
          << fmt(peak, "%.0f") << " |\n";
  }
  // For example, 10.8 s under a 10 s limit is 1.08. The target is only printed here, not enforced.
  out << "\n(target: wall / limit <= 1.10)\n\n";
  return runs;
}
