//===- QualitySuite.cpp - Schedules against bounds and optima -------------===//

#include "QualitySuite.h"
#include "Measure.h"
#include "Parsing.h"
#include "SchedulerRuns.h"

#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/OutcomeAttributes.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registry.h"

#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

namespace {
/// One scheduler on one instance. The views are built before the runs
/// (MLIR, one thread); the schedulers and the verification run on the views
/// alone.
struct Task {
  // Index into QualityData::instances, not a pointer.
  unsigned instance;
  // Points into the range getAllSchedulers() returns, so that range has to outlive the tasks.
  const SchedulerSpec *spec;
  // Owned by this task alone. A scheduler writes start times and an II into its view, so two tasks
  // on the same instance must not share one.
  std::unique_ptr<sched::Problem> view;
};
} // namespace

// Pairs the instances with the schedulers that pass the filters below. A pair that is filtered out
// gets no task and therefore no result, so it does not count as a failure later.
static std::vector<Task> makeTasks(const Options &o, const QualityData &data) {
  std::vector<Task> tasks;
  for (unsigned i = 0; i < data.instances.size(); ++i) {
    const QualityInstance &instance = data.instances[i];
    if (!instance.checkError.empty())
      continue;
    // A name is kept when it contains at least one of the given substrings; an empty list keeps
    // them all.
    if (!o.match.empty() && llvm::none_of(o.match, [&](const std::string &m) {
          return StringRef(instance.name).contains(m);
        }))
      continue;
    for (const SchedulerSpec &spec : getAllSchedulers()) {
      bool named = llvm::is_contained(o.schedulers, spec.label);
      // Without a scheduler list `named` is false throughout, and then a scheduler that works
      // within ims's length is left out. It runs only when its label is listed.
      if ((!o.schedulers.empty() || spec.withinImsLength) && !named)
        continue;
      if (!applies(spec, instance.kind))
        continue;
      // The cap is looked up by label and is inclusive: with a cap of 200, an instance of 200
      // operations still runs and one of 201 does not.
      if (auto cap = o.qualityMax.find(spec.label);
          cap != o.qualityMax.end() && instance.numOperations > cap->second)
        continue;
      // Compares the name and not the label, so the size limit holds for each variant that shares
      // the name "ilp". Cyclic and acyclic instances have separate limits.
      if (spec.name == "ilp" &&
          instance.numOperations >
              (isCyclicKind(instance.kind) ? o.exactLoopMax : o.exactDagMax))
        continue;
      tasks.push_back({i, &spec, sched::buildProblem(instance.op)});
    }
  }
  // Long solves first, so that parallel jobs end together.
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const Task &a, const Task &b) {
                     // True sorts above false, which puts the exact schedulers in front; the
                     // stable sort keeps the instance order within both groups. Results later take
                     // the same positions as the tasks.
                     return isExact(a.spec->name) > isExact(b.spec->name);
                   });

  return tasks;
}

/// Runs `options` on `view` with the schedule no longer than the one `ims`
/// finds there: two operations without resources frame the loop, `first`
/// before every operation and `last` after every one ends, and a dependence
/// from `last` back to `first` over k iterations, `last` of latency
/// k * II - length, keeps the frame within that length at ims's II. The
/// frame is taken off again and the view holds the schedule (or none).
static llvm::Expected<sched::ScheduleOutcome>
scheduleWithinImsLength(sched::Problem &view,
                        const sched::SchedulerOptions &options,
                        std::optional<double> cycleTime) {
  // The time limit goes to the ims run and again to the bounded run, so the two together can take
  // up to twice that limit.
  sched::SchedulerOptions imsOptions =
      makeSchedulerOptions(*findSpec("ims"), cycleTime, options.timeLimit);
  if (llvm::Expected<sched::ScheduleOutcome> ims =
          sched::schedule(view, imsOptions);
      !ims)
    return ims.takeError();
  // Length and II are copied out now because clearSolution() below removes them from the view.
  std::optional<unsigned> length = sched::getScheduleLatency(view);
  std::optional<unsigned> ii = view.initiationInterval;
  if (!length || !ii || *ii == 0)
    return llvm::createStringError("ims found no schedule to bound");
  // The sizes before framing; truncating to them at the end takes exactly the frame off again.
  unsigned n = view.size();
  size_t dependences = view.dependences.size();
  // Length divided by II, rounded up. For length 10 and II 4 this gives 3 stages, and `last` gets
  // latency 3 * 4 - 10 = 2. The back dependence then demands start(last) + 2 <= start(first) + 12,
  // which is start(last) - start(first) <= 10. Rounding up keeps the unsigned latency from going
  // below zero.
  unsigned stages = std::max(1u, (*length + *ii - 1) / *ii);
  unsigned first = view.addOperation(
      view.save("frame_first"), view.addOperatorType(view.save("frame0"), 0));
  unsigned last = view.addOperation(
      view.save("frame_last"),
      view.addOperatorType(view.save("frame1"), stages * *ii - *length));
  // `first` has latency 0, so operations may start together with it, while `last` has to wait for
  // the end of each one.
  for (unsigned op = 0; op < n; ++op) {
    view.addDependence(first, op, 0, /*isAuxiliary=*/true);
    view.addDependence(op, last, 0, /*isAuxiliary=*/true);
  }
  view.addDependence(last, first, stages, /*isAuxiliary=*/true);
  view.finalize();
  view.clearSolution();
  sched::SchedulerOptions bounded = options;
  // The frame is exact at ims's II and tighter below it, but looser above: with 3 stages and
  // latency 2, II 5 would allow length 13 instead of 10. Capping the II rules that out.
  bounded.maxII = *ii;
  llvm::Expected<sched::ScheduleOutcome> outcome =
      sched::schedule(view, bounded);
  // Must be read before the resize below drops `first`.
  std::optional<unsigned> origin = view.operations[first].startTime;
  // The frame was appended at the end, so cutting the tails removes it. This happens before the
  // outcome is tested, so the view gets its old shape back after a failed run too.
  view.operations.resize(n);
  view.operatorTypes.resize(view.operatorTypes.size() - 2);
  view.dependences.resize(dependences);
  view.finalize();
  if (!outcome)
    return outcome.takeError();
  if (!origin)
    return llvm::createStringError("the framed schedule has no start");
  // Moves the schedule so that `first` would start at 0; with origin 2, a start of 5 becomes 3. No
  // start lies before `first`, so the unsigned subtraction cannot wrap.
  for (sched::Operation &operation : view.operations)
    if (operation.startTime)
      operation.startTime = *operation.startTime - *origin;
  return outcome;
}

/// Runs the tasks on `o.jobs` threads, each verified and explained.
static void runTasks(const Options &o, std::vector<Task> &tasks,
                     QualityData &data) {
  // Sized before the threads start. Each worker then writes only to the slot of its own task,
  // which needs no lock as long as the vector does not grow.
  data.results.resize(tasks.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // fetch_add hands out each index once, and a worker stops at the first index past the end.
    for (size_t t; (t = next.fetch_add(1)) < tasks.size();) {
      Task &task = tasks[t];
      const QualityInstance &instance = data.instances[task.instance];
      QualityResult &result = data.results[t];
      result.instance = task.instance;
      result.scheduler = task.spec->label;
      sched::SchedulerOptions options =
          makeSchedulerOptions(*task.spec, instance.cycleTime, o.timeLimit);
      task.view->clearSolution();
      // Times the scheduling alone, without verification or explanation. For a run within ims's
      // length it includes the ims run.
      Clock::time_point start = Clock::now();
      llvm::Expected<sched::ScheduleOutcome> outcome =
          task.spec->withinImsLength
              ? scheduleWithinImsLength(*task.view, options, instance.cycleTime)
              : sched::schedule(*task.view, options);
      result.seconds = secondsSince(start);
      if (!outcome) {
        // Taking the error and turning it into text also consumes it, which llvm::Expected
        // requires. The result stays unscheduled and the remaining fields keep their defaults.
        result.error = llvm::toString(outcome.takeError());
        continue;
      }
      result.scheduled = true;
      result.outcome = *outcome;
      sched::CheckOptions check;
      check.cycleTime = instance.cycleTime;
      if (auto violation = sched::verifySolution(*task.view, check))
        result.verifyError = violation->message;
      else
        result.verified = true;
      result.latency = sched::getScheduleLatency(*task.view);
      result.ii = task.view->initiationInterval;
      result.registers = sched::computeRegisterPressure(*task.view);
      // The explanation is tested against the schedule, so an unverified one is not explained and
      // its chainError stays empty.
      if (result.verified) {
        sched::RecordedOutcome limit;
        limit.maxRegisters = options.maxRegisters;
        sched::Explanation why =
            sched::explainSchedule(*task.view, instance.bounds, limit);
        if (!why.pathFromSolution)
          result.chainError = "no chain of the solution";
        else if (std::optional<std::string> broken =
                     sched::checkLatencyChain(*task.view, why))
          result.chainError = *broken;
      }
      // Frees the view as soon as its figures are taken, so that finished tasks do not hold memory
      // until the end.
      task.view.reset();
    }
  };
  std::vector<std::thread> threads;
  // Starts at 1 because the calling thread works as well: 4 jobs mean 3 extra threads, and 0 or 1
  // job means none.
  for (unsigned j = 1; j < o.jobs; ++j)
    threads.emplace_back(worker);
  worker();
  // The workers refer to locals of this function, so they have to end before it returns.
  for (std::thread &thread : threads)
    thread.join();
}

/// What a user reads: each run's outcome as the schedule pass records it
/// on the instance, read back from the IR; the instance is left as it was.
static void readRecordedOutcomes(QualityData &data) {
  // Runs on one thread after the workers have ended, since it changes the IR. Several results can
  // share one instance, so each outcome is read back before the next is written.
  for (QualityResult &result : data.results) {
    if (!result.scheduled)
      continue;
    InstanceOp op = data.instances[result.instance].op;
    sched::writeOutcome(op, sched::recordOutcome(result.outcome));
    result.recorded = sched::readOutcome(op);
  }
  for (QualityInstance &instance : data.instances)
    if (instance.op)
      sched::writeOutcome(instance.op, {});
}

/// Proven optima, from the exact schedulers' verified results.
static void setProvenOptima(QualityData &data) {
  // If several exact runs prove an optimum for the same instance, the last one in result order is
  // kept. The second loop then hands it to all results of the instance, heuristic ones included.
  std::map<unsigned, unsigned> optimum;
  for (const QualityResult &result : data.results)
    if (isExact(result.scheduler) && result.verified &&
        result.outcome.provenOptimal)
      if (auto value = objectiveOf(data.instances[result.instance], result))
        optimum[result.instance] = *value;
  for (QualityResult &result : data.results)
    if (auto it = optimum.find(result.instance); it != optimum.end())
      result.optimum = it->second;
}

/// Summaries per scheduler and model.
static void summarize(QualityData &data) {
  std::map<std::pair<std::string, std::string>, QualitySummary> summaries;
  for (const QualityResult &result : data.results) {
    const QualityInstance &instance = data.instances[result.instance];
    std::string kind = sched::getProblemKindName(instance.kind).str();
    QualitySummary &s = summaries[{result.scheduler, kind}];
    s.scheduler = result.scheduler;
    s.kind = kind;
    // Runs and seconds include failed runs, so runs = scheduled + failed; verification failures
    // are a part of `scheduled`.
    ++s.runs;
    s.seconds += result.seconds;
    s.maxSeconds = std::max(s.maxSeconds, result.seconds);
    if (!result.scheduled) {
      ++s.failed;
      continue;
    }
    ++s.scheduled;
    if (!result.verified) {
      ++s.verifyFailures;
      continue;
    }
    if (result.outcome.provenOptimal)
      ++s.proven;
    std::optional<unsigned> value = objectiveOf(instance, result);
    std::optional<unsigned> bound = boundOf(instance);
    // A bound of 0 gives no ratio and is left out. A value of 6 against a bound of 5 adds 1.2.
    if (value && bound && *bound > 0) {
      ++s.withBound;
      double ratio = double(*value) / *bound;
      s.sumRatio += ratio;
      s.maxRatio = std::max(s.maxRatio, ratio);
      if (*value <= *bound)
        ++s.atBound;
    }
    // The gap is a fraction above the optimum: 11 against 10 adds 0.1.
    if (value && result.optimum && *result.optimum > 0) {
      ++s.withOptimum;
      if (*value == *result.optimum)
        ++s.atOptimum;
      s.sumGap += double(*value) / *result.optimum - 1;
    }
  }
  for (auto &[key, summary] : summaries)
    data.summaries.push_back(summary);
}

// The steps depend on their order: the recorded outcomes and the proven optima have to be in the
// results before the summaries and targets read them. The modules that hold the instances are
// destroyed on return, so the `op` handles in `data` must not be used after that.
void schedbench::runQuality(const Options &o, QualityData &data) {
  auto ctx = makeContext();
  std::vector<OwningOpRef<ModuleOp>> modules;
  collectQualityInstances(o, *ctx, modules, data);
  std::vector<Task> tasks = makeTasks(o, data);
  runTasks(o, tasks, data);
  readRecordedOutcomes(data);
  setProvenOptima(data);
  summarize(data);
  addQualityTargets(o, data);
}
