//===- QualityReport.cpp - The quality suite's report and JSON ------------===//

#include "Measure.h"
#include "QualitySuite.h"
#include "SchedulerRuns.h"

#include <map>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

// Writes the collected quality data as Markdown tables and as a JSON value. Both functions only
// read QualityData: each result finds its instance through an index into data.instances, and the
// summaries and target lines arrive already gathered. The summaries hold sums and counts, so the
// means are worked out here. A missing figure appears as "-" in the tables and as null among the
// JSON results.
void schedbench::printQuality(const Options &o, const QualityData &data,
                              llvm::raw_ostream &out) {
  out << "# Quality suite\n\n";
  for (const std::string &note : data.notes)
    out << "note: " << note << "\n";
  // An ordered map, so the sets are listed by name and not in the order they were loaded.
  std::map<std::string, unsigned> perSet;
  for (const QualityInstance &instance : data.instances)
    ++perSet[instance.set];
  out << "instances:";
  for (auto &[set, count] : perSet)
    out << ' ' << set << '=' << count;
  out << "\n\n";

  auto opt = [](std::optional<unsigned> v) {
    return v ? std::to_string(*v) : std::string("-");
  };
  // Turning this off also hides the failed input checks listed after the table; the summary and
  // the final counts still cover all runs.
  if (o.perInstance) {
    out << "| instance | set | model | ops | deps | scheduler | latency | II "
           "| CP | ResMII | RecMII | MII | bound | optimum | ms | status |\n"
           "|---|---|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:"
           "|---:|---|\n";
    for (const QualityResult &r : data.results) {
      const QualityInstance &in = data.instances[r.instance];
      // The first condition that holds decides. An error hides everything after it, an invalid
      // schedule is not called optimal even if the scheduler claims so, and a proven optimum wins
      // over a reached time limit.
      std::string status = !r.scheduled  ? "error: " + r.error
                           : !r.verified ? "INVALID: " + r.verifyError
                           : r.outcome.provenOptimal    ? "optimal"
                           : r.outcome.timeLimitReached ? "time limit"
                                                        : "ok";
      // Adds the scheduler's own words to the verdict, giving for example "time limit: " followed
      // by its status. Failed and invalid runs already carry their error text.
      if (r.scheduled && r.verified && !r.outcome.status.empty() &&
          isExact(r.scheduler))
        status += ": " + r.outcome.status;
      out << "| " << in.name << " | " << in.set << " | "
          << sched::getProblemKindName(in.kind) << " | " << in.numOperations
          << " | " << in.numDependences << " | " << r.scheduler << " | "
          << opt(r.latency) << " | " << opt(r.ii) << " | "
          << opt(in.bounds.criticalPath) << " | " << opt(in.bounds.resMII)
          << " | " << opt(in.bounds.recMII) << " | " << opt(in.bounds.mii)
          << " | " << opt(boundOf(in)) << " | " << opt(r.optimum) << " | "
          << fmt(r.seconds * 1e3, "%.3f") << " | " << status << " |\n";
    }
    out << "\n";
    for (const QualityInstance &in : data.instances)
      if (!in.checkError.empty())
        out << "input check failed: " << in.name << ": " << in.checkError
            << "\n";
  }

  out << "## Summary per scheduler and model\n\n"
         "objective: II for the cyclic models (bound MII), latency otherwise "
         "(bound: critical path, and the resource bound for "
         "SharedOperatorsProblem)\n\n"
         "| scheduler | model | runs | failed | invalid | at bound | mean "
         "obj/bound | max obj/bound | proven opt | at opt | mean gap to opt | "
         "total s | max s |\n"
         "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const QualitySummary &s : data.summaries) {
    // Each mean is divided by the number of runs that had the figure, and "-" replaces it when
    // that number is zero. With withBound = 4, atBound = 3 and sumRatio = 4.4 the row shows "75 %"
    // and "1.100". Gaps are summed as fractions, so sumGap = 0.5 over 10 runs shows "5.0 %".
    out << "| " << s.scheduler << " | " << s.kind << " | " << s.runs << " | "
        << s.failed << " | " << s.verifyFailures << " | "
        << (s.withBound ? fmt(100.0 * s.atBound / s.withBound, "%.0f") + " %"
                        : "-")
        << " | " << (s.withBound ? fmt(s.sumRatio / s.withBound, "%.3f") : "-")
        << " | " << (s.withBound ? fmt(s.maxRatio, "%.3f") : "-") << " | "
        << s.proven << " | "
        << (s.withOptimum ? std::to_string(s.atOptimum) + "/" +
                                std::to_string(s.withOptimum)
                          : "-")
        << " | "
        << (s.withOptimum ? fmt(100 * s.sumGap / s.withOptimum, "%.1f") + " %"
                          : "-")
        << " | " << fmt(s.seconds, "%.2f") << " | " << fmt(s.maxSeconds, "%.3f")
        << " |\n";
  }
  out << "\n## Quality targets\n\n";
  for (const std::string &l : data.targetLines)
    out << "- " << l << "\n";
  unsigned invalid = 0, failed = 0;
  for (const QualityResult &r : data.results) {
    // The flags add 0 or 1. A run without a schedule counts as failed only, so no run is counted
    // in both totals.
    invalid += r.scheduled && !r.verified;
    failed += !r.scheduled;
  }
  out << "\nschedules that fail verification: " << invalid
      << "; scheduler errors: " << failed << "\n\n";
}

llvm::json::Value schedbench::qualityJson(const QualityData &data) {
  llvm::json::Array results;
  // The return type is spelled out because the two returns have different types, an integer and a
  // null pointer, and both must become a JSON value.
  auto opt = [](std::optional<unsigned> v) -> llvm::json::Value {
    if (v)
      return int64_t(*v);
    return nullptr;
  };
  // All runs are written here, whatever --no-per-instance says, as that option affects only the
  // printed table.
  for (const QualityResult &r : data.results) {
    const QualityInstance &in = data.instances[r.instance];
    // The outcome stays in separate fields instead of the table's single status, and the time is
    // in seconds where the table shows milliseconds. "lifetime_sum" is null for a run without
    // register figures, and "lifetime_sum_proven" is false when no proof was recorded.
    results.push_back(llvm::json::Object{
        {"instance", in.name},
        {"set", in.set},
        {"model", sched::getProblemKindName(in.kind).str()},
        {"operations", int64_t(in.numOperations)},
        {"dependences", int64_t(in.numDependences)},
        {"scheduler", r.scheduler},
        {"scheduled", r.scheduled},
        {"error", r.error},
        {"verified", r.verified},
        {"verify_error", r.verifyError},
        {"latency", opt(r.latency)},
        {"ii", opt(r.ii)},
        {"critical_path", opt(in.bounds.criticalPath)},
        {"res_mii", opt(in.bounds.resMII)},
        {"rec_mii", opt(in.bounds.recMII)},
        {"mii", opt(in.bounds.mii)},
        {"bound", opt(boundOf(in))},
        {"proven_optimal", r.outcome.provenOptimal},
        {"time_limit_reached", r.outcome.timeLimitReached},
        {"optimum", opt(r.optimum)},
        {"lifetime_sum",
         r.registers ? llvm::json::Value(int64_t(r.registers->lifetimeSum))
                     : llvm::json::Value(nullptr)},
        {"lifetime_sum_proven",
         r.recorded.lifetimeSum && r.recorded.lifetimeSum->optimal},
        {"seconds", r.seconds},
    });
  }
  llvm::json::Array summaries;
  // A mean without any runs behind it is written as 0.0, not null, so a reader must look at
  // "with_bound" or "with_optimum" first to tell it from a real zero.
  for (const QualitySummary &s : data.summaries)
    summaries.push_back(llvm::json::Object{
        {"scheduler", s.scheduler},
        {"model", s.kind},
        {"runs", s.runs},
        {"failed", s.failed},
        {"invalid", s.verifyFailures},
        {"at_bound", s.atBound},
        {"with_bound", s.withBound},
        {"mean_ratio", s.withBound ? s.sumRatio / s.withBound : 0.0},
        {"max_ratio", s.maxRatio},
        {"proven", s.proven},
        {"at_optimum", s.atOptimum},
        {"with_optimum", s.withOptimum},
        {"mean_gap", s.withOptimum ? s.sumGap / s.withOptimum : 0.0},
        {"seconds", s.seconds},
        {"max_seconds", s.maxSeconds},
    });
  llvm::json::Array notes;
  for (const std::string &note : data.notes)
    notes.push_back(note);
  // The local arrays are moved into the result, while the targets are copied because `data` is
  // const.
  return llvm::json::Object{{"results", std::move(results)},
                            {"summary", std::move(summaries)},
                            {"targets", llvm::json::Object(data.targets)},
                            {"notes", std::move(notes)}};
}
