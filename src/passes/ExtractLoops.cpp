//===- ExtractLoops.cpp - The ssp-extract-loops pass ----------------------===//

#include "LoopPassSupport.h"
#include "ssp/Import/LoopExtraction.h"
#include "ssp/Scheduling/Passes.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Threading.h"

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPEXTRACTLOOPS
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace mlir;
using namespace orvane::ssp;

namespace {
// Turns innermost loops into InstanceOps, which either replace the module's contents or are put
// beside the code they came from. Instances are built detached in parallel, and only the serial
// part that follows changes the module, so the result does not depend on thread timing. Loops that
// cannot be modelled are reported and yield no instance.
struct ExtractLoopsPass
    : orvane::ssp::impl::SSPExtractLoopsBase<ExtractLoopsPass> {
  using Base::Base;

  // Rejecting other values here lets runOnOperation test for "beside" alone and take everything
  // else as "module".
  LogicalResult initialize(MLIRContext *context) override {
    if (into != "module" && into != "beside")
      return emitError(UnknownLoc::get(context))
             << "ssp-extract-loops: 'into' must be 'module' or 'beside', not '"
             << into << "'";
    loaded = sched::loadLoopTarget(context, target);
    return success(loaded != nullptr);
  }

  void runOnOperation() override {
    ModuleOp module = getOperation();
    SmallVector<Operation *> loops;
    sched::collectInnermostLoops(module, loops);
    std::vector<std::string> names = sched::nameLoops(loops);

    // Loops are read and instances built, unattached, in parallel; then
    // remarks are given and instances placed in program order.
    struct Extraction {
      Operation *loop;
      // Null when the loop could not be modelled. Otherwise it belongs to no block until it is
      // placed below.
      InstanceOp instance;
      sched::UnmodelledOp unmodelled;
    };
    std::vector<Extraction> extractions;
    extractions.reserve(loops.size());
    for (Operation *loop : loops)
      extractions.push_back({loop, nullptr, {}});
    parallelFor(&getContext(), 0, extractions.size(), [&](size_t i) {
      Extraction &extraction = extractions[i];
      std::optional<sched::LoopGraph> graph = sched::analyzeLoop(
          extraction.loop, loaded->target, extraction.unmodelled);
      if (!graph)
        return;
      // A builder of its own for each task, without an insertion point, so the new instance is not
      // put into the module while other threads read it.
      OpBuilder builder(extraction.loop->getContext());
      extraction.instance = sched::buildInstance(
          builder, extraction.loop->getLoc(), names[i], *graph, loaded->target);
    });

    Block *body = module.getBody();
    if (into == "beside") {
      // Built before any instance is placed, so it starts out with just the program's own symbols.
      SymbolTable symbols(module);
      // After the top-level op holding the loop, in the loops' order.
      Operation *lastHolder = nullptr, *insertAfter = nullptr;
      for (Extraction &extraction : extractions) {
        if (!extraction.instance) {
          sched::reportSkippedLoop(extraction.loop, extraction.unmodelled);
          continue;
        }
        // Climbs to the op directly in the module's body; a loop that is already there is its own
        // holder.
        Operation *holder = extraction.loop;
        while (holder->getParentOp() != module)
          holder = holder->getParentOp();
        // Start after the holder only when it changes; otherwise continue after the last instance.
        // Loops a and b in function f and c in g give f, a, b, g, c.
        if (holder != lastHolder)
          insertAfter = holder;
        lastHolder = holder;
        body->getOperations().insert(std::next(Block::iterator(insertAfter)),
                                     extraction.instance);
        insertAfter = extraction.instance;
        // Unique against the program's own symbols.
        symbols.insert(extraction.instance,
                       Block::iterator(extraction.instance));
      }
      return;
    }
    // Has to come before the clear, which destroys the loops these reports refer to.
    for (Extraction &extraction : extractions)
      if (!extraction.instance)
        sched::reportSkippedLoop(extraction.loop, extraction.unmodelled);
    // Erases the whole program, after which each `loop` pointer dangles. The instances survive
    // because they are not attached yet.
    body->clear();
    for (Extraction &extraction : extractions)
      if (extraction.instance)
        body->push_back(extraction.instance);
  }

  // Loaded by `initialize` and then shared read-only by the parallel tasks.
  std::shared_ptr<const sched::LoadedLoopTarget> loaded;
};
} // namespace
