//===- ExtractLoops.cpp - The ssp-extract-loops pass ----------------------===//

#include "ssp/Scheduling/LoopExtraction.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/TargetLibrary.h"

#include "mlir/IR/BuiltinOps.h"
#include <chrono>
#include <cstdio>
static double nowT(){return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();}

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPEXTRACTLOOPS
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace mlir;
using namespace orvane::ssp;

namespace {
struct ExtractLoopsPass
    : orvane::ssp::impl::SSPExtractLoopsBase<ExtractLoopsPass> {
  using Base::Base;

  LogicalResult initialize(MLIRContext *context) override {
    if (into != "module" && into != "beside")
      return emitError(UnknownLoc::get(context))
             << "ssp-extract-loops: 'into' must be 'module' or 'beside', not '"
             << into << "'";
    OwningOpRef<ModuleOp> loaded = sched::loadTargetLibrary(context, target);
    if (!loaded)
      return failure();
    targetModule = std::make_shared<OwningOpRef<ModuleOp>>(std::move(loaded));
    loopTarget = std::make_shared<sched::LoopTarget>(**targetModule);
    return success();
  }

  void runOnOperation() override {
    ModuleOp module = getOperation();
    double t0=nowT(), ta=0, tb=0;
    SmallVector<Operation *> loops;
    sched::collectInnermostLoops(module, loops);
    std::vector<std::string> names = sched::nameLoops(loops);
    double t1=nowT();

    // Instances are built in a scratch module first, so that the loops are
    // still there while they are read.
    OwningOpRef<ModuleOp> scratch = ModuleOp::create(module.getLoc());
    OpBuilder builder(module.getContext());
    builder.setInsertionPointToEnd(scratch->getBody());
    // The top-level op holding each instance's loop, for into=beside.
    SmallVector<std::pair<Operation *, Operation *>> placement;
    for (auto [loop, name] : llvm::zip_equal(loops, names)) {
      sched::UnmodelledOp unmodelled;
      double x0=nowT();
      std::optional<sched::LoopGraph> graph =
          sched::analyzeLoop(loop, *loopTarget, unmodelled);
      double x1=nowT(); ta+=x1-x0;
      if (!graph) {
        reportSkipped(loop, unmodelled);
        continue;
      }
      InstanceOp instance = sched::buildInstance(builder, loop->getLoc(),
                                                 name, *graph, *loopTarget);
      tb+=nowT()-x1;
      Operation *holder = loop;
      while (holder->getParentOp() != module)
        holder = holder->getParentOp();
      placement.push_back({instance, holder});
    }

    if (into == "beside") {
      SymbolTable symbols(module);
      // Insert after the holder, keeping the loops' order among instances
      // of one holder.
      Operation *lastHolder = nullptr, *insertAfter = nullptr;
      for (auto [instance, holder] : placement) {
        if (holder != lastHolder)
          insertAfter = holder;
        lastHolder = holder;
        instance->moveAfter(insertAfter);
        insertAfter = instance;
        // Unique against the program's own symbols.
        symbols.insert(instance, Block::iterator(instance));
      }
      return;
    }
    double t2=nowT();
    module.getBody()->clear();
    for (auto [instance, holder] : placement)
      instance->moveBefore(module.getBody(), module.getBody()->end());
    fprintf(stderr,"collect %.4f analyze %.4f build %.4f clear %.4f\n",t1-t0,ta,tb,nowT()-t2);
  }

  static void reportSkipped(Operation *loop,
                            const sched::UnmodelledOp &unmodelled) {
    InFlightDiagnostic remark = loop->emitRemark()
                                << "loop skipped: '"
                                << unmodelled.op->getName() << "' "
                                << unmodelled.reason;
    if (unmodelled.op != loop)
      remark.attachNote(unmodelled.op->getLoc()) << "the op is here";
  }

  // Shared by the clones of the pass; only read.
  std::shared_ptr<OwningOpRef<ModuleOp>> targetModule;
  std::shared_ptr<sched::LoopTarget> loopTarget;
};
} // namespace
