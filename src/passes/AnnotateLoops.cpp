//===- AnnotateLoops.cpp - The ssp-annotate-loops pass --------------------===//

#include "LoopPassTarget.h"
#include "SchedulerPassOptions.h"
#include "SkippedLoopRemark.h"
#include "ssp/Import/LoopExtraction.h"
#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/IR/Threading.h"

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPANNOTATELOOPS
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace mlir;
using namespace orvane::ssp;

namespace {
/// What scheduling one loop gave; filled in parallel, written in order.
struct LoopResult {
  // Set before the workers start and used afterwards as the place for attributes and diagnostics.
  Operation *loop = nullptr;
  std::string name;
  // Empty when the loop could not be modelled; unmodelled then goes into the remark, and the
  // fields below it keep their defaults.
  std::optional<import::ExtractedLoop> extracted;
  import::UnmodelledOp unmodelled;
  /// Set when the loop was modelled but not scheduled.
  std::string failure;
  /// The schedule failed its verification: a scheduler bug.
  bool invalid = false;
  // Meaningful only when extracted is set and failure is empty, since scheduleLoop fills these
  // last, after its final early return.
  unsigned ii = 0, latency = 0;
  bool optimal = false;
  // One entry per problem operation, in problem order; annotate matches them to the origins by
  // position.
  std::vector<unsigned> startTimes;
};

// These names are both written by annotate and removed by clearAnnotations, so a new annotation
// has to be added in both places.
constexpr llvm::StringLiteral kIIAttr = "ssp.II";
constexpr llvm::StringLiteral kLatencyAttr = "ssp.latency";
constexpr llvm::StringLiteral kOptimalAttr = "ssp.optimal";
constexpr llvm::StringLiteral kStartTimeAttr = "ssp.t";
constexpr llvm::StringLiteral kMergeStartTimesAttr = "ssp.merge_t";

// Works in three stages: workers model and schedule the loops in parallel, the memory port names
// are checked against all the models, and a serial loop then writes attributes and diagnostics in
// collection order. The workers put their findings in LoopResult and leave annotating to the last
// stage, so output order does not depend on thread timing.
struct AnnotateLoopsPass
    : sched::SchedulerOptionsPass<
          AnnotateLoopsPass,
          orvane::ssp::impl::SSPAnnotateLoopsBase<AnnotateLoopsPass>> {
  using SchedulerOptionsPass::SchedulerOptionsPass;

  /// Loops are modulo scheduled.
  static std::optional<sched::ProblemKind> getScheduledModel() {
    return sched::ProblemKind::ModuloProblem;
  }

  LogicalResult initialize(MLIRContext *context) override {
    // A null target makes initialization fail, so the later stages can dereference loaded without
    // a check.
    loaded = sched::loadLoopTarget(context, target, memory, memoryPorts);
    return success(loaded != nullptr);
  }

  void runOnOperation() override {
    SmallVector<Operation *> loops;
    import::collectInnermostLoops(getOperation(), loops);
    std::vector<std::string> names = import::nameLoops(loops);
    // Sized up front so that the vector never reallocates and each worker can hold a reference to
    // its own element.
    std::vector<LoopResult> results(loops.size());
    for (size_t i = 0; i < loops.size(); ++i) {
      results[i].loop = loops[i];
      results[i].name = names[i];
    }

    // Parsed once before the workers start, so a bad option string gives one error on the root
    // operation instead of one per loop.
    llvm::Expected<sched::SchedulerOptions> parsed = schedulerOptions.get();
    if (!parsed) {
      getOperation()->emitError(llvm::toString(parsed.takeError()));
      return signalPassFailure();
    }
    const sched::SchedulerOptions &options = *parsed;
    // Returns when all loops are done, so capturing the local options by reference is sound and
    // the code below can read results without locks.
    parallelForEach(&getContext(), results,
                    [&](LoopResult &result) { scheduleLoop(result, options); });

    // Bad options change nothing: no loop is annotated yet.
    std::vector<const import::LoopModel *> models;
    for (LoopResult &result : results)
      if (result.extracted)
        models.push_back(&result.extracted->model);
    if (failed(sched::checkMemoryPortNames(getOperation(), loaded->target,
                                           models)))
      return signalPassFailure();

    // Failure is signalled after the loop, so one invalid schedule does not keep the remaining
    // loops from being annotated or reported.
    bool invalid = false;
    for (LoopResult &result : results) {
      if (!result.extracted) {
        sched::reportSkippedLoop(result.loop, result.unmodelled);
        continue;
      }
      if (!result.failure.empty()) {
        // Attributes from an earlier run would otherwise remain and pass for the schedule of a
        // loop that now has none.
        clearAnnotations(*result.extracted);
        if (result.invalid) {
          invalid = true;
          result.loop->emitError() << "the schedule of @" << result.name
                                   << " is invalid: " << result.failure;
        } else {
          result.loop->emitWarning()
              << "loop not scheduled: " << result.failure;
        }
        continue;
      }
      annotate(result);
    }
    if (invalid)
      signalPassFailure();
  }

  // Runs on worker threads: it is const and stores its outcome in result alone. Each early return
  // leaves one of three states: not extracted, a failure that becomes a warning, or a failure with
  // invalid set that becomes an error and fails the pass.
  void scheduleLoop(LoopResult &result,
                    const sched::SchedulerOptions &options) const {
    result.extracted = import::analyzeLoop(result.loop, result.name,
                                           loaded->target, result.unmodelled);
    if (!result.extracted)
      return;
    llvm::Expected<std::unique_ptr<sched::Problem>> built =
        import::buildLoopProblem(result.extracted->model, loaded->target);
    if (!built) {
      result.failure = llvm::toString(built.takeError());
      return;
    }
    std::unique_ptr<sched::Problem> problem = std::move(*built);
    // A problem rejected before scheduling is the input's limitation, so invalid stays false and
    // the loop gets a warning.
    if (std::optional<sched::Violation> violation =
            sched::checkInput(*problem)) {
      result.failure = violation->message;
      return;
    }
    llvm::Expected<sched::ScheduleOutcome> outcome =
        sched::schedule(*problem, options);
    if (!outcome) {
      result.failure = llvm::toString(outcome.takeError());
      return;
    }
    // Here the scheduler has claimed success, so a violation counts against it and not against the
    // loop.
    if (std::optional<sched::Violation> violation =
            sched::verifySolution(*problem)) {
      result.failure = violation->message;
      result.invalid = true;
      return;
    }
    std::optional<unsigned> latency = sched::getScheduleLatency(*problem);
    if (!problem->initiationInterval || !latency) {
      result.failure = "the scheduler left the II or a start time unset";
      result.invalid = true;
      return;
    }
    result.ii = *problem->initiationInterval;
    result.latency = *latency;
    sched::Bounds bounds = sched::computeBounds(*problem);
    // Any one of three grounds is enough: the scheduler's own proof, an II equal to the computed
    // lower bound, or an II equal to the bound the scheduler returned. With II 4, mii 3 and a
    // returned bound of 4, the last test makes it true; with a returned bound of 3 and no proof it
    // is false.
    result.optimal = outcome->provenOptimal ||
                     (bounds.mii && *bounds.mii == result.ii) ||
                     (outcome->bound && *outcome->bound == result.ii);
    result.startTimes.reserve(problem->size());
    for (const sched::Operation &operation : problem->operations)
      result.startTimes.push_back(operation.startTime.value_or(0));
  }

  static void clearAnnotations(const import::ExtractedLoop &extracted) {
    extracted.loop->removeAttr(kIIAttr);
    extracted.loop->removeAttr(kLatencyAttr);
    extracted.loop->removeAttr(kOptimalAttr);
    // Takes both start time attributes off each origin, whichever kind it is; removing an absent
    // attribute does nothing.
    for (const import::ExtractedLoop::Origin &origin : extracted.origins) {
      origin.op->removeAttr(kStartTimeAttr);
      origin.op->removeAttr(kMergeStartTimesAttr);
    }
  }

  // Expects a result with extracted set and failure empty, which runOnOperation ensures by
  // handling the other cases first.
  static void annotate(const LoopResult &result) {
    Builder builder(result.loop->getContext());
    Operation *loop = result.loop;
    loop->setAttr(kIIAttr, builder.getI64IntegerAttr(result.ii));
    loop->setAttr(kLatencyAttr, builder.getI64IntegerAttr(result.latency));
    loop->setAttr(kOptimalAttr, builder.getBoolAttr(result.optimal));
    // The merges of an if come after its condition, in result order.
    llvm::MapVector<Operation *, SmallVector<Attribute>> merges;
    const import::ExtractedLoop &extracted = *result.extracted;
    // The pairing is by position, and zip stops at the shorter list, so origins and problem
    // operations must keep the same order and count.
    for (auto [origin, startTime] :
         llvm::zip(extracted.origins, result.startTimes)) {
      Attribute time = builder.getI64IntegerAttr(startTime);
      // An operation may own several merges, so their times are gathered first and set as one
      // array. Merges at 3 and 5 on the same operation give ssp.merge_t = [3, 5], while a
      // non-merge origin gets its single time as ssp.t.
      if (origin.mergedResult)
        merges[origin.op].push_back(time);
      else
        origin.op->setAttr(kStartTimeAttr, time);
    }
    for (auto &[op, times] : merges)
      op->setAttr(kMergeStartTimesAttr, builder.getArrayAttr(times));
  }

  // Read-only through this pointer, so the workers share it without a lock.
  std::shared_ptr<const sched::LoadedLoopTarget> loaded;
};
} // namespace
