//===- ssp-fuzz-text.cpp - Fuzzes the textual syntax ----------------------===//
//
// Parses the input as a module. Whatever parses and verifies must survive
// three round trips unchanged: through the custom form, the generic form and
// bytecode. Whatever parses but fails verification is printed and written
// as bytecode all the same, which must not crash.
//
// Then every instance that passes its model's input check is scheduled by
// each scheduler that applies to its model (the exact ones on small
// instances only), with two cycle times for the chaining models. A
// scheduler may fail with a reason; a schedule that fails verification, in
// the view or once written into the instance, is a finding.
//
// A few contents of ssp.operation have no custom form and change on the
// first trip through it (empty property arrays, linked resource types
// without references); for modules holding them the custom form must be
// stable from the second print on.
//
//===----------------------------------------------------------------------===//

#include "FuzzContext.h"
#include "LargeStackRunner.h"
#include "RoundTripSteps.h"

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace mlir;
using namespace orvane::ssp;

static bool isEmptyArray(Attribute attr) {
  auto array = dyn_cast_or_null<ArrayAttr>(attr);
  return array && array.empty();
}

/// Whether the custom form of some ssp.operation drops part of the op.
static bool hasLossyCustomForm(ModuleOp module) {
  WalkResult result = module.walk([](OperationOp op) {
    if (std::optional<ArrayAttr> properties = op.getSspProperties()) {
      if (properties->empty())
        return WalkResult::interrupt();
      for (Attribute property : *properties)
        if (auto resources =
                dyn_cast_or_null<LinkedResourceTypesAttr>(property))
          if (isEmptyArray(resources.getValue()))
            return WalkResult::interrupt();
    }
    if (std::optional<ArrayAttr> dependences = op.getDependences())
      for (Attribute element : *dependences)
        if (auto dependence = dyn_cast_or_null<DependenceAttr>(element))
          if (isEmptyArray(dependence.getProperties()))
            return WalkResult::interrupt();
    return WalkResult::advance();
  });
  return result.wasInterrupted();
}

/// Largest instance the exact schedulers get: each input should take
/// milliseconds.
static constexpr size_t kMaxExactSize = 12;

/// The cycle times to try on a chaining instance: a short one, which some
/// delays may not fit, and one every single delay fits.
static llvm::SmallVector<std::optional<double>, 2>
getCycleTimes(const sched::Problem &problem) {
  if (!problem.kind || !sched::isChaining(*problem.kind))
    return {std::nullopt};
  double longest = 0;
  for (const sched::OperatorType &type : problem.operatorTypes)
    for (std::optional<double> delay : {type.incomingDelay, type.outgoingDelay})
      if (delay && std::isfinite(*delay))
        longest = std::max(longest, *delay);
  return {1.0, std::max(1.0, 2 * longest)};
}

static void checkSchedules(ssp_fuzz::FuzzContext &fuzz, ModuleOp module,
                           const std::string &input) {
  SmallVector<InstanceOp> instances;
  module.walk([&](InstanceOp instance) { instances.push_back(instance); });
  for (InstanceOp instance : instances) {
    std::unique_ptr<sched::Problem> view = sched::buildProblem(instance);
    if (!view->kind)
      continue;
    for (std::optional<double> cycleTime : getCycleTimes(*view)) {
      sched::CheckOptions check;
      check.cycleTime = cycleTime;
      if (sched::checkInput(*view, check))
        continue;
      for (StringRef name : sched::getApplicableSchedulers(*view->kind)) {
        bool exact = sched::lookupScheduler(name)->exact;
        if (exact && view->size() > kMaxExactSize)
          continue;
        std::unique_ptr<sched::Problem> problem = sched::buildProblem(instance);
        sched::SchedulerOptions options;
        options.scheduler = name.str();
        options.cycleTime = cycleTime;
        options.timeLimit = 1.0;
        std::string what = "scheduler '" + name.str() + "'";
        llvm::Expected<sched::ScheduleOutcome> outcome =
            sched::schedule(*problem, options);
        if (!outcome) {
          std::string reason = llvm::toString(outcome.takeError());
          // A scheduler that catches itself breaking a constraint.
          if (StringRef(reason).contains("internal error"))
            fuzz.fail(what + " failed: " + reason, input);
          continue;
        }
        if (std::optional<sched::Violation> violation =
                sched::verifySolution(*problem, check))
          fuzz.fail("the schedule of " + what +
                        " fails verification: " + violation->message,
                    input);
        sched::writeSolution(instance, *problem);
        if (failed(verify(instance)))
          fuzz.fail("the instance does not verify with the schedule of " + what,
                    input, ssp_fuzz::print(instance));
        std::unique_ptr<sched::Problem> written = sched::buildProblem(instance);
        if (std::optional<sched::Violation> violation =
                sched::verifySolution(*written, check))
          fuzz.fail("the written schedule of " + what +
                        " fails verification: " + violation->message,
                    input, ssp_fuzz::print(instance));
      }
    }
  }
}

static void testOneInput(const uint8_t *data, size_t size) {
  static ssp_fuzz::FuzzContext fuzz;
  MLIRContext &context = fuzz.next();
  // MLIR's lexer reads source buffers up to their terminating null; the
  // fuzzer's data has none.
  std::string input(reinterpret_cast<const char *>(data), size);
  // Bytecode goes to the other target; the parser would dispatch to it.
  if (isBytecode(llvm::MemoryBufferRef(input, "input")))
    return;

  OwningOpRef<ModuleOp> module = ssp_fuzz::parseText(input, context);
  std::optional<std::string> printed = ssp_fuzz::printIfVerified(module.get());
  if (!printed)
    return;
  const std::string &custom = *printed;

  // Custom form.
  OwningOpRef<ModuleOp> reparsed = ssp_fuzz::parseText(custom, context);
  if (!reparsed)
    fuzz.fail("the custom form does not parse", custom);
  if (failed(verify(*reparsed)))
    fuzz.fail("the custom form does not verify", custom);
  std::string again = ssp_fuzz::print(*reparsed);
  if (again != custom) {
    if (!hasLossyCustomForm(*module))
      fuzz.fail("the custom form changes when read back", custom, again);
    OwningOpRef<ModuleOp> third = ssp_fuzz::parseText(again, context);
    if (!third || failed(verify(*third)))
      fuzz.fail("the second custom form does not read back", again);
    std::string stable = ssp_fuzz::print(*third);
    if (stable != again)
      fuzz.fail("the custom form changes on its second trip", again, stable);
  }

  // Generic form.
  std::string generic = ssp_fuzz::print(*module, /*generic=*/true);
  OwningOpRef<ModuleOp> fromGeneric = ssp_fuzz::parseText(generic, context);
  if (!fromGeneric)
    fuzz.fail("the generic form does not parse", generic);
  if (failed(verify(*fromGeneric)))
    fuzz.fail("the generic form does not verify", generic);
  again = ssp_fuzz::print(*fromGeneric);
  if (again != custom)
    fuzz.fail("the generic form reads back as another op", custom, again);

  ssp_fuzz::checkBytecodeRoundTrip(fuzz, *module, context, custom);

  checkSchedules(fuzz, *module, custom);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ssp_fuzz::LargeStackRunner::run([&] { testOneInput(data, size); });
  return 0;
}
