//===- PrintBounds.cpp - The ssp-print-bounds pass ------------------------===//
//
// One report per instance, in IR order: model, size, the lower bounds of its
// model and, when it holds a solution, the solution's latency and II with
// what an exact scheduler recorded about them. Written to a file or stdout,
// never into the IR.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Passes.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/Support/FileUtilities.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/ToolOutputFile.h"

namespace orvane::ssp {
#define GEN_PASS_DEF_SSPPRINTBOUNDS
#include "ssp/Scheduling/Passes.h.inc"
} // namespace orvane::ssp

using namespace mlir;
using namespace orvane::ssp;

namespace {
/// What is printed about one instance.
struct Report {
  std::string name;
  unsigned position = 0;
  std::string problemName;
  size_t numOperations = 0;
  size_t numDependences = 0;
  /// Set when the input check fails; nothing else below is then filled.
  std::optional<std::string> inputError;
  bool cyclic = false;
  sched::Bounds bounds;
  size_t numScheduled = 0;
  std::optional<unsigned> latency;
  std::optional<unsigned> ii;
  /// Recorded by ssp-schedule for exact schedulers: about II for the cyclic
  /// models, about latency for the others.
  std::optional<bool> optimal;
  std::optional<int64_t> bound;
  bool timeLimitReached = false;
};

Report makeReport(InstanceOp instance, unsigned position) {
  std::unique_ptr<sched::Problem> problem = sched::buildProblem(instance);
  Report report;
  report.name = problem->instanceName;
  report.position = position;
  report.problemName = problem->problemName;
  report.numOperations = problem->operations.size();
  report.numDependences = problem->dependences.size();
  if (std::optional<sched::Violation> violation = sched::checkInput(*problem)) {
    report.inputError = violation->message;
    return report;
  }
  report.cyclic = sched::isCyclic(*problem->kind);
  report.bounds = sched::computeBounds(*problem);
  for (const sched::Operation &operation : problem->operations)
    report.numScheduled += operation.startTime.has_value();
  report.latency = sched::getScheduleLatency(*problem);
  if (report.cyclic)
    report.ii = problem->initiationInterval;
  if (auto optimal = instance->getAttrOfType<BoolAttr>("ssp.optimal"))
    report.optimal = optimal.getValue();
  if (auto bound = instance->getAttrOfType<IntegerAttr>("ssp.bound"))
    report.bound = bound.getInt();
  report.timeLimitReached = instance->hasAttr("ssp.time_limit_reached");
  return report;
}

bool hasSolution(const Report &report) {
  return report.numScheduled != 0 || report.ii;
}

/// " (optimal)", " (feasible, bound 39, time limit reached)" or nothing.
std::string describeOutcome(const Report &report) {
  if (!report.optimal && !report.bound && !report.timeLimitReached)
    return "";
  std::string text = report.optimal.value_or(false) ? "optimal" : "feasible";
  if (report.bound && !report.optimal.value_or(false))
    text += ", bound " + std::to_string(*report.bound);
  if (report.timeLimitReached)
    text += ", time limit reached";
  return " (" + text + ")";
}

void printText(llvm::raw_ostream &os, const Report &report) {
  if (report.name.empty())
    os << "instance #" << report.position;
  else
    os << "@" << report.name;
  os << " (" << report.problemName << "): " << report.numOperations
     << (report.numOperations == 1 ? " operation, " : " operations, ")
     << report.numDependences
     << (report.numDependences == 1 ? " dependence" : " dependences");
  if (report.inputError) {
    os << "; input check failed: " << *report.inputError << "\n";
    return;
  }

  SmallVector<std::string, 4> bounds;
  const sched::Bounds &b = report.bounds;
  if (b.criticalPath)
    bounds.push_back("critical path " + std::to_string(*b.criticalPath));
  if (b.resMII)
    bounds.push_back("ResMII " + std::to_string(*b.resMII));
  if (b.recMII)
    bounds.push_back("RecMII " + std::to_string(*b.recMII));
  if (b.mii)
    bounds.push_back("MII " + std::to_string(*b.mii));
  os << "; bounds: ";
  if (bounds.empty())
    os << "none";
  llvm::interleaveComma(bounds, os);

  if (!hasSolution(report)) {
    os << "; no solution\n";
    return;
  }
  os << "; solution: ";
  std::string outcome = describeOutcome(report);
  if (report.cyclic) {
    if (report.ii)
      os << "II " << *report.ii << outcome;
    else
      os << "no II";
    os << ", ";
  }
  if (report.latency)
    os << "latency " << *report.latency << (report.cyclic ? "" : outcome);
  else if (report.numScheduled == report.numOperations)
    os << "latency beyond 32 bits";
  else
    os << "partial (" << report.numScheduled << " of " << report.numOperations
       << " operations have a start time)";
  os << "\n";
}

void printJSON(llvm::json::OStream &json, const Report &report) {
  auto optional = [&](llvm::StringRef key, std::optional<unsigned> value) {
    if (value)
      json.attribute(key, int64_t(*value));
  };
  json.object([&] {
    if (report.name.empty())
      json.attribute("name", nullptr);
    else
      json.attribute("name", report.name);
    json.attribute("problem", report.problemName);
    json.attribute("operations", int64_t(report.numOperations));
    json.attribute("dependences", int64_t(report.numDependences));
    if (report.inputError) {
      json.attribute("error", *report.inputError);
      return;
    }
    json.attributeObject("bounds", [&] {
      optional("criticalPath", report.bounds.criticalPath);
      optional("ResMII", report.bounds.resMII);
      optional("RecMII", report.bounds.recMII);
      optional("MII", report.bounds.mii);
    });
    if (!hasSolution(report)) {
      json.attribute("solution", nullptr);
      return;
    }
    json.attributeObject("solution", [&] {
      json.attribute("scheduled", int64_t(report.numScheduled));
      optional("latency", report.latency);
      if (report.cyclic)
        optional("II", report.ii);
      if (report.optimal)
        json.attribute("optimal", *report.optimal);
      if (report.bound)
        json.attribute("bound", *report.bound);
      if (report.timeLimitReached)
        json.attribute("timeLimitReached", true);
    });
  });
}

struct PrintBoundsPass
    : orvane::ssp::impl::SSPPrintBoundsBase<PrintBoundsPass> {
  using Base::Base;

  void runOnOperation() override {
    markAllAnalysesPreserved();
    if (format != "text" && format != "json") {
      getOperation()->emitError("ssp-print-bounds: unknown format '")
          << format << "'; use text or json";
      return signalPassFailure();
    }

    std::vector<Report> reports;
    getOperation()->walk([&](InstanceOp instance) {
      reports.push_back(makeReport(instance, reports.size()));
    });

    std::string errorMessage;
    std::unique_ptr<llvm::ToolOutputFile> file =
        openOutputFile(output, &errorMessage);
    if (!file) {
      getOperation()->emitError("ssp-print-bounds: ") << errorMessage;
      return signalPassFailure();
    }
    llvm::raw_ostream &os = file->os();
    if (format == "json") {
      llvm::json::OStream json(os, /*IndentSize=*/2);
      json.object([&] {
        json.attributeArray("instances", [&] {
          for (const Report &report : reports)
            printJSON(json, report);
        });
      });
      os << "\n";
    } else {
      for (const Report &report : reports)
        printText(os, report);
    }
    os.flush();
    file->keep();
  }
};
} // namespace
