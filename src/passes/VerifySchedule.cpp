//===- VerifySchedule.cpp - The ssp-verify-schedule pass ------------------===//
//
// Runs on the op that holds the instances rather than on each instance: the
// pass manager stops handing out instances once one fails, and every
// instance must get its own first violation. The instances are verified in
// parallel (reading only), then the violations are reported in IR order.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Passes.h"

#include "mlir/IR/Threading.h"
#include "llvm/ADT/StringExtras.h"

#include <cstdlib>

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPVERIFYSCHEDULE
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace mlir;
using namespace orvane::ssp;

namespace {
struct Finding {
  InstanceOp instance;
  mlir::Operation *at = nullptr;
  std::string message;
};

struct VerifySchedulePass
    : orvane::ssp::impl::SSPVerifyScheduleBase<VerifySchedulePass> {
  using Base::Base;

  /// A cycle time that is not a number gets a message naming it: llvm::cl
  /// writes its own complaint to stderr and leaves the pipeline an empty
  /// error. The number is read as llvm::cl reads it (strtod, all of it).
  LogicalResult initializeOptions(
      StringRef options,
      function_ref<LogicalResult(const Twine &)> errorHandler) override {
    for (StringRef token : llvm::split(options, ' ')) {
      auto [key, value] = token.split('=');
      if (key.trim() != "cycle-time")
        continue;
      std::string text = value.trim().trim("'\"").str();
      char *end = nullptr;
      std::strtod(text.c_str(), &end);
      if (text.empty() || *end != 0)
        return errorHandler("option 'cycle-time=" + value +
                            "': expected a number");
    }
    return Base::initializeOptions(options, errorHandler);
  }

  void runOnOperation() override {
    markAllAnalysesPreserved();
    std::vector<Finding> findings;
    getOperation()->walk<WalkOrder::PreOrder>([&](InstanceOp instance) {
      findings.push_back({instance, nullptr, {}});
      return WalkResult::skip();
    });

    sched::CheckOptions options;
    // 0 is the option's default, "not given"; a negative one is reported.
    if (cycleTime != 0)
      options.cycleTime = cycleTime;
    parallelForEach(&getContext(), findings, [&](Finding &finding) {
      std::unique_ptr<sched::Problem> problem =
          sched::buildProblem(finding.instance);
      if (std::optional<sched::Violation> violation =
              sched::verifySolution(*problem, options)) {
        finding.at = violation->getOp(*problem);
        finding.message = std::move(violation->message);
      }
    });

    bool anyFailed = false;
    for (Finding &finding : findings) {
      if (!finding.at)
        continue;
      finding.at->emitError(finding.message);
      anyFailed = true;
    }
    if (anyFailed)
      signalPassFailure();
  }
};
} // namespace
