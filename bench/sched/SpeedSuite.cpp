//===- SpeedSuite.cpp - Time of every step at growing sizes ---------------===//

#include "SpeedSuite.h"
#include "Measure.h"
#include "Parsing.h"
#include "SchedulerRuns.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registers.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/Pass/PassManager.h"
#include "mlir/Pass/PassRegistry.h"
#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <map>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

/// What ssp-print-bounds adds to explain an instance whose bounds it has:
/// the assumed dependences, the explanation and its sentences. Returns the
/// sentences' length, so that nothing is optimised away.
static size_t explainInstance(const sched::Problem &problem,
                              const sched::Bounds &bounds) {
  // This read lies inside the callers' timed region, so its cost counts towards the explain step.
  std::vector<sched::AssumedDependence> assumed =
      sched::readAssumedDependences(problem);
  sched::Explanation why = sched::explainSchedule(problem, bounds, {}, assumed);
  return sched::describeII(problem, why, assumed).size() +
         sched::describeLatency(problem, why).size();
}

/// Explaining 10^3 scheduled loops of 100 operations against parsing them.
static void runExplainMany(const Options &o, SpeedData &data) {
  // The product, 100000 operations, is the size under which both rows are stored and under which
  // the report looks them up.
  constexpr unsigned kLoops = 1000, kSize = 100;
  std::vector<GenInstance> loops;
  for (unsigned i = 0; i < kLoops; ++i) {
    LoopOptions options;
    options.numOperations = kSize;
    // Each loop has its own seed, from 1000 to 1999.
    options.seed = 1000 + i;
    loops.push_back(generateLoop(options));
    loops.back().name = "loop" + std::to_string(i);
  }
  // The addresses are taken only after `loops` has its final length, since a growing vector may
  // move its elements.
  std::vector<const GenInstance *> pointers;
  for (const GenInstance &loop : loops)
    pointers.push_back(&loop);
  std::string text = printModule(pointers);
  const SchedulerSpec *spec = findSpec("ims");
  std::vector<double> parse, explain;
  size_t sink = 0;
  // At least three repetitions, even if the options ask for fewer, so that the median has
  // something to choose from.
  for (unsigned rep = 0; rep < std::max(o.reps, 3u); ++rep) {
    auto ctx = makeContext();
    OwningOpRef<ModuleOp> module =
        parseTimed(text, *ctx, "loops", parse, "the generated loops");
    // `views` and `bounds` stay aligned by index: each instance adds one entry to both, or the
    // function returns. The explain loop relies on this.
    std::vector<std::unique_ptr<sched::Problem>> views;
    std::vector<sched::Bounds> bounds;
    for (InstanceOp instance : collectInstances(*module)) {
      views.push_back(sched::buildProblem(instance));
      sched::Problem &view = *views.back();
      llvm::Expected<sched::ScheduleOutcome> outcome = sched::schedule(
          view, makeSchedulerOptions(*spec, std::nullopt, o.timeLimit));
      // A failure ends the whole measurement before any row is added, so the report shows these
      // figures as not measured.
      if (!outcome) {
        data.failures.push_back("loop x1000 ims: cannot schedule: " +
                                llvm::toString(outcome.takeError()));
        return;
      }
      ++data.schedules;
      if (std::optional<sched::Violation> violation =
              sched::verifySolution(view)) {
        data.failures.push_back("loop x1000 ims: INVALID: " +
                                violation->message);
        return;
      }
      bounds.push_back(sched::computeBounds(view));
    }
    // Scheduling, verification and bounds are finished by now, so the clock covers the
    // explanations alone.
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < views.size(); ++i)
      sink += explainInstance(*views[i], bounds[i]);
    explain.push_back(secondsSince(start));
  }
  if (sink == 0)
    data.notes.push_back("loop x1000: nothing explained");
  data.rows.push_back(
      {"loop x1000", "parse+verify", kLoops * kSize, median(parse)});
  data.rows.push_back(
      {"loop x1000", "explain", kLoops * kSize, median(explain)});
}

/// Every step of `family` at size `n`, the median of the repetitions.
static void measureFamily(const Options &o, const SpeedFamily &family,
                          unsigned n, SpeedData &data) {
  // Only the printed text outlives the block below. The generated instance is freed before the
  // repetitions start, and each of them parses the text again.
  std::string text;
  {
    GenInstance instance = makeSpeedInstance(family, n);
    text = printModule({&instance});
  }
  // Small sizes get at least ten repetitions: with `reps` at 3, a size of 10000 runs ten times and
  // 100000 runs three times.
  unsigned reps = n <= 10000 ? std::max(o.reps, 10u) : o.reps;
  std::map<std::string, std::vector<double>> times;
  std::optional<double> cycleTime;
  // Only chaining kinds get a cycle time. The input check, the scheduler and the verification must
  // all see this same value.
  if (sched::isChaining(family.kind))
    cycleTime = 1.0;
  sched::CheckOptions check;
  check.cycleTime = cycleTime;
  for (unsigned rep = 0; rep < reps; ++rep) {
    // A fresh context and module for each repetition, so that a solution written back in one is
    // not present in the next.
    auto ctx = makeContext();
    OwningOpRef<ModuleOp> module =
        parseTimed(text, *ctx, family.name, times["parse+verify"],
                   std::string(family.name) + " instance");
    InstanceOp instance = collectInstances(*module).front();

    Clock::time_point start = Clock::now();
    std::unique_ptr<sched::Problem> view = sched::buildProblem(instance);
    times["view"].push_back(secondsSince(start));

    start = Clock::now();
    std::optional<sched::Violation> violation = sched::checkInput(*view, check);
    times["check"].push_back(secondsSince(start));
    // Leaves the repetitions without running a scheduler. The times already taken still become
    // rows below.
    if (violation) {
      data.failures.push_back(std::string(family.name) + " " + sizeLabel(n) +
                              ": input check: " + violation->message);
      break;
    }

    bool wroteBack = false;
    for (const std::string &label : family.schedulers) {
      const SchedulerSpec *spec = findSpec(label);
      if (!o.schedulers.empty() && !llvm::is_contained(o.schedulers, label))
        continue;
      // The more specific key wins: an entry "loop:ims" is used before a plain "ims". The limit is
      // inclusive, so a size equal to it is still measured.
      auto limit = o.maxSize.find(std::string(family.name) + ":" + label);
      if (limit == o.maxSize.end())
        limit = o.maxSize.find(label);
      if (limit != o.maxSize.end() && n > limit->second)
        continue;
      // A slow solve is measured once.
      if (rep > 0 && !times[label].empty() && times[label].front() > 2.0)
        continue;
      // Every scheduler works on its own view. An earlier one in this repetition may have written
      // its solution into the instance, so any solution in the view is cleared before the clock
      // starts.
      std::unique_ptr<sched::Problem> work = sched::buildProblem(instance);
      sched::SchedulerOptions options =
          makeSchedulerOptions(*spec, cycleTime, o.timeLimit);
      work->clearSolution();
      start = Clock::now();
      llvm::Expected<sched::ScheduleOutcome> outcome =
          sched::schedule(*work, options);
      double seconds = secondsSince(start);
      if (!outcome) {
        // The error has to be taken in every repetition, because LLVM requires each `Error` to be
        // handled. Only the first repetition reports it, which keeps one line per failing
        // scheduler instead of one per repetition.
        std::string message = llvm::toString(outcome.takeError());
        if (rep == 0)
          data.failures.push_back(std::string(family.name) + " " +
                                  sizeLabel(n) + " " + label +
                                  ": cannot schedule: " + message);
        continue;
      }
      times[label].push_back(seconds);
      ++data.schedules;
      // Lets a reader compare the interval reached with its lower bound; problems without an
      // interval get no note.
      if (rep == 0 && work->initiationInterval) {
        sched::Bounds bounds = sched::computeBounds(*work);
        data.notes.push_back(
            std::string(family.name) + " " + sizeLabel(n) + " " + label +
            ": II " + std::to_string(*work->initiationInterval) + ", MII " +
            (bounds.mii ? std::to_string(*bounds.mii) : std::string("-")));
      }
      start = Clock::now();
      // Runs on each solution, but its time is kept only for the one that is written back. An
      // invalid solution is skipped before `wroteBack` is set, so the next scheduler in the list
      // can take that role.
      violation = sched::verifySolution(*work, check);
      double verifySeconds = secondsSince(start);
      if (violation) {
        if (rep == 0)
          data.failures.push_back(std::string(family.name) + " " +
                                  sizeLabel(n) + " " + label +
                                  ": INVALID: " + violation->message);
        continue;
      }
      if (!wroteBack) {
        // The verification and write-back of the first scheduler's
        // solution stand for all.
        times["verify"].push_back(verifySeconds);
        start = Clock::now();
        sched::writeSolution(instance, *work);
        times["writeback"].push_back(secondsSince(start));
        // The sum of this repetition's solve and write-back: 0.030 s and 0.005 s are stored as
        // 0.035 s under a name such as "asap+writeback".
        times[label + "+writeback"].push_back(seconds +
                                              times["writeback"].back());
        // What the register figures add to a bounds report.
        if (sched::isCyclic(family.kind)) {
          start = Clock::now();
          std::optional<sched::RegisterPressure> pressure =
              sched::computeRegisterPressure(*work);
          times["registers"].push_back(secondsSince(start));
          if (!pressure)
            fatal(std::string(family.name) +
                  ": no register figures for a complete schedule");
        }
        wroteBack = true;
        start = Clock::now();
        // The explanation needs these bounds. They are timed as a step of their own, so "explain"
        // holds only the extra cost.
        sched::Bounds bounds = sched::computeBounds(*work);
        times["bounds"].push_back(secondsSince(start));
        start = Clock::now();
        if (explainInstance(*work, bounds) == 0 && rep == 0)
          data.notes.push_back(std::string(family.name) + " " + sizeLabel(n) +
                               ": nothing explained");
        times["explain"].push_back(secondsSince(start));
      }
    }
  }
  // The map yields the steps in alphabetical order; the report sorts them into pipeline order.
  for (auto &[step, values] : times)
    data.rows.push_back({family.name, step, n, median(values)});
}

/// Extraction of the innermost loops of a function, against its parse.
static void measureExtraction(const Options &o, SpeedData &data) {
  PassPipelineInfo *unused = nullptr;
  (void)unused;
  // Registration has to come first, since both the lookup below and the pipeline parser find the
  // pass by its registered name.
  registerSSPPasses();
  if (o.extractLoops > 0 && PassInfo::lookup("ssp-extract-loops")) {
    std::string text = makeAffineFunction(o.extractLoops);
    std::vector<double> parse, extract;
    for (unsigned rep = 0; rep < std::max(o.reps, 3u); ++rep) {
      auto ctx = makeContext();
      OwningOpRef<ModuleOp> module = parseTimed(
          text, *ctx, "loops", parse, "the generated affine function");
      PassManager pm(ctx.get());
      // Stopping here in the first repetition leaves `extract` empty, and then neither row is
      // added.
      if (failed(parsePassPipeline("ssp-extract-loops", pm))) {
        data.notes.push_back("ssp-extract-loops: pipeline does not parse");
        break;
      }
      std::string diagnostics;
      // Returning success marks a diagnostic as handled, so it is collected here and not passed on
      // to other handlers. The length is tested before appending, so the text can end somewhat
      // above 2000 characters. The handler is declared after the string it writes to and is
      // therefore destroyed before it.
      ScopedDiagnosticHandler handler(ctx.get(), [&](Diagnostic &diag) {
        if (diagnostics.size() < 2000)
          diagnostics += diag.str() + "\n";
        return success();
      });
      Clock::time_point start = Clock::now();
      LogicalResult result = pm.run(*module);
      extract.push_back(secondsSince(start));
      if (failed(result)) {
        data.failures.push_back("ssp-extract-loops failed");
        break;
      }
      // One instance per loop is expected. If 1000 loops gave 998 instances, the note would show
      // both counts and the collected diagnostics.
      unsigned count = collectInstances(*module).size();
      if (rep == 0 && count != o.extractLoops)
        data.notes.push_back("ssp-extract-loops built " +
                             std::to_string(count) + " instances from " +
                             std::to_string(o.extractLoops) +
                             " loops: " + diagnostics);
    }
    // The loop count serves as the size, and the report uses the same option value to find these
    // rows.
    if (!extract.empty()) {
      data.rows.push_back(
          {"affine", "parse+verify", o.extractLoops, median(parse)});
      data.rows.push_back(
          {"affine", "extract-loops", o.extractLoops, median(extract)});
    }
  } else if (o.extractLoops > 0) {
    data.notes.push_back("ssp-extract-loops is not registered; extraction "
                         "not measured");
  }
}

void schedbench::runSpeed(const Options &o, SpeedData &data,
                          llvm::raw_ostream &out) {
  // Only the heading is written here; the results gather in `data` for `printSpeed`. Sizes above a
  // family's maximum are skipped without a note: at 10^6 the loop families, which stop at 10^5,
  // add no rows.
  out << "# Speed suite\n\n";
  for (const SpeedFamily &family : getSpeedFamilies())
    for (unsigned n : o.sizes)
      if (n <= family.maxSize)
        measureFamily(o, family, n, data);
  // The many small loops add up to 10^5 operations, so they are measured only when that size was
  // requested.
  if (llvm::is_contained(o.sizes, 100000u))
    runExplainMany(o, data);
  measureExtraction(o, data);
}
