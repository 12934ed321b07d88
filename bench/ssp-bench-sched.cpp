//===- ssp-bench-sched.cpp - Quality and speed of the schedulers ----------===//
//
// Quality, speed, time limits and determinism. Quality: a fixed, seeded set of
// generated instances of every model plus the loops imported from the C and
// MLIR examples, each scheduled by every scheduler that applies, next to the
// lower bounds and, where the exact scheduler proves one, the optimum. Speed:
// the time of parsing, building the view, the input check, every scheduler, the
// verification and writing the solution back, at growing sizes, in one run.
//
// Every schedule is verified; a failure is counted and listed, never hidden.
//
//===----------------------------------------------------------------------===//

#include "sched/DeterminismSuite.h"
#include "sched/Measure.h"
#include "sched/Options.h"
#include "sched/QualitySuite.h"
#include "sched/SpeedSuite.h"
#include "sched/TimeLimitSuite.h"

#include "llvm/Support/FormatVariadic.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/raw_ostream.h"

using namespace orvane::ssp::schedbench;
using llvm::StringRef;

int main(int argc, char **argv) {
  Options o = parseOptions(argc, argv);
  llvm::raw_ostream &out = llvm::outs();
  out << "machine: " << machine() << "; single-threaded contexts\n\n";
  llvm::json::Object json{{"machine", machine()}};
  unsigned problems = 0;

  if (o.quality) {
    QualityData data;
    runQuality(o, data);
    printQuality(o, data, out);
    out.flush();
    for (const QualityResult &r : data.results)
      problems += r.scheduled && !r.verified;
    // So is an optimum that two exact schedulers prove differently.
    if (auto disagreements = data.targets.getInteger("exact_disagreements"))
      problems += *disagreements;
    json["quality"] = qualityJson(data);
  }
  if (o.determinism)
    problems += runDeterminism(o, out, json);
  if (o.speed) {
    SpeedData data;
    std::vector<std::string> targets;
    runSpeed(o, data, out);
    printSpeed(o, data, out, targets);
    for (const std::string &failure : data.failures)
      problems += StringRef(failure).contains("INVALID");
    json["speed"] = speedJson(data, targets);
  }
  if (o.timeLimitSuite) {
    llvm::json::Array rows;
    for (const BoundedRun &run : runTimeLimit(o, out)) {
      problems += StringRef(run.result).contains("INVALID");
      rows.push_back(llvm::json::Object{{"instance", run.instance},
                                        {"scheduler", run.scheduler},
                                        {"limit", run.limit},
                                        {"seconds", run.seconds},
                                        {"peakMiB", run.peakMiB},
                                        {"result", run.result}});
    }
    json["timeLimit"] = std::move(rows);
  }
  if (!o.jsonFile.empty()) {
    std::error_code ec;
    llvm::raw_fd_ostream os(o.jsonFile, ec);
    if (ec)
      fatal("cannot write " + o.jsonFile + ": " + ec.message());
    os << llvm::formatv("{0:2}", llvm::json::Value(std::move(json))) << "\n";
  }
  // A schedule that fails verification, or two proofs that disagree, is a
  // bug in a scheduler.
  return problems ? 1 : 0;
}
