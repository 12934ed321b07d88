//===- VerifySchedule.cpp - The ssp-verify-schedule pass ------------------===//
//
// Runs on the op that holds the instances rather than on each instance: the
// pass manager stops handing out instances once one fails, and every
// instance must get its own first violation. The instances are verified in
// parallel (reading only), then the violations are reported in IR order.
//
//===----------------------------------------------------------------------===//

#include "InstanceDiagnostics.h"
#include "SchedulerPassOptions.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/IR/Threading.h"
#include "llvm/ADT/StringExtras.h"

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
  VerifySchedulePass() = default;
  /// Declares the option afresh; the pass manager copies its value.
  VerifySchedulePass(const VerifySchedulePass &other) : Base(other) {}

  /// A bad cycle time is reported when the pipeline is built, by the
  /// parser `--ssp-schedule` uses.
  LogicalResult initializeOptions(
      StringRef options,
      function_ref<LogicalResult(const Twine &)> errorHandler) override {
    if (llvm::Error error = sched::checkPassOptionSyntax(options))
      return errorHandler(llvm::toString(std::move(error)));
    if (failed(Base::initializeOptions(options, errorHandler)))
      return failure();
    // Given empty is an error here; built from options, empty is none.
    if (cycleTime.hasValue())
      if (llvm::Expected<double> parsed =
              sched::parseCycleTime(cycleTime.getText());
          !parsed)
        return errorHandler(llvm::toString(parsed.takeError()));
    return success();
  }

  /// The cycle time given, if any.
  llvm::Expected<std::optional<double>> getCycleTime() const {
    if (cycleTime.getText().empty())
      return std::nullopt;
    llvm::Expected<double> parsed = sched::parseCycleTime(cycleTime.getText());
    if (!parsed)
      return parsed.takeError();
    return std::optional<double>(*parsed);
  }

  void runOnOperation() override {
    markAllAnalysesPreserved();
    std::vector<Finding> findings;
    getOperation()->walk<WalkOrder::PreOrder>([&](InstanceOp instance) {
      findings.push_back({instance, nullptr, {}});
      return WalkResult::skip();
    });

    sched::CheckOptions options;
    llvm::Expected<std::optional<double>> parsed = getCycleTime();
    if (!parsed) {
      getOperation()->emitError(llvm::toString(parsed.takeError()));
      return signalPassFailure();
    }
    options.cycleTime = *parsed;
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
      finding.at->emitError(finding.message)
          << sched::describeEnclosingInstance(finding.instance, finding.at);
      anyFailed = true;
    }
    if (anyFailed)
      signalPassFailure();
  }

private:
  sched::RegistryPassOption cycleTime{
      *this, sched::getSchedulerOptionInfo(sched::SchedulerOption::CycleTime)};
};
} // namespace
