//===- ExtractLoops.cpp - The ssp-extract-loops pass ----------------------===//

#include "LoopPassTarget.h"
#include "SkippedLoopRemark.h"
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
// Builds one detached instance per modelled loop in parallel and touches the module only once
// everything has succeeded. The instances then either replace the module's body or are placed
// beside the code they came from, depending on the into option.
struct ExtractLoopsPass
    : orvane::ssp::impl::SSPExtractLoopsBase<ExtractLoopsPass> {
  using Base::Base;

  LogicalResult initialize(MLIRContext *context) override {
    // Checked before any module is processed, which is why there is no better location to report
    // at. runOnOperation can therefore treat anything other than "beside" as "module".
    if (into != "module" && into != "beside")
      return emitError(UnknownLoc::get(context))
             << "ssp-extract-loops: 'into' must be 'module' or 'beside', not '"
             << into << "'";
    loaded = sched::loadLoopTarget(context, target, memory, memoryPorts);
    return success(loaded != nullptr);
  }

  void runOnOperation() override {
    ModuleOp module = getOperation();
    SmallVector<Operation *> loops;
    import::collectInnermostLoops(module, loops);
    std::vector<std::string> names = import::nameLoops(loops);

    // Loops are read and instances built, unattached, in parallel; then
    // remarks are given and instances placed in program order.
    struct Extraction {
      Operation *loop;
      std::optional<import::ExtractedLoop> extracted;
      // Null until built. Once the error check below has passed, null means exactly that the loop
      // was not modelled.
      InstanceOp instance;
      import::UnmodelledOp unmodelled;
      std::string error;
    };
    std::vector<Extraction> extractions;
    extractions.reserve(loops.size());
    for (Operation *loop : loops)
      extractions.push_back({loop, std::nullopt, nullptr, {}, {}});
    // Each iteration writes only to its own element, and extractions no longer grows, so no
    // locking is needed. Errors are kept as text and emitted later in loop order.
    parallelFor(&getContext(), 0, extractions.size(), [&](size_t i) {
      Extraction &extraction = extractions[i];
      extraction.extracted = import::analyzeLoop(
          extraction.loop, names[i], loaded->target, extraction.unmodelled);
      if (!extraction.extracted)
        return;
      OpBuilder builder(extraction.loop->getContext());
      llvm::Expected<InstanceOp> instance = import::materializeLoop(
          builder, extraction.extracted->model, loaded->target);
      if (instance)
        extraction.instance = *instance;
      else
        extraction.error = llvm::toString(instance.takeError());
    });

    // Bad options change nothing: the instances are not placed yet.
    std::vector<const import::LoopModel *> models;
    // Hides mlir::failed in this scope, hence the qualified call below. All build errors are
    // emitted before giving up.
    bool failed = false;
    for (Extraction &extraction : extractions) {
      if (extraction.extracted)
        models.push_back(&extraction.extracted->model);
      if (!extraction.error.empty()) {
        extraction.loop->emitError(extraction.error);
        failed = true;
      }
    }
    if (failed || mlir::failed(sched::checkMemoryPortNames(
                      module, loaded->target, models))) {
      // The instances have no parent block that would free them, so they must be erased by hand on
      // this path.
      for (Extraction &extraction : extractions)
        if (extraction.instance)
          extraction.instance->erase();
      return signalPassFailure();
    }

    Block *body = module.getBody();
    if (into == "beside") {
      // Built before any instance is placed, so it starts with the program's symbols alone; each
      // insert below adds an instance name, which later instances must then avoid too.
      SymbolTable symbols(module);
      // After the top-level op holding the loop, in the loops' order.
      Operation *lastHolder = nullptr, *insertAfter = nullptr;
      for (Extraction &extraction : extractions) {
        if (!extraction.instance) {
          sched::reportSkippedLoop(extraction.loop, extraction.unmodelled);
          continue;
        }
        Operation *holder = extraction.loop;
        while (holder->getParentOp() != module)
          holder = holder->getParentOp();
        // Further loops of the same holder go after the previous instance, which keeps loop order.
        // Two loops in f and one in g give f, I1, I2, g, I3.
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
    // Remarks must come before the clear below, which destroys the loops they are reported on.
    for (Extraction &extraction : extractions)
      if (!extraction.instance)
        sched::reportSkippedLoop(extraction.loop, extraction.unmodelled);
    body->clear();
    for (Extraction &extraction : extractions)
      if (extraction.instance)
        body->push_back(extraction.instance);
  }

  std::shared_ptr<const sched::LoadedLoopTarget> loaded;
};
} // namespace
