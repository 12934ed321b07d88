//===- PrintBounds.cpp - The ssp-print-bounds pass ------------------------===//
//
// One report per instance, in IR order: model, size, the lower bounds of its
// model and, when it holds a solution, the solution's latency and II with
// what an exact scheduler recorded about them; then why (Explain.h): what
// binds the II, one critical path, and the dependences that were assumed;
// for an imported loop, its source loop, trip count and cycles. After the
// instances, the loop nests of each function with their estimated cycles
// (LoopNest.h). Written to a file or stdout, never into the IR.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/InstanceAnalysis.h"
#include "ssp/Scheduling/LoopNest.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/OutcomeAttributes.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registers.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/Support/FileUtilities.h"
#include "llvm/ADT/DenseSet.h"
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
  // Counts every instance reached before this one, named or not, so the third instance prints as
  // "instance #2" if it has no name.
  unsigned position = 0;
  // The names, counts and size text are copied out of the problem because a failed input check
  // frees it, and such a report is still printed.
  std::string problemName;
  size_t numOperations = 0;
  size_t numDependences = 0;
  /// "3 operations, 1 dependence".
  std::string size;
  /// Set when the input check fails; nothing else below is then filled.
  std::optional<std::string> inputError;
  bool cyclic = false;
  size_t numScheduled = 0;
  // Filled only for cyclic models, and it can stay empty there even when a solution is present;
  // the text then says "no II".
  std::optional<unsigned> ii;
  bool solved = false;
  /// The view and its analyses (set when the input check passes): bounds,
  /// latency, registers, why, and what ssp-schedule recorded for exact
  /// schedulers (about II for the cyclic models, latency for the others).
  std::unique_ptr<sched::Problem> problem;
  // Built from `*problem` and declared after it, so it is destroyed first. Null exactly when
  // `problem` is null, that is, after a failed input check.
  std::unique_ptr<sched::InstanceAnalysis> analysis;
};

/// The source loop of an imported instance that passed the input check.
const sched::SourceLoop *getSourceLoop(const Report &report) {
  if (!report.analysis || !report.analysis->getSourceLoop())
    return nullptr;
  // Points into data reached through the analysis, so it must not outlive the report.
  return &*report.analysis->getSourceLoop();
}

// Builds the problem view once and derives everything else from it. The fields set before the
// input check are the ones a failing instance still reports; those set after it need a valid
// problem.
Report makeReport(InstanceOp instance, unsigned position) {
  std::unique_ptr<sched::Problem> problem = sched::buildProblem(instance);
  Report report;
  report.name = problem->instanceName;
  report.position = position;
  report.problemName = problem->problemName;
  report.numOperations = problem->operations.size();
  report.numDependences = problem->dependences.size();
  report.size = sched::describeSize(*problem);
  // Has to come before the queries below, which run only on input that passed. On failure the
  // local `problem` dies with this return, leaving `problem` and `analysis` null in the report;
  // the printers use that as their test.
  if (std::optional<sched::Violation> violation = sched::checkInput(*problem)) {
    report.inputError = violation->message;
    return report;
  }
  report.cyclic = sched::isCyclic(*problem->kind);
  report.numScheduled = sched::getNumScheduled(*problem);
  report.solved = sched::hasSolution(*problem);
  if (report.cyclic)
    report.ii = problem->initiationInterval;
  // The analysis is constructed while `problem` still owns the view. The move below hands over
  // only the pointer, so the view keeps its address, also when the report itself is later moved
  // into the vector.
  report.analysis = std::make_unique<sched::InstanceAnalysis>(
      *problem, sched::readOutcome(instance),
      sched::readAssumedDependences(*problem), sched::readSourceLoop(*problem));
  report.problem = std::move(problem);
  return report;
}

/// The loops of the instances, for the nest report.
std::vector<sched::FunctionLoopNests>
buildLoopNests(const std::vector<Report> &reports) {
  // Gathers across all instances first, since a nest can span several of them. Reports with a
  // failed input check have no analysis and add nothing, nor do instances without a pipelined
  // loop.
  std::vector<sched::PipelinedLoop> loops;
  for (const Report &report : reports)
    if (report.analysis)
      if (std::optional<sched::PipelinedLoop> loop =
              report.analysis->getPipelinedLoop())
        loops.push_back(std::move(*loop));
  return sched::buildLoopNests(loops);
}

void printLoop(llvm::raw_ostream &os, const Report &report) {
  const sched::SourceLoop *loop = getSourceLoop(report);
  if (!loop)
    return;
  os << "  loop: " << sched::describeSourceLoop(*loop) << "; trip "
     << loop->trip.describe();
  // The trip count is printed in any case, but unknown cycles are left out of the text. The JSON
  // form writes null for them instead.
  sched::LoopCount cycles = report.analysis->getLoopCycles();
  if (cycles.isKnown())
    os << ", cycles " << cycles.describe();
  os << "\n";
}

void printNest(llvm::raw_ostream &os, const sched::LoopNest &nest,
               unsigned indent) {
  // Writes one line per loop and then recurses, two columns deeper per level: a top-level loop
  // starts at column 2, its inner loops at 4. A line number of 0 means that none is known and is
  // not printed.
  os.indent(indent) << nest.name;
  if (nest.line)
    os << ", line " << nest.line;
  os << ": ";
  if (!nest.instance.empty())
    os << "@" << sched::formatName(nest.instance) << ", ";
  os << "trip " << nest.trip.describe();
  if (nest.ii)
    os << ", II " << *nest.ii;
  if (nest.latency)
    os << ", latency " << *nest.latency;
  os << ", cycles " << nest.cycles.describe() << "\n";
  for (const sched::LoopNest &inner : nest.inner)
    printNest(os, inner, indent + 2);
}

/// A count as JSON: a number, an expression, or null when unknown.
void printCount(llvm::json::OStream &json, llvm::StringRef key,
                const sched::LoopCount &count) {
  // A known value wins over an expression. The key is written in all three cases, so a reader can
  // tell an unknown count (null) from a report that has no such figure.
  if (count.value)
    json.attribute(key, int64_t(*count.value));
  else if (!count.expression.empty())
    json.attribute(key, count.expression);
  else
    json.attribute(key, nullptr);
}

// Mirrors printNest. Line, instance, II and latency are dropped when absent, while "trip",
// "cycles" and "loops" are always there; a loop with nothing inside it gets an empty "loops"
// array.
void printNestJSON(llvm::json::OStream &json, const sched::LoopNest &nest) {
  json.object([&] {
    json.attribute("name", nest.name);
    if (nest.line)
      json.attribute("line", int64_t(nest.line));
    printCount(json, "trip", nest.trip);
    if (!nest.instance.empty())
      json.attribute("instance", sched::formatName(nest.instance));
    if (nest.ii)
      json.attribute("II", int64_t(*nest.ii));
    if (nest.latency)
      json.attribute("latency", int64_t(*nest.latency));
    printCount(json, "cycles", nest.cycles);
    json.attributeArray("loops", [&] {
      for (const sched::LoopNest &inner : nest.inner)
        printNestJSON(json, inner);
    });
  });
}

/// " (optimal)", " (feasible, bound 39, time limit reached)" or nothing, of
/// the objective. The time limit is told here unless the objective is
/// proven and the figures' own proofs say what it stopped.
/// `value` is the objective's: a bound that reaches it proves it optimal.
std::string describeOutcome(const sched::RecordedOutcome &outcome,
                            std::optional<unsigned> value) {
  // With nothing recorded the result is empty, so the caller prints the bare figure and claims
  // neither "optimal" nor "feasible".
  if (!outcome.optimal && !outcome.bound && !outcome.timeLimitReached)
    return "";
  // For example, a recorded bound of 39 gives " (optimal)" for a value of 39, and " (feasible,
  // bound 39)" for a value of 41 not otherwise proven. The bound is left out once optimality is
  // settled, as it would add nothing.
  bool optimal = outcome.isProvenOptimal(value);
  std::string text = optimal ? "optimal" : "feasible";
  if (outcome.bound && !optimal)
    text += ", bound " + std::to_string(*outcome.bound);
  // If the objective is proven and the time limit was hit, the text is " (optimal)" when a latency
  // or lifetime proof was recorded, and " (optimal, time limit reached)" when neither was. An
  // unproven objective always mentions the limit.
  bool toldByFigure = optimal && (outcome.latency || outcome.lifetimeSum);
  if (outcome.timeLimitReached && !toldByFigure)
    text += ", time limit reached";
  return " (" + text + ")";
}

void printText(llvm::raw_ostream &os, const Report &report) {
  if (report.name.empty())
    os << "instance #" << report.position;
  else
    os << "@" << sched::formatName(report.name);
  os << " (" << report.problemName << "): " << report.size;
  // Must return here: `analysis` is null after a failed input check and everything below
  // dereferences it.
  if (report.inputError) {
    os << "; input check failed: " << *report.inputError << "\n";
    return;
  }

  SmallVector<std::string, 4> bounds =
      sched::describeBounds(report.analysis->getBounds());
  os << "; bounds: ";
  if (bounds.empty())
    os << "none";
  llvm::interleaveComma(bounds, os);

  // Bounds need no solution, but everything from here on does. The caller still prints the "why"
  // line for an unsolved instance.
  if (!report.solved) {
    os << "; no solution\n";
    return;
  }
  os << "; solution: ";
  const sched::RecordedOutcome &recorded =
      report.analysis->getRecordedOutcome();
  // The objective is the II for cyclic models and the latency for the others, so the recorded
  // outcome is judged against that value.
  std::string outcome = describeOutcome(
      recorded, report.cyclic ? report.ii : report.analysis->getLatency());
  if (report.cyclic) {
    if (report.ii)
      os << "II " << *report.ii << outcome;
    else
      os << "no II";
    os << ", ";
  }
  // A proof recorded for the latency itself takes precedence. Without one, a cyclic model adds
  // nothing, because the outcome already stands next to the II; for the other models the latency
  // is the objective and carries the outcome.
  std::string latencyOutcome =
      recorded.latency ? " " + sched::describeFigureProof(*recorded.latency)
                       : (report.cyclic ? std::string() : outcome);
  // A missing latency has two causes, told apart by the counts: if every operation has a start
  // time, the figure did not fit; otherwise the schedule is incomplete, as in "partial (2 of 3
  // operations have a start time)".
  if (report.analysis->getLatency())
    os << "latency " << *report.analysis->getLatency() << latencyOutcome;
  else if (report.numScheduled == report.numOperations)
    os << "latency beyond 32 bits";
  else
    os << "partial (" << report.numScheduled << " of " << report.numOperations
       << " operations have a start time)";
  // Printed only when register pressure was computed. With 3 stages, 5 live values, a recorded
  // limit of 8 and a lifetime sum of 11 this adds ", stages 3, registers 5 of max-registers=8
  // (lifetime sum 11)".
  if (const std::optional<sched::RegisterPressure> &registers =
          report.analysis->getRegisters()) {
    os << ", stages " << registers->stages << ", registers "
       << registers->maxLive;
    if (recorded.maxRegisters)
      os << " of max-registers=" << *recorded.maxRegisters;
    os << " (lifetime sum " << registers->lifetimeSum;
    if (recorded.lifetimeSum)
      os << " " << sched::describeFigureProof(*recorded.lifetimeSum);
    os << ")";
  }
  os << "\n";
}

void printWhy(llvm::raw_ostream &os, const Report &report) {
  if (!report.problem)
    return;
  std::string ii =
      sched::describeII(*report.problem, report.analysis->getExplanation(),
                        report.analysis->getAssumed());
  std::string latency = sched::describeLatency(
      *report.problem, report.analysis->getExplanation());
  // Either half may be empty. With both empty the line is dropped altogether, and the "; " below
  // appears only between two non-empty halves.
  if (ii.empty() && latency.empty())
    return;
  os << "  why: " << ii << (ii.empty() || latency.empty() ? "" : "; ")
     << latency << "\n";
}

/// One link of the latency chain: its kind, the steps it covers and what
/// it is about.
void printLinkJSON(llvm::json::OStream &json, const sched::Problem &problem,
                   const sched::LatencyLink &link) {
  using Kind = sched::LatencyLink::Kind;
  json.object([&] {
    // The kind decides which index fields of the link are read, so each case touches only its own.
    // A new kind without a case here would print just "begin" and "end".
    switch (link.kind) {
    case Kind::Dependence: {
      // `link.dependence` indexes the problem's dependences. The latency written is that of the
      // source operation, not a property of the edge.
      const sched::Dependence &edge = problem.dependences[link.dependence];
      json.attribute("kind", "dependence");
      json.attribute("from", problem.describeOperation(edge.source));
      json.attribute("to", problem.describeOperation(edge.target));
      json.attribute("latency", int64_t(problem.getLatency(edge.source)));
      json.attribute("distance", int64_t(edge.distance));
      break;
    }
    case Kind::Resource:
      json.attribute("kind", "resource");
      json.attribute("operation", problem.describeOperation(link.operation));
      json.attribute(
          "resource",
          "@" + sched::formatName(problem.resources[link.resource].name));
      json.attribute("slot", int64_t(link.slot));
      json.attributeArray("holders", [&] {
        for (unsigned holder : link.holders)
          json.value(problem.describeOperation(holder));
      });
      break;
    case Kind::Registers:
      json.attribute("kind", "registers");
      json.attribute("operation", problem.describeOperation(link.operation));
      break;
    case Kind::Start:
      json.attribute("kind", "start");
      json.attribute("operation", problem.describeOperation(link.operation));
      break;
    case Kind::Chaining:
      json.attribute("kind", "chaining");
      json.attribute("operation", problem.describeOperation(link.operation));
      // The operation chained after is not stored in the link directly; it is the source of the
      // dependence the link refers to.
      json.attribute("after", problem.describeOperation(
                                  problem.dependences[link.dependence].source));
      break;
    case Kind::Runs:
      json.attribute("kind", "runs");
      json.attribute("operation", problem.describeOperation(link.operation));
      break;
    }
    json.attribute("begin", link.begin);
    json.attribute("end", link.end);
  });
}

/// The "why" object and the "assumedDependences" array.
void printWhyJSON(llvm::json::OStream &json, const Report &report) {
  if (!report.problem)
    return;
  const sched::Problem &problem = *report.problem;
  const sched::Explanation &why = report.analysis->getExplanation();
  // Writes a bare array value, so callers have to wrap it in attributeBegin and attributeEnd to
  // give it a key.
  auto names = [&](llvm::ArrayRef<unsigned> operations) {
    json.array([&] {
      for (unsigned operation : operations)
        json.value(problem.describeOperation(operation));
    });
  };
  // Shared by the II cycle and the full list. `dependence.dependence` is the index of the edge in
  // the problem. The early return leaves only the inner lambda, so the object is still closed
  // properly.
  auto assumed = [&](const sched::AssumedDependence &dependence, bool withLoc) {
    const sched::Dependence &edge = problem.dependences[dependence.dependence];
    json.object([&] {
      json.attribute("from", problem.describeOperation(edge.source));
      json.attribute("to", problem.describeOperation(edge.target));
      json.attribute("reason", dependence.reason);
      if (!withLoc)
        return;
      // The location is that of the edge's target. When there is none the key is kept with null,
      // so entries of the full list all have the same keys.
      std::string loc = sched::describeLocation(problem, edge.target);
      if (loc.empty())
        json.attribute("loc", nullptr);
      else
        json.attribute("loc", loc);
    });
  };

  json.attributeObject("why", [&] {
    using IIBound = sched::Explanation::IIBound;
    // At most one "II" object is written, and its "bound" tells the reader which other keys to
    // expect. With no bound to explain, "why" simply has no "II".
    switch (why.iiBound) {
    case IIBound::None:
      break;
    case IIBound::ResMII:
      json.attributeObject("II", [&] {
        json.attribute("bound", "ResMII");
        json.attribute(
            "resource",
            "@" + sched::formatName(problem.resources[why.resource].name));
        json.attribute("users", int64_t(why.users));
        json.attribute("limit", int64_t(why.limit));
      });
      break;
    // The cycle's total latency and distance are both given so that the bound can be checked by
    // hand: a latency of 7 over a distance of 2 needs an II of at least 4.
    case IIBound::RecMII:
      json.attributeObject("II", [&] {
        json.attribute("bound", "RecMII");
        json.attributeBegin("cycle");
        names(why.cycle);
        json.attributeEnd();
        json.attribute("latency", int64_t(why.cycleLatency));
        json.attribute("distance", int64_t(why.cycleDistance));
        json.attributeArray("assumed", [&] {
          // These are indices into the list of assumed dependences, not into the problem's
          // dependences; the helper makes the second step to the edge.
          for (unsigned index : why.assumedOnCycle)
            assumed(report.analysis->getAssumed()[index], /*withLoc=*/false);
        });
      });
      break;
    case IIBound::AboveMII:
      json.attributeObject("II", [&] {
        json.attribute("bound", "above MII");
        json.attribute("MII", int64_t(why.mii));
        json.attribute("proven", why.proven);
        if (why.maxRegisters)
          json.attribute("maxRegisters", int64_t(*why.maxRegisters));
        // The two register keys come as a pair: `registersNeededBelow` is read only when
        // `registersRuleOutFrom` is set.
        if (why.registersRuleOutFrom) {
          json.attribute("registersRuleOutFrom",
                         int64_t(*why.registersRuleOutFrom));
          json.attribute("registersNeededBelow",
                         int64_t(why.registersNeededBelow));
        }
      });
      break;
    case IIBound::Smallest:
      json.attributeObject("II", [&] {
        json.attribute("bound", "smallest");
        // kNone marks that no resource is full. The test has to precede the lookup below, which
        // would otherwise index the resources with the sentinel; the object then holds "bound"
        // alone.
        if (why.resource == sched::kNone)
          return;
        json.attribute("full", "@" + sched::formatName(
                                         problem.resources[why.resource].name));
        json.attribute("users", int64_t(why.users));
        json.attribute("limit", int64_t(why.limit));
      });
      break;
    }
    if (!why.path.empty())
      json.attributeObject("latency", [&] {
        json.attributeBegin("path");
        names(why.path);
        json.attributeEnd();
        json.attribute("length", int64_t(why.pathLength));
        json.attributeArray("links", [&] {
          for (const sched::LatencyLink &link : why.links)
            printLinkJSON(json, problem, link);
        });
      });
    // The file location of each named operation above, in order of mention.
    std::vector<std::pair<unsigned, std::string>> locs;
    // An operation can lie on both the cycle and the path, and a repeated key would make the
    // object ambiguous. With cycle a, b and path b, c the order is a, b, c.
    llvm::DenseSet<unsigned> seen;
    for (llvm::ArrayRef<unsigned> operations :
         {llvm::ArrayRef(why.cycle), llvm::ArrayRef(why.path)})
      for (unsigned operation : operations) {
        if (problem.operations[operation].name.empty() ||
            !seen.insert(operation).second)
          continue;
        std::string loc = sched::describeLocation(problem, operation);
        if (!loc.empty())
          locs.push_back({operation, std::move(loc)});
      }
    // The pairs are collected beforehand because output is streamed: once "loc" is opened it
    // cannot be taken back if no operation turns out to have a location.
    if (!locs.empty())
      json.attributeObject("loc", [&] {
        for (auto &[operation, loc] : locs)
          json.attribute(problem.describeOperation(operation), loc);
      });
  });
  // Written even when empty, for solved and unsolved instances alike, as long as the input check
  // passed.
  json.attributeArray("assumedDependences", [&] {
    for (const sched::AssumedDependence &dependence :
         report.analysis->getAssumed())
      assumed(dependence, /*withLoc=*/true);
  });
}

void printJSON(llvm::json::OStream &json, const Report &report) {
  // An absent value leaves the key out, unlike printCount, which writes null.
  auto optional = [&](llvm::StringRef key, std::optional<unsigned> value) {
    if (value)
      json.attribute(key, int64_t(*value));
  };
  json.object([&] {
    if (report.name.empty())
      json.attribute("name", nullptr);
    else
      json.attribute("name", sched::formatName(report.name));
    json.attribute("problem", report.problemName);
    json.attribute("operations", int64_t(report.numOperations));
    json.attribute("dependences", int64_t(report.numDependences));
    if (const sched::SourceLoop *source = getSourceLoop(report))
      json.attributeObject("loop", [&] {
        const sched::SourceLoop &loop = *source;
        json.attribute("function", loop.function);
        json.attribute("name", loop.name);
        if (loop.line)
          json.attribute("line", int64_t(loop.line));
        json.attribute("depth", int64_t(loop.depth));
        if (!loop.parent.empty())
          json.attribute("parent", loop.parent);
        printCount(json, "trip", loop.trip);
        // The analysis can be used here, ahead of the error test below, because getSourceLoop
        // returns null for an instance without one.
        printCount(json, "cycles", report.analysis->getLoopCycles());
      });
    // The return ends the lambda, and the object is then closed with "error" as its last key. It
    // must stay ahead of the bounds, which need the analysis.
    if (report.inputError) {
      json.attribute("error", *report.inputError);
      return;
    }
    const sched::Bounds &bounds = report.analysis->getBounds();
    json.attributeObject("bounds", [&] {
      optional("criticalPath", bounds.criticalPath);
      optional("ResMII", bounds.resMII);
      optional("RecMII", bounds.recMII);
      optional("MII", bounds.mii);
      // A bound too large to represent has no number, so it is named here instead. The MII is the
      // larger of ResMII and RecMII, hence it is listed along with RecMII.
      if (bounds.criticalPathTooLarge || bounds.recMIITooLarge)
        json.attributeArray("aboveMaxValue", [&] {
          if (bounds.criticalPathTooLarge)
            json.value("criticalPath");
          if (bounds.recMIITooLarge) {
            json.value("RecMII");
            json.value("MII");
          }
        });
    });
    // An explicit null separates "no solution" from a failed input check, where the key is
    // missing. The bounds can still be explained, so "why" follows.
    if (!report.solved) {
      json.attribute("solution", nullptr);
      printWhyJSON(json, report);
      return;
    }
    json.attributeObject("solution", [&] {
      // A partial solution shows as "scheduled" below "operations".
      json.attribute("scheduled", int64_t(report.numScheduled));
      optional("latency", report.analysis->getLatency());
      if (report.cyclic)
        optional("II", report.ii);
      const sched::RecordedOutcome &outcome =
          report.analysis->getRecordedOutcome();
      if (outcome.optimal)
        json.attribute(
            "optimal",
            outcome.isProvenOptimal(
                report.cyclic ? report.ii : report.analysis->getLatency()));
      if (outcome.bound)
        json.attribute("bound", *outcome.bound);
      if (outcome.timeLimitReached)
        json.attribute("timeLimitReached", true);
      // Derives the keys from the figure's name, giving "latencyOptimal", "latencyBound" and, if a
      // reason was recorded, "latencyUnproven". Without a proof none of them appears.
      auto figure = [&](llvm::StringRef name,
                        const std::optional<sched::FigureProof> &proof) {
        if (!proof)
          return;
        json.attribute((name + "Optimal").str(), proof->optimal);
        json.attribute((name + "Bound").str(), int64_t(proof->bound));
        if (!proof->unproven.empty())
          json.attribute((name + "Unproven").str(), proof->unproven);
      };
      figure("latency", outcome.latency);
      figure("lifetimeSum", outcome.lifetimeSum);
      if (outcome.maxRegisters)
        json.attribute("maxRegisters", int64_t(*outcome.maxRegisters));
      if (const std::optional<sched::RegisterPressure> &registers =
              report.analysis->getRegisters()) {
        json.attribute("stages", int64_t(registers->stages));
        json.attributeObject("registers", [&] {
          json.attribute("maxLive", registers->maxLive);
          json.attribute("lifetimeSum", registers->lifetimeSum);
        });
      }
    });
    printWhyJSON(json, report);
  });
}

// Collects a report for every instance first, then derives the loop nests from them, and only then
// opens the output and prints in the chosen format. The IR is only read.
struct PrintBoundsPass
    : orvane::ssp::impl::SSPPrintBoundsBase<PrintBoundsPass> {
  using Base::Base;

  void runOnOperation() override {
    // Set before the first exit so that it holds on the failure paths too.
    markAllAnalysesPreserved();
    // Rejects a bad option before the output is opened, so an existing file is not touched.
    if (format != "text" && format != "json") {
      getOperation()->emitError("ssp-print-bounds: unknown format '")
          << format << "'; use text or json";
      return signalPassFailure();
    }

    std::vector<Report> reports;
    getOperation()->walk([&](InstanceOp instance) {
      // The argument is evaluated before the push, so the size equals the number of earlier
      // reports and positions start at 0.
      reports.push_back(makeReport(instance, reports.size()));
    });
    std::vector<sched::FunctionLoopNests> nests = buildLoopNests(reports);

    std::string errorMessage;
    // ToolOutputFile removes its file on destruction unless keep() was called, so each failure
    // return below leaves no partial output behind.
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
        // The top-level "loops" key exists only when there are nests, whereas "instances" is
        // present even when empty.
        if (!nests.empty())
          json.attributeArray("loops", [&] {
            for (const sched::FunctionLoopNests &function : nests)
              json.object([&] {
                json.attribute("function", function.function);
                json.attributeArray("loops", [&] {
                  for (const sched::LoopNest &nest : function.loops)
                    printNestJSON(json, nest);
                });
              });
          });
      });
      os << "\n";
    } else {
      // Each instance gets its summary line first; the "why" and "loop" lines follow only if they
      // have something to say.
      for (const Report &report : reports) {
        printText(os, report);
        printWhy(os, report);
        printLoop(os, report);
      }
      for (const sched::FunctionLoopNests &function : nests) {
        os << "loops of " << function.function << ":\n";
        for (const sched::LoopNest &nest : function.loops)
          printNest(os, nest, 2);
      }
    }
    // Buffered output may not have reached the file yet, and a write error shows up only once it
    // does, so the flush must precede the check.
    os.flush();
    // A failed write is this pass's error, not a fatal one when the file
    // closes.
    if (std::error_code error = file->os().error()) {
      file->os().clear_error();
      getOperation()->emitError("ssp-print-bounds: cannot write '")
          << output << "': " << error.message();
      return signalPassFailure();
    }
    // Reached only after a successful write; from here on the file survives the end of the pass.
    file->keep();
  }
};
} // namespace
