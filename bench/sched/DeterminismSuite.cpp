//===- DeterminismSuite.cpp - The same schedule on every run --------------===//

#include "DeterminismSuite.h"
#include "../SchedInstanceGenerators.h"
#include "Parsing.h"

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registry.h"

#include <algorithm>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using namespace orvane::ssp::schedbench;

namespace {
/// One configuration of the determinism check.
struct DeterminismConfig {
  // Selects the scheduler in SchedulerOptions; the label is separate because two configurations
  // share "ilp" and differ only in objective.
  const char *scheduler;
  sched::Objective objective;
  const char *label;
};

} // namespace

// Schedules each generated loop six times per configuration, twice at each thread count, and
// compares the start times and initiation interval. One table row and one JSON object come out per
// configuration; the result adds up verification reports and loops whose repeated runs differ.
unsigned schedbench::runDeterminism(const Options &o, llvm::raw_ostream &out,
                                    llvm::json::Object &json) {
  out << "# Determinism\n\n";
  const DeterminismConfig configs[] = {
      {"ilp", sched::Objective::Latency, "ilp"},
      {"ilp", sched::Objective::Registers, "ilp objective=registers"},
      {"sat", sched::Objective::Latency, "sat"},
      {"ims", sched::Objective::Latency, "ims"},
  };
  const unsigned threadCounts[] = {1, 2, 4};
  std::vector<GenInstance> instances;
  // Tight resources, so that the solver searches.
  for (unsigned n : {16u, 32u})
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      LoopOptions loop;
      loop.numOperations = n;
      loop.memoryLimit = 1;
      loop.multiplierLimit = 1;
      loop.limitAlus = true;
      loop.seed = seed;
      instances.push_back(generateLoop(loop));
    }
  // The 16-operation loops come first, so a smaller limit drops the larger ones: 6 keeps four
  // loops of 16 and two of 32.
  if (instances.size() > o.determinismLoops)
    instances.resize(o.determinismLoops);
  unsigned problems = 0;
  out << "| scheduler | loops | run to run | thread counts | stopped |\n"
      << "|---|---:|---|---|---:|\n";
  llvm::json::Array rows;
  for (const DeterminismConfig &config : configs) {
    unsigned loops = 0, repeatDiffers = 0, threadsDiffer = 0, stopped = 0;
    for (const GenInstance &instance : instances) {
      std::string text = printModule({&instance});
      auto ctx = makeContext();
      OwningOpRef<ModuleOp> module = parseText(text, *ctx, instance.name);
      // A loop that does not parse is left out of the loop count as well.
      if (!module)
        continue;
      InstanceOp op = collectInstances(*module).front();
      std::unique_ptr<sched::Problem> view = sched::buildProblem(op);
      // The start times of each run, by thread count; empty when it failed
      // or was stopped.
      std::vector<std::vector<uint64_t>> byThreads;
      bool anyStopped = false, repeatOk = true;
      for (unsigned threads : threadCounts) {
        std::vector<uint64_t> first;
        for (unsigned repeat = 0; repeat < 2; ++repeat) {
          // All six runs share one view, so the previous run's solution has to go first.
          view->clearSolution();
          sched::SchedulerOptions options;
          options.scheduler = config.scheduler;
          options.objective = config.objective;
          // The thread count is not passed to "ims", so its six runs have identical options and
          // its thread column is a further repeat check.
          if (StringRef(config.scheduler) != "ims") {
            options.threads = threads;
            // A run the limit stops is not compared: short ones do.
            options.timeLimit = std::min(o.timeLimit, 2.0);
          }
          llvm::Expected<sched::ScheduleOutcome> outcome =
              sched::schedule(*view, options);
          std::vector<uint64_t> start;
          if (!outcome) {
            // An llvm::Error must be consumed before it is destroyed. A failed run leaves start
            // empty and adds to neither problems nor stopped.
            llvm::consumeError(outcome.takeError());
          } else if (outcome->timeLimitReached) {
            anyStopped = true;
          } else {
            if (sched::verifySolution(*view))
              ++problems;
            // An operation without a start time is recorded as UINT64_MAX, which keeps it apart
            // from one starting at 0. The interval appended last means a finished run is never
            // empty, even without operations.
            for (const sched::Operation &operation : view->operations)
              start.push_back(operation.startTime.value_or(UINT64_MAX));
            start.push_back(view->initiationInterval.value_or(0));
          }
          if (repeat == 0)
            first = start;
          else if (start != first && !start.empty() && !first.empty())
            repeatOk = false;
        }
        // Only the first repeat represents a thread count; if it was stopped, that count is not
        // compared even when the second repeat finished.
        byThreads.push_back(first);
      }
      ++loops;
      stopped += anyStopped;
      repeatDiffers += !repeatOk;
      // One thread is the baseline, and an empty baseline compares nothing. The break counts a
      // loop once, even if both 2 and 4 threads differ from it.
      for (const std::vector<uint64_t> &start : byThreads)
        if (!start.empty() && !byThreads[0].empty() && start != byThreads[0]) {
          ++threadsDiffer;
          break;
        }
    }
    // Differences between thread counts are reported in the table but do not add to the returned
    // count.
    problems += repeatDiffers;
    out << "| " << config.label << " | " << loops << " | "
        << (repeatDiffers ? std::to_string(repeatDiffers) + " differ"
                          : std::string("same"))
        << " | "
        << (threadsDiffer ? std::to_string(threadsDiffer) + " differ"
                          : std::string("same"))
        << " | " << stopped << " |\n";
    rows.push_back(llvm::json::Object{{"scheduler", config.label},
                                      {"loops", loops},
                                      {"runToRunDiffer", repeatDiffers},
                                      {"threadCountsDiffer", threadsDiffer},
                                      {"stopped", stopped}});
  }
  out << "\n(threads 1, 2, 4, each twice; run to run must be the same)\n\n";
  json["determinism"] = std::move(rows);
  return problems;
}
