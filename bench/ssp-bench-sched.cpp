//===- ssp-bench-sched.cpp - Quality and speed of the schedulers ----------===//
//
// Two suites. Quality: a fixed, seeded set of generated instances of every
// model plus the loops imported from the C and MLIR examples, each scheduled
// by every scheduler that applies, next to the lower bounds and, where the
// exact scheduler proves one, the optimum. Speed: the time of parsing,
// building the view, the input check, every scheduler, the verification and
// writing the solution back, at growing sizes, in one run.
//
// Every schedule is verified; a failure is counted and listed, never hidden.
//
//===----------------------------------------------------------------------===//

#include "BenchSupport.h"
#include "SchedInstanceGenerators.h"

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/OutcomeAttributes.h"
#include "ssp/Scheduling/Passes.h"
#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registers.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/Dialect/Affine/IR/AffineOps.h"
#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Dialect/Math/IR/Math.h"
#include "mlir/Dialect/MemRef/IR/MemRef.h"
#include "mlir/Dialect/SCF/IR/SCF.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Pass/PassManager.h"
#include "mlir/Pass/PassRegistry.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using sched::ProblemKind;

namespace {

[[noreturn]] void fatal(const llvm::Twine &message) {
  llvm::errs() << "ssp-bench-sched: " << message << "\n";
  std::exit(1);
}

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string fmt(double value, const char *format = "%.2f") {
  std::string s;
  llvm::raw_string_ostream(s) << llvm::format(format, value);
  return s;
}

std::string machine() {
  return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " +
         ssp_bench::cpuModel();
}

std::string sizeLabel(unsigned n) {
  unsigned exponent = 0, rest = n;
  while (rest % 10 == 0 && rest > 1) {
    rest /= 10;
    ++exponent;
  }
  if (rest == 1 && exponent > 0)
    return "10^" + std::to_string(exponent);
  return std::to_string(n);
}

//===----------------------------------------------------------------------===//
// Options
//===----------------------------------------------------------------------===//

struct Options {
  bool quality = true, speed = true, timeLimitSuite = false;
  /// The time limit of the time-limit suite, in seconds.
  double boundedLimit = 2;
  std::string boundedOnly, boundedDump;
  std::vector<unsigned> sizes = {1000, 10000, 100000, 1000000};
  unsigned reps = 3;
  unsigned seeds = 4;
  unsigned maxDag = 10000, maxLoop = 1000, maxHls = 3000;
  double timeLimit = 10;
  unsigned exactDagMax = 50, exactLoopMax = 3000;
  unsigned jobs = 1;
  std::string jsonFile;
  std::vector<std::string> instanceFiles;
  std::string examplesDir = SSP_BENCH_SOURCE_DIR "/examples";
  bool import = true;
  std::string clang = "clang-22", translate, opt;
  std::vector<std::string> schedulers; // empty: all
  /// Only the instances whose name contains one of these (empty: all).
  std::vector<std::string> match;
  /// Largest speed-suite size per scheduler.
  std::map<std::string, unsigned> maxSize = {
      {"asap", 1000000},     {"list", 1000000}, {"sdc/clp", 100000},
      {"sdc/lemon", 100000}, {"ims", 100000},   {"chain:sdc/clp", 10000}};
  unsigned extractLoops = 1000;
  /// Largest quality-suite instance per scheduler.
  std::map<std::string, unsigned> qualityMax = {{"sdc/clp", 1000},
                                                {"ilp/registers", 50}};
  bool perInstance = true;
};

void usage() {
  llvm::errs()
      << "usage: ssp-bench-sched [--suite=quality|speed|time-limit|all] "
         "[--json=FILE]\n"
         "  quality: [--seeds=N] [--max-dag=N] [--max-loop=N] [--max-hls=N]\n"
         "           [--time-limit=S] [--exact-dag-max=N] "
         "[--exact-loop-max=N]\n"
         "           [--jobs=N] [--instances=FILE,...] [--no-import]\n"
         "           [--examples=DIR] [--clang=PATH] [--translate=PATH]\n"
         "           [--schedulers=asap,list,ims,sdc/clp,sdc/lemon,ilp,sat]\n"
         "           [--quality-max=SCHED:N,...] [--no-per-instance]\n"
         "           [--match=SUBSTRING,...]\n"
         "  speed:   [--sizes=N,...] [--reps=N] [--max-size=SCHED:N,...]\n"
         "           [--extract-loops=N]\n"
         "  time-limit: [--bounded-limit=S] [--bounded-only=NAME]\n"
         "              [--bounded-dump=DIR]\n";
}

std::vector<StringRef> splitList(StringRef list) {
  SmallVector<StringRef> parts;
  list.split(parts, ',', -1, /*KeepEmpty=*/false);
  return {parts.begin(), parts.end()};
}

unsigned parseUnsigned(StringRef text, StringRef what) {
  unsigned value;
  if (text.getAsInteger(10, value))
    fatal("bad " + what + " '" + text + "'");
  return value;
}

Options parseOptions(int argc, char **argv) {
  Options o;
  // Tools of the same build sit beside this one.
  std::string self = llvm::sys::fs::getMainExecutable(argv[0], (void *)&usage);
  std::string bin = llvm::sys::path::parent_path(self).str();
  o.translate = bin + "/ssp-translate";
  o.opt = bin + "/ssp-opt";
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    if (arg.consume_front("--suite=")) {
      o.quality = arg == "quality" || arg == "all";
      o.speed = arg == "speed" || arg == "all";
      o.timeLimitSuite = arg == "time-limit" || arg == "all";
      if (!o.quality && !o.speed && !o.timeLimitSuite)
        fatal("unknown suite '" + arg + "'");
    } else if (arg.consume_front("--sizes=")) {
      o.sizes.clear();
      for (StringRef part : splitList(arg))
        o.sizes.push_back(parseUnsigned(part, "size"));
    } else if (arg.consume_front("--reps=")) {
      o.reps = std::max(1u, parseUnsigned(arg, "repetition count"));
    } else if (arg.consume_front("--seeds=")) {
      o.seeds = parseUnsigned(arg, "seed count");
    } else if (arg.consume_front("--max-dag=")) {
      o.maxDag = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--max-loop=")) {
      o.maxLoop = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--max-hls=")) {
      o.maxHls = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--time-limit=")) {
      if (arg.getAsDouble(o.timeLimit) || o.timeLimit < 0)
        fatal("bad time limit '" + arg + "'");
    } else if (arg.consume_front("--bounded-only=")) {
      o.boundedOnly = arg.str();
    } else if (arg.consume_front("--bounded-dump=")) {
      o.boundedDump = arg.str();
    } else if (arg.consume_front("--bounded-limit=")) {
      if (arg.getAsDouble(o.boundedLimit) || !(o.boundedLimit > 0))
        fatal("bad time limit '" + arg + "'");
    } else if (arg.consume_front("--exact-dag-max=")) {
      o.exactDagMax = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--exact-loop-max=")) {
      o.exactLoopMax = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--jobs=")) {
      o.jobs = std::max(1u, parseUnsigned(arg, "job count"));
    } else if (arg.consume_front("--json=")) {
      o.jsonFile = arg.str();
    } else if (arg.consume_front("--instances=")) {
      for (StringRef part : splitList(arg))
        o.instanceFiles.push_back(part.str());
    } else if (arg == "--no-import") {
      o.import = false;
    } else if (arg.consume_front("--examples=")) {
      o.examplesDir = arg.str();
    } else if (arg.consume_front("--clang=")) {
      o.clang = arg.str();
    } else if (arg.consume_front("--translate=")) {
      o.translate = arg.str();
    } else if (arg.consume_front("--schedulers=")) {
      for (StringRef part : splitList(arg))
        o.schedulers.push_back(part.str());
    } else if (arg.consume_front("--match=")) {
      for (StringRef part : splitList(arg))
        o.match.push_back(part.str());
    } else if (arg.consume_front("--max-size=")) {
      for (StringRef part : splitList(arg)) {
        auto [name, size] = part.rsplit(':');
        o.maxSize[name.str()] = parseUnsigned(size, "size");
      }
    } else if (arg.consume_front("--quality-max=")) {
      for (StringRef part : splitList(arg)) {
        auto [name, size] = part.rsplit(':');
        o.qualityMax[name.str()] = parseUnsigned(size, "size");
      }
    } else if (arg.consume_front("--extract-loops=")) {
      o.extractLoops = parseUnsigned(arg, "loop count");
    } else if (arg == "--no-per-instance") {
      o.perInstance = false;
    } else {
      usage();
      std::exit(arg == "--help" ? 0 : 2);
    }
  }
  return o;
}

//===----------------------------------------------------------------------===//
// Contexts and parsing
//===----------------------------------------------------------------------===//

std::unique_ptr<MLIRContext> makeContext() {
  DialectRegistry registry;
  registry.insert<SSPDialect, affine::AffineDialect, arith::ArithDialect,
                  func::FuncDialect, math::MathDialect, memref::MemRefDialect,
                  scf::SCFDialect>();
  auto ctx =
      std::make_unique<MLIRContext>(registry, MLIRContext::Threading::DISABLED);
  ctx->loadAllAvailableDialects();
  return ctx;
}

OwningOpRef<ModuleOp> parseText(StringRef text, MLIRContext &ctx,
                                StringRef name, bool verify = true) {
  llvm::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer(
      llvm::MemoryBuffer::getMemBuffer(text, name,
                                       /*RequiresNullTerminator=*/false),
      llvm::SMLoc());
  ScopedDiagnosticHandler handler(&ctx, [&](Diagnostic &diag) {
    if (diag.getSeverity() == DiagnosticSeverity::Error)
      llvm::errs() << "ssp-bench-sched: " << name << ": " << diag << "\n";
    return success();
  });
  return parseSourceFile<ModuleOp>(sourceMgr, ParserConfig(&ctx, verify));
}

/// Parses and verifies `text`, adding the time it took to `times`; `what`
/// names the input if it does not parse.
OwningOpRef<ModuleOp> parseTimed(StringRef text, MLIRContext &ctx,
                                 StringRef name, std::vector<double> &times,
                                 const std::string &what) {
  Clock::time_point start = Clock::now();
  OwningOpRef<ModuleOp> module = parseText(text, ctx, name);
  times.push_back(secondsSince(start));
  if (!module)
    fatal(what + " does not parse");
  return module;
}

std::vector<InstanceOp> collectInstances(ModuleOp module) {
  std::vector<InstanceOp> instances;
  module->walk([&](InstanceOp instance) { instances.push_back(instance); });
  return instances;
}

//===----------------------------------------------------------------------===//
// Schedulers
//===----------------------------------------------------------------------===//

struct SchedulerSpec {
  std::string label; // "sdc/clp"
  std::string name;  // "sdc"
  std::string solver;
  /// An objective other than the default ("ilp/registers").
  std::string objective = {};
};

/// One run per scheduler of the registry, and per solver for a scheduler
/// with a choice of them ("sdc/clp").
const std::vector<SchedulerSpec> &getAllSchedulers() {
  static const std::vector<SchedulerSpec> specs = [] {
    std::vector<SchedulerSpec> specs;
    for (const sched::SchedulerInfo &info : sched::getSchedulers()) {
      if (info.solvers.size() <= 1) {
        specs.push_back({info.name.str(), info.name.str(), ""});
        continue;
      }
      for (sched::Solver solver : info.solvers) {
        std::string solverName = sched::getSolverInfo(solver).name.str();
        specs.push_back(
            {info.name.str() + "/" + solverName, info.name.str(), solverName});
      }
    }
    // The least lifetime sum at the optimal II, for the register figures.
    specs.push_back({"ilp/registers", "ilp", "", "registers"});
    return specs;
  }();
  return specs;
}

/// Which schedulers the quality suite runs on each model: all that apply,
/// except the exact one on plain DAGs, whose optimum is the critical path.
bool applies(StringRef name, ProblemKind kind) {
  if ((name == "ilp" || name == "sat") && kind == ProblemKind::Problem)
    return false;
  // `exact` runs one of the others.
  if (name == "exact")
    return false;
  return sched::lookupScheduler(name)->accepts(kind);
}

bool applies(const SchedulerSpec &spec, ProblemKind kind) {
  if (spec.objective == "registers" && !sched::isCyclic(kind))
    return false;
  return applies(spec.name, kind);
}

sched::SchedulerOptions makeSchedulerOptions(const SchedulerSpec &spec,
                                             std::optional<double> cycleTime,
                                             double timeLimit) {
  sched::SchedulerOptions options;
  options.scheduler = spec.name;
  if (!spec.solver.empty())
    options.solver = sched::parseSolver(spec.solver);
  if (!spec.objective.empty())
    options.objective = *sched::parseObjective(spec.objective);
  options.cycleTime = cycleTime;
  options.timeLimit = timeLimit;
  options.threads = 1;
  return options;
}

/// A lower bound on the latency of a resource-constrained schedule: a
/// resource of limit L used U times needs ceil(U/L) steps, and its last user
/// still runs for its latency.
std::optional<unsigned> getResourceLatencyBound(const sched::Problem &p) {
  if (!p.kind || !sched::hasResources(*p.kind))
    return std::nullopt;
  std::vector<uint64_t> uses(p.resources.size(), 0);
  std::vector<unsigned> minLatency(p.resources.size(), ~0u);
  for (unsigned i = 0; i < p.operations.size(); ++i)
    for (unsigned r : p.operations[i].resources) {
      ++uses[r];
      minLatency[r] = std::min(minLatency[r], p.getLatency(i));
    }
  unsigned bound = 0;
  for (unsigned r = 0; r < p.resources.size(); ++r) {
    if (!uses[r] || !p.resources[r].limit || !*p.resources[r].limit)
      continue;
    uint64_t steps =
        (uses[r] + *p.resources[r].limit - 1) / *p.resources[r].limit;
    bound = std::max<unsigned>(bound, steps - 1 + minLatency[r]);
  }
  return bound;
}

//===----------------------------------------------------------------------===//
// Quality suite
//===----------------------------------------------------------------------===//

struct QualityInstance {
  std::string name;
  std::string set; // "generated", "c", "mlir", "example", "file"
  ProblemKind kind;
  std::optional<double> cycleTime;
  InstanceOp op;
  size_t numOperations = 0, numDependences = 0;
  sched::Bounds bounds;
  std::optional<unsigned> resourceBound;
  std::string checkError; // the input check failed
};

struct QualityResult {
  unsigned instance = 0;
  std::string scheduler;
  bool scheduled = false;
  std::string error;
  bool verified = false;
  std::string verifyError;
  std::optional<unsigned> latency, ii;
  /// Cyclic models: the schedule's register figures.
  std::optional<sched::RegisterPressure> registers;
  sched::ScheduleOutcome outcome;
  /// The outcome as the schedule pass records it, read back from the IR.
  sched::RecordedOutcome recorded;
  /// Verified runs: what checkLatencyChain found wrong in the explanation's
  /// latency chain (empty when every link holds).
  std::string chainError;
  double seconds = 0;
  // Filled after all runs.
  std::optional<unsigned> optimum;
};

/// The acyclic latency bound: critical path and, for the resource models,
/// the resource bound.
std::optional<unsigned> latencyBound(const QualityInstance &instance) {
  std::optional<unsigned> bound = instance.bounds.criticalPath;
  if (instance.resourceBound)
    bound = std::max(bound.value_or(0), *instance.resourceBound);
  return bound;
}

/// Runs a shell-less command; its output goes to `outFile`.
bool runTool(const std::vector<std::string> &argv, std::string &error) {
  std::vector<StringRef> args(argv.begin(), argv.end());
  std::string message;
  int rc = llvm::sys::ExecuteAndWait(args[0], args, std::nullopt, {}, 0, 0,
                                     &message);
  if (rc != 0) {
    error = argv[0] + " exited with " + std::to_string(rc) +
            (message.empty() ? "" : ": " + message);
    return false;
  }
  return true;
}

/// Imports the loops of every C kernel and MLIR example into `modules`.
void importExamples(const Options &o, MLIRContext &ctx,
                    std::vector<OwningOpRef<ModuleOp>> &modules,
                    std::vector<std::string> &sets,
                    std::vector<std::string> &notes) {
  llvm::SmallString<128> tmpDir;
  if (llvm::sys::fs::createUniqueDirectory("ssp-bench-sched", tmpDir)) {
    notes.push_back("no temporary directory; examples not imported");
    return;
  }
  auto importFile = [&](const std::string &source, StringRef set,
                        std::vector<std::vector<std::string>> commands,
                        const std::string &output) {
    for (auto &command : commands) {
      std::string error;
      if (!runTool(command, error)) {
        notes.push_back(source + ": " + error);
        return;
      }
    }
    auto buffer = llvm::MemoryBuffer::getFile(output);
    if (!buffer) {
      notes.push_back(source + ": no output");
      return;
    }
    OwningOpRef<ModuleOp> module =
        parseText((*buffer)->getBuffer(), ctx, source);
    if (!module) {
      notes.push_back(source + ": the imported instances do not parse");
      return;
    }
    modules.push_back(std::move(module));
    sets.push_back(set.str());
  };
  auto listDir = [](const std::string &dir, StringRef ext) {
    std::vector<std::string> files;
    std::error_code ec;
    for (llvm::sys::fs::directory_iterator it(dir, ec), end; it != end && !ec;
         it.increment(ec))
      if (llvm::sys::path::extension(it->path()) == ext)
        files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
  };

  auto clang = llvm::sys::findProgramByName(o.clang);
  bool haveTranslate = llvm::sys::fs::can_execute(o.translate);
  std::vector<std::string> cFiles = listDir(o.examplesDir + "/c", ".c");
  if (!cFiles.empty() && (!clang || !haveTranslate))
    notes.push_back("C examples not imported: " +
                    std::string(!clang ? o.clang : o.translate) + " not found");
  else
    for (const std::string &file : cFiles) {
      std::string stem = llvm::sys::path::stem(file).str();
      std::string ll = (tmpDir + "/" + stem + ".ll").str();
      std::string mlir = (tmpDir + "/" + stem + ".mlir").str();
      importFile(file, "c",
                 {{*clang, "-O2", "-fno-unroll-loops", "-fno-vectorize", "-S",
                   "-emit-llvm", "-o", ll, file},
                  {o.translate, "--import-llvm-loops", ll, "-o", mlir}},
                 mlir);
    }

  std::vector<std::string> mlirFiles =
      listDir(o.examplesDir + "/mlir", ".mlir");
  if (!mlirFiles.empty() && !llvm::sys::fs::can_execute(o.opt))
    notes.push_back("MLIR examples not imported: " + o.opt + " not found");
  else
    for (const std::string &file : mlirFiles) {
      std::string stem = llvm::sys::path::stem(file).str();
      std::string out = (tmpDir + "/" + stem + ".extracted.mlir").str();
      importFile(file, "mlir",
                 {{o.opt, "--ssp-extract-loops", file, "-o", out}}, out);
    }

  for (const std::string &file : listDir(o.examplesDir, ".mlir")) {
    auto buffer = llvm::MemoryBuffer::getFile(file);
    if (!buffer)
      continue;
    if (OwningOpRef<ModuleOp> module =
            parseText((*buffer)->getBuffer(), ctx, file)) {
      modules.push_back(std::move(module));
      sets.push_back("example");
    }
  }
  llvm::sys::fs::remove_directories(tmpDir);
}

struct QualitySummary {
  std::string scheduler, kind;
  unsigned runs = 0, scheduled = 0, failed = 0, verifyFailures = 0;
  unsigned atBound = 0, withBound = 0;
  double sumRatio = 0, maxRatio = 0;
  unsigned withOptimum = 0, atOptimum = 0;
  double sumGap = 0;
  unsigned proven = 0;
  double seconds = 0, maxSeconds = 0;
};

struct QualityData {
  std::vector<QualityInstance> instances;
  std::vector<QualityResult> results;
  std::vector<std::string> notes;
  std::vector<QualitySummary> summaries;
  llvm::json::Object targets;
  std::vector<std::string> targetLines;
};

bool isCyclicKind(ProblemKind kind) { return sched::isCyclic(kind); }

/// The exact schedulers, whose proofs the suite compares.
bool isExact(StringRef scheduler) {
  return scheduler == "ilp" || scheduler == "sat";
}

/// An exact modulo scheduler proved both the II and the schedule length, as
/// the IR records them.
bool provesLength(const QualityResult &result) {
  return result.verified && result.recorded.isProvenOptimal() &&
         result.latency && result.recorded.latency &&
         result.recorded.latency->optimal;
}

/// A run of an exact scheduler, with any objective.
bool isExactRun(const QualityResult &result) {
  StringRef name = StringRef(result.scheduler).split('/').first;
  return name == "ilp" || name == "sat" || name == "exact";
}

/// The latency outcome read from the IR says what the run's own status
/// says: the length is proven exactly when the status calls it optimal (for
/// the acyclic models, where the latency is the objective, when the outcome
/// does), with a bound no more than the latency, equal to it when proven,
/// and a reason when not.
bool latencyOutcomeAgrees(const QualityInstance &instance,
                          const QualityResult &result) {
  const std::optional<sched::FigureProof> &proof = result.recorded.latency;
  if (!proof || !result.latency)
    return false;
  bool saysOptimal =
      isCyclicKind(instance.kind)
          ? StringRef(result.outcome.status)
                .contains("schedule length " + std::to_string(*result.latency) +
                          " (optimal)")
          : result.outcome.provenOptimal;
  return proof->optimal == saysOptimal && proof->bound <= *result.latency &&
         (proof->optimal ? proof->bound == *result.latency
                         : !proof->unproven.empty());
}

/// The loop families of the generated suite, by name.
std::string loopFamily(const std::string &name) {
  for (const char *family : {"hls", "membound", "filter", "small"})
    if (StringRef(name).contains(std::string("_") + family + "_"))
      return family;
  if (StringRef(name).ends_with("_dense"))
    return "dense";
  return "loops";
}

/// The objective a scheduler is judged by: II for the cyclic models, the
/// latency otherwise.
std::optional<unsigned> objectiveOf(const QualityInstance &instance,
                                    const QualityResult &result) {
  return isCyclicKind(instance.kind) ? result.ii : result.latency;
}

std::optional<unsigned> boundOf(const QualityInstance &instance) {
  return isCyclicKind(instance.kind) ? instance.bounds.mii
                                     : latencyBound(instance);
}

void addExactModuloTargets(const Options &o, QualityData &data);
void addLatencyOutcomeTargets(QualityData &data);
void addLatencyChainTargets(QualityData &data);

/// Per loop family (the generated ones, and the imported loops together):
/// each modulo scheduler's length against the proven shortest at the same
/// II, its lifetime sum against the proven least one at that II
/// (`ilp/registers`), and its mean MaxLive.
template <typename Best>
void addRegisterTargets(QualityData &data,
                        const std::map<unsigned, Best> &best) {
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  // The least lifetime sum, where `ilp/registers` proved its whole
  // objective.
  std::map<unsigned, std::pair<unsigned, uint64_t>> leastLifetimes;
  for (const QualityResult &r : data.results)
    if (r.scheduler == "ilp/registers" && r.verified &&
        r.recorded.isProvenOptimal() && r.recorded.lifetimeSum &&
        r.recorded.lifetimeSum->optimal && r.ii && r.registers)
      leastLifetimes[r.instance] = {*r.ii, r.registers->lifetimeSum};
  auto familyOf = [&](const QualityInstance &instance) {
    return instance.set == "generated" ? loopFamily(instance.name)
                                       : std::string("imported");
  };
  for (const char *family :
       {"hls", "membound", "filter", "small", "dense", "loops", "imported"}) {
    for (const char *scheduler : {"ims", "sat", "ilp", "ilp/registers"}) {
      unsigned lengths = 0, lifetimes = 0, zeroLifetimes = 0, runs = 0;
      double lengthSum = 0, lengthMax = 0, lifetimeSum = 0, lifetimeMax = 0;
      double maxLive = 0;
      for (const QualityResult &r : data.results) {
        const QualityInstance &instance = data.instances[r.instance];
        if (r.scheduler != scheduler || !isCyclicKind(instance.kind) ||
            familyOf(instance) != family || !r.verified || !r.registers)
          continue;
        ++runs;
        maxLive += r.registers->maxLive;
        auto b = best.find(r.instance);
        if (b != best.end() && b->second.length && b->second.ii == r.ii &&
            *b->second.length > 0 && r.latency) {
          double ratio = double(*r.latency) / *b->second.length;
          ++lengths;
          lengthSum += ratio;
          lengthMax = std::max(lengthMax, ratio);
        }
        auto l = leastLifetimes.find(r.instance);
        if (l != leastLifetimes.end() && r.ii && l->second.first == *r.ii) {
          if (l->second.second == 0) {
            zeroLifetimes += r.registers->lifetimeSum == 0;
            continue;
          }
          double ratio = double(r.registers->lifetimeSum) / l->second.second;
          ++lifetimes;
          lifetimeSum += ratio;
          lifetimeMax = std::max(lifetimeMax, ratio);
        }
      }
      if (!runs)
        continue;
      std::string name = std::string(scheduler) + "_" + family;
      line(std::string(scheduler) + " on the " + family +
           " loops: length / proven shortest at the same II: mean " +
           (lengths ? fmt(lengthSum / lengths, "%.3f") : std::string("-")) +
           ", max " + (lengths ? fmt(lengthMax, "%.3f") : std::string("-")) +
           " over " + std::to_string(lengths) +
           " (target mean <= 1.01, max <= 1.2); lifetime sum / proven least: "
           "mean " +
           (lifetimes ? fmt(lifetimeSum / lifetimes, "%.3f")
                      : std::string("-")) +
           ", max " +
           (lifetimes ? fmt(lifetimeMax, "%.3f") : std::string("-")) +
           " over " + std::to_string(lifetimes) + " (and " +
           std::to_string(zeroLifetimes) +
           " at a least sum of 0; target mean <= 1.1); mean MaxLive " +
           fmt(maxLive / runs, "%.2f") + " over " + std::to_string(runs));
      data.targets[name + "_length_ratio_mean"] =
          lengths ? lengthSum / lengths : -1.0;
      data.targets[name + "_length_ratio_max"] = lengths ? lengthMax : -1.0;
      data.targets[name + "_lifetime_ratio_mean"] =
          lifetimes ? lifetimeSum / lifetimes : -1.0;
      data.targets[name + "_mean_max_live"] = maxLive / runs;
    }
  }
}

void runQuality(const Options &o, QualityData &data) {
  auto ctx = makeContext();
  std::vector<OwningOpRef<ModuleOp>> modules;
  std::vector<std::string> sets;

  std::vector<GenInstance> generated =
      makeQualitySuite(o.seeds, o.maxDag, o.maxLoop, o.maxHls);
  std::map<std::string, std::optional<double>> cycleTimes;
  {
    std::vector<const GenInstance *> pointers;
    for (const GenInstance &instance : generated) {
      pointers.push_back(&instance);
      cycleTimes[instance.name] = instance.cycleTime;
    }
    std::string text = printModule(pointers);
    OwningOpRef<ModuleOp> module = parseText(text, *ctx, "generated");
    if (!module)
      fatal("the generated quality suite does not parse and verify");
    modules.push_back(std::move(module));
    sets.push_back("generated");
  }
  if (o.import)
    importExamples(o, *ctx, modules, sets, data.notes);
  for (const std::string &file : o.instanceFiles) {
    auto buffer = llvm::MemoryBuffer::getFile(file);
    if (!buffer)
      fatal("cannot read " + file);
    OwningOpRef<ModuleOp> module =
        parseText((*buffer)->getBuffer(), *ctx, file);
    if (!module)
      fatal(file + " does not parse and verify");
    modules.push_back(std::move(module));
    sets.push_back("file");
  }

  for (size_t m = 0; m < modules.size(); ++m)
    for (InstanceOp op : collectInstances(*modules[m])) {
      QualityInstance instance;
      instance.op = op;
      instance.set = sets[m];
      std::unique_ptr<sched::Problem> view = sched::buildProblem(op);
      instance.name = view->instanceName;
      if (!view->kind) {
        data.notes.push_back(instance.name + ": unknown problem name");
        continue;
      }
      instance.kind = *view->kind;
      if (auto it = cycleTimes.find(instance.name);
          it != cycleTimes.end() && instance.set == "generated")
        instance.cycleTime = it->second;
      if (sched::isChaining(instance.kind) && !instance.cycleTime)
        instance.cycleTime = 1.0;
      instance.numOperations = view->operations.size();
      instance.numDependences = view->dependences.size();
      sched::CheckOptions check;
      check.cycleTime = instance.cycleTime;
      if (auto violation = sched::checkInput(*view, check))
        instance.checkError = violation->message;
      instance.bounds = sched::computeBounds(*view);
      instance.resourceBound = getResourceLatencyBound(*view);
      data.instances.push_back(std::move(instance));
    }

  // Tasks: the views are built here (MLIR, one thread), the schedulers and
  // the verification run on the views alone.
  struct Task {
    unsigned instance;
    const SchedulerSpec *spec;
    std::unique_ptr<sched::Problem> view;
  };
  std::vector<Task> tasks;
  for (unsigned i = 0; i < data.instances.size(); ++i) {
    const QualityInstance &instance = data.instances[i];
    if (!instance.checkError.empty())
      continue;
    if (!o.match.empty() && llvm::none_of(o.match, [&](const std::string &m) {
          return StringRef(instance.name).contains(m);
        }))
      continue;
    for (const SchedulerSpec &spec : getAllSchedulers()) {
      if (!o.schedulers.empty() &&
          !llvm::is_contained(o.schedulers, spec.label))
        continue;
      if (!applies(spec, instance.kind))
        continue;
      if (auto cap = o.qualityMax.find(spec.label);
          cap != o.qualityMax.end() && instance.numOperations > cap->second)
        continue;
      if (spec.name == "ilp" &&
          instance.numOperations >
              (isCyclicKind(instance.kind) ? o.exactLoopMax : o.exactDagMax))
        continue;
      tasks.push_back({i, &spec, sched::buildProblem(instance.op)});
    }
  }
  // Long solves first, so that parallel jobs end together.
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const Task &a, const Task &b) {
                     return isExact(a.spec->name) > isExact(b.spec->name);
                   });

  data.results.resize(tasks.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t t; (t = next.fetch_add(1)) < tasks.size();) {
      Task &task = tasks[t];
      const QualityInstance &instance = data.instances[task.instance];
      QualityResult &result = data.results[t];
      result.instance = task.instance;
      result.scheduler = task.spec->label;
      sched::SchedulerOptions options =
          makeSchedulerOptions(*task.spec, instance.cycleTime, o.timeLimit);
      task.view->clearSolution();
      Clock::time_point start = Clock::now();
      llvm::Expected<sched::ScheduleOutcome> outcome =
          sched::schedule(*task.view, options);
      result.seconds = secondsSince(start);
      if (!outcome) {
        result.error = llvm::toString(outcome.takeError());
        continue;
      }
      result.scheduled = true;
      result.outcome = *outcome;
      sched::CheckOptions check;
      check.cycleTime = instance.cycleTime;
      if (auto violation = sched::verifySolution(*task.view, check))
        result.verifyError = violation->message;
      else
        result.verified = true;
      result.latency = sched::getScheduleLatency(*task.view);
      result.ii = task.view->initiationInterval;
      result.registers = sched::computeRegisterPressure(*task.view);
      if (result.verified) {
        sched::RecordedOutcome limit;
        limit.maxRegisters = options.maxRegisters;
        sched::Explanation why =
            sched::explainSchedule(*task.view, instance.bounds, limit);
        if (!why.pathFromSolution)
          result.chainError = "no chain of the solution";
        else if (std::optional<std::string> broken =
                     sched::checkLatencyChain(*task.view, why))
          result.chainError = *broken;
      }
      task.view.reset();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned j = 1; j < o.jobs; ++j)
    threads.emplace_back(worker);
  worker();
  for (std::thread &thread : threads)
    thread.join();

  // What a user reads: each run's outcome as the schedule pass records it
  // on the instance, read back from the IR; the instance is left as it was.
  for (QualityResult &result : data.results) {
    if (!result.scheduled)
      continue;
    InstanceOp op = data.instances[result.instance].op;
    sched::writeOutcome(op, sched::recordOutcome(result.outcome));
    result.recorded = sched::readOutcome(op);
  }
  for (QualityInstance &instance : data.instances)
    if (instance.op)
      sched::writeOutcome(instance.op, {});

  // Proven optima, from the exact schedulers' verified results.
  std::map<unsigned, unsigned> optimum;
  for (const QualityResult &result : data.results)
    if (isExact(result.scheduler) && result.verified &&
        result.outcome.provenOptimal)
      if (auto value = objectiveOf(data.instances[result.instance], result))
        optimum[result.instance] = *value;
  for (QualityResult &result : data.results)
    if (auto it = optimum.find(result.instance); it != optimum.end())
      result.optimum = it->second;

  // Summaries per scheduler and model.
  std::map<std::pair<std::string, std::string>, QualitySummary> summaries;
  for (const QualityResult &result : data.results) {
    const QualityInstance &instance = data.instances[result.instance];
    std::string kind = sched::getProblemKindName(instance.kind).str();
    QualitySummary &s = summaries[{result.scheduler, kind}];
    s.scheduler = result.scheduler;
    s.kind = kind;
    ++s.runs;
    s.seconds += result.seconds;
    s.maxSeconds = std::max(s.maxSeconds, result.seconds);
    if (!result.scheduled) {
      ++s.failed;
      continue;
    }
    ++s.scheduled;
    if (!result.verified) {
      ++s.verifyFailures;
      continue;
    }
    if (result.outcome.provenOptimal)
      ++s.proven;
    std::optional<unsigned> value = objectiveOf(instance, result);
    std::optional<unsigned> bound = boundOf(instance);
    if (value && bound && *bound > 0) {
      ++s.withBound;
      double ratio = double(*value) / *bound;
      s.sumRatio += ratio;
      s.maxRatio = std::max(s.maxRatio, ratio);
      if (*value <= *bound)
        ++s.atBound;
    }
    if (value && result.optimum && *result.optimum > 0) {
      ++s.withOptimum;
      if (*value == *result.optimum)
        ++s.atOptimum;
      s.sumGap += double(*value) / *result.optimum - 1;
    }
  }
  for (auto &[key, summary] : summaries)
    data.summaries.push_back(summary);

  // The targets of the scheduler issues.
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  auto pct = [](unsigned a, unsigned b) {
    return b ? fmt(100.0 * a / b, "%.1f") + " %" : std::string("-");
  };
  {
    // IMS: optimal II (MII, or the proven optimum where higher) on >= 97 %
    // of the cyclic instances, never above MII + 1.
    unsigned runs = 0, atReference = 0, aboveMiiPlusOne = 0, failures = 0;
    double worstTime1000 = 0;
    for (const QualityResult &r : data.results) {
      const QualityInstance &instance = data.instances[r.instance];
      if (r.scheduler != "ims" || instance.kind != ProblemKind::ModuloProblem)
        continue;
      ++runs;
      if (instance.numOperations >= 1000)
        worstTime1000 = std::max(worstTime1000, r.seconds);
      if (!r.verified || !r.ii || !instance.bounds.mii) {
        ++failures;
        continue;
      }
      unsigned reference =
          std::max(*instance.bounds.mii, r.optimum.value_or(0));
      if (*r.ii <= reference)
        ++atReference;
      if (*r.ii > *instance.bounds.mii + 1)
        ++aboveMiiPlusOne;
    }
    line("IMS at the optimal II (MII or proven optimum): " +
         std::to_string(atReference) + "/" + std::to_string(runs) + " = " +
         pct(atReference, runs) +
         " (target >= 97 %); above MII+1: " + std::to_string(aboveMiiPlusOne) +
         " (target 0); not scheduled or "
         "not verified: " +
         std::to_string(failures));
    data.targets["ims_at_optimal_ii"] = atReference;
    data.targets["ims_runs"] = runs;
    data.targets["ims_above_mii_plus_1"] = aboveMiiPlusOne;
    if (worstTime1000 > 0) {
      line("IMS on the 1000-operation loops: at most " +
           fmt(worstTime1000, "%.3f") + " s (target < 1 s)");
      data.targets["ims_1000_max_seconds"] = worstTime1000;
    }
  }
  {
    // List scheduling within 10 % of the proven optimum on average, <= 50
    // operations; the exact resource-constrained scheduler proves them
    // within 10 s each.
    unsigned n = 0, exactRuns = 0, exactProven = 0;
    double gap = 0;
    for (const QualityResult &r : data.results) {
      const QualityInstance &instance = data.instances[r.instance];
      if (instance.kind != ProblemKind::SharedOperatorsProblem ||
          instance.numOperations > 50)
        continue;
      if (r.scheduler == "ilp") {
        ++exactRuns;
        if (r.verified && r.outcome.provenOptimal && r.seconds <= 10)
          ++exactProven;
      }
      if (r.scheduler == "list" && r.verified && r.latency && r.optimum &&
          *r.optimum > 0) {
        ++n;
        gap += double(*r.latency) / *r.optimum - 1;
      }
    }
    line("list scheduling, mean gap to the proven optimum (<= 50 ops): " +
         (n ? fmt(100 * gap / n, "%.1f") + " % over " + std::to_string(n) +
                  " instances"
            : std::string("no proven optimum")) +
         " (target <= 10 %)");
    line("exact resource-constrained scheduling proven within 10 s (<= 50 "
         "ops): " +
         std::to_string(exactProven) + "/" + std::to_string(exactRuns) +
         " (target all)");
    data.targets["list_mean_gap"] = n ? gap / n : -1.0;
    data.targets["exact_shared_proven"] = exactProven;
    data.targets["exact_shared_runs"] = exactRuns;
  }
  {
    // Exact modulo scheduling: every loop <= 100 ops proven within 10 s;
    // >= 99 % of the loops (<= 3000 ops) within 15 minutes in total.
    unsigned small = 0, smallProven = 0, all = 0, allProven = 0, imsEqual = 0,
             imsCompared = 0;
    double total = 0;
    std::map<unsigned, std::optional<unsigned>> imsII;
    for (const QualityResult &r : data.results)
      if (r.scheduler == "ims" && r.verified)
        imsII[r.instance] = r.ii;
    for (const QualityResult &r : data.results) {
      const QualityInstance &instance = data.instances[r.instance];
      if (r.scheduler != "ilp" || instance.kind != ProblemKind::ModuloProblem)
        continue;
      ++all;
      total += r.seconds;
      bool proven = r.verified && r.outcome.provenOptimal;
      allProven += proven;
      if (instance.numOperations <= 100) {
        ++small;
        smallProven += proven && r.seconds <= 10;
      }
      if (proven && imsII.count(r.instance)) {
        ++imsCompared;
        imsEqual += imsII[r.instance] == r.ii;
      }
    }
    line("exact modulo scheduling proven within 10 s (loops <= 100 ops): " +
         std::to_string(smallProven) + "/" + std::to_string(small) +
         " (target all)");
    line("exact modulo scheduling proven, all loops: " +
         std::to_string(allProven) + "/" + std::to_string(all) + " = " +
         pct(allProven, all) + " in " + fmt(total, "%.1f") +
         " s total (target >= 99 % within 900 s)");
    line("IMS II equal to the proven optimum: " + std::to_string(imsEqual) +
         "/" + std::to_string(imsCompared));
    data.targets["exact_modulo_small_proven"] = smallProven;
    data.targets["exact_modulo_small_runs"] = small;
    data.targets["exact_modulo_proven"] = allProven;
    data.targets["exact_modulo_runs"] = all;
    data.targets["exact_modulo_seconds"] = total;
  }
  addLatencyOutcomeTargets(data);
  addLatencyChainTargets(data);
  addExactModuloTargets(o, data);
}

/// The latency chain of every verified schedule covers [0, latency], each
/// link checked against the schedule; generated and imported apart.
void addLatencyChainTargets(QualityData &data) {
  std::string text = "latency chain covering [0, latency], every link checked "
                     "against the schedule:";
  for (bool imported : {false, true}) {
    unsigned runs = 0, sound = 0;
    std::string firstMiss;
    for (const QualityResult &r : data.results) {
      const QualityInstance &instance = data.instances[r.instance];
      if (!r.verified || (instance.set != "generated") != imported)
        continue;
      ++runs;
      if (r.chainError.empty())
        ++sound;
      else if (firstMiss.empty())
        firstMiss =
            instance.name + " (" + r.scheduler + ": " + r.chainError + ")";
    }
    std::string key = imported ? "imported" : "generated";
    text += (imported ? "; " : " ") + key + " " + std::to_string(sound) + "/" +
            std::to_string(runs) +
            (firstMiss.empty() ? "" : " (first miss: " + firstMiss + ")");
    data.targets["latency_chain_sound_" + key] = sound;
    data.targets["latency_chain_runs_" + key] = runs;
  }
  data.targetLines.push_back(text + " (target all)");
}

/// The latency outcome in the IR: present and in agreement with the run's
/// status for every exact run, absent for every heuristic one.
void addLatencyOutcomeTargets(QualityData &data) {
  unsigned exact = 0, agree = 0, heuristic = 0, absent = 0;
  std::string firstDisagreement;
  for (const QualityResult &r : data.results) {
    if (!r.scheduled || !r.verified)
      continue;
    const QualityInstance &instance = data.instances[r.instance];
    if (!isExactRun(r)) {
      ++heuristic;
      absent += !r.recorded.latency && !r.recorded.optimal;
      continue;
    }
    ++exact;
    if (latencyOutcomeAgrees(instance, r))
      ++agree;
    else if (firstDisagreement.empty())
      firstDisagreement =
          instance.name + " (" + r.scheduler + ": " + r.outcome.status + ")";
  }
  data.targetLines.push_back(
      "latency outcome read from the IR, present and agreeing with the "
      "run's status: " +
      std::to_string(agree) + "/" + std::to_string(exact) +
      " exact runs (target all)" +
      (firstDisagreement.empty() ? "" : "; first miss: " + firstDisagreement) +
      "; absent after " + std::to_string(absent) + "/" +
      std::to_string(heuristic) + " heuristic runs");
  data.targets["latency_outcome_agrees"] = agree;
  data.targets["latency_outcome_exact_runs"] = exact;
  data.targets["latency_outcome_absent_heuristic"] = absent;
  data.targets["latency_outcome_heuristic_runs"] = heuristic;
}

/// SAT against CBC on the modulo loops: proofs, time, agreement.
void addExactModuloTargets(const Options &o, QualityData &data) {
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  struct Best {
    std::optional<unsigned> ii, length;
  };
  std::map<unsigned, Best> best;
  std::map<unsigned, std::map<std::string, const QualityResult *>> byInstance;
  unsigned disagreements = 0;
  double worstOverrun = 0;
  std::string worstOverrunAt;
  for (const QualityResult &r : data.results) {
    const QualityInstance &instance = data.instances[r.instance];
    if (!isExact(r.scheduler) || instance.kind != ProblemKind::ModuloProblem)
      continue;
    byInstance[r.instance][r.scheduler] = &r;
    if (o.timeLimit > 0 && r.seconds / o.timeLimit > worstOverrun) {
      worstOverrun = r.seconds / o.timeLimit;
      worstOverrunAt = instance.name + " (" + r.scheduler + ")";
    }
    if (provesLength(r)) {
      best[r.instance].ii = r.ii;
      best[r.instance].length = r.latency;
    } else if (r.verified && r.outcome.provenOptimal && !best[r.instance].ii) {
      best[r.instance].ii = r.ii;
    }
  }
  for (auto &[instance, runs] : byInstance) {
    auto sat = runs.find("sat"), ilp = runs.find("ilp");
    if (sat == runs.end() || ilp == runs.end())
      continue;
    const QualityResult &a = *sat->second, &b = *ilp->second;
    bool bothII = a.verified && b.verified && a.outcome.provenOptimal &&
                  b.outcome.provenOptimal;
    if ((bothII && a.ii != b.ii) ||
        (provesLength(a) && provesLength(b) && a.latency != b.latency)) {
      ++disagreements;
      line("FAILURE: SAT and CBC prove different optima on " +
           data.instances[instance].name + ": II " +
           std::to_string(a.ii.value_or(0)) + " vs " +
           std::to_string(b.ii.value_or(0)) + ", length " +
           std::to_string(a.latency.value_or(0)) + " vs " +
           std::to_string(b.latency.value_or(0)));
    }
  }

  for (const char *family :
       {"hls", "membound", "filter", "small", "dense", "loops"}) {
    for (const char *scheduler : {"sat", "ilp"}) {
      unsigned runs = 0, provenII = 0, provenBoth = 0, atBestII = 0,
               atBestLength = 0, withBest = 0, largest = 0;
      double total = 0, worst = 0;
      for (const QualityResult &r : data.results) {
        const QualityInstance &instance = data.instances[r.instance];
        if (r.scheduler != scheduler ||
            instance.kind != ProblemKind::ModuloProblem ||
            instance.set != "generated" || loopFamily(instance.name) != family)
          continue;
        ++runs;
        largest = std::max<unsigned>(largest, instance.numOperations);
        total += r.seconds;
        worst = std::max(worst, r.seconds);
        provenII += r.verified && r.outcome.provenOptimal;
        provenBoth += provesLength(r);
        const Best &b = best[r.instance];
        if (b.ii && b.length && r.verified) {
          ++withBest;
          atBestII += r.ii == b.ii;
          atBestLength += r.ii == b.ii && r.latency == b.length;
        }
      }
      if (!runs)
        continue;
      std::string name = std::string(scheduler) + "_" + family;
      line(std::string(scheduler == std::string("sat") ? "SAT" : "CBC") +
           " on the " + family + " loops (up to " + std::to_string(largest) +
           " ops): II proven " + std::to_string(provenII) + "/" +
           std::to_string(runs) + ", II and length proven " +
           std::to_string(provenBoth) + "/" + std::to_string(runs) +
           "; at the best proven II " + std::to_string(atBestII) + "/" +
           std::to_string(withBest) + ", and length " +
           std::to_string(atBestLength) + "/" + std::to_string(withBest) +
           "; " + fmt(total, "%.1f") + " s total, " + fmt(worst, "%.1f") +
           " s max");
      data.targets[name + "_runs"] = runs;
      data.targets[name + "_proven_ii"] = provenII;
      data.targets[name + "_proven"] = provenBoth;
      data.targets[name + "_seconds"] = total;
      data.targets[name + "_max_seconds"] = worst;
    }
  }

  // Where CBC needs more than 10 s: SAT's time there, at least 10x less.
  double satTotal = 0, ilpTotal = 0, satSlow = 0, ilpSlow = 0;
  unsigned slow = 0;
  for (auto &[instance, runs] : byInstance) {
    auto sat = runs.find("sat"), ilp = runs.find("ilp");
    if (sat == runs.end() || ilp == runs.end())
      continue;
    satTotal += sat->second->seconds;
    ilpTotal += ilp->second->seconds;
    if (ilp->second->seconds > 10) {
      ++slow;
      satSlow += sat->second->seconds;
      ilpSlow += ilp->second->seconds;
    }
  }
  if (ilpTotal > 0) {
    line("SAT vs CBC on the loops both ran: " + fmt(satTotal, "%.1f") +
         " s vs " + fmt(ilpTotal, "%.1f") + " s (target: less); on the " +
         std::to_string(slow) +
         " loops where CBC needs > 10 s: " + fmt(satSlow, "%.1f") + " s vs " +
         fmt(ilpSlow, "%.1f") + " s (target: >= 10x less)");
    data.targets["sat_vs_ilp_seconds"] = llvm::json::Array{satTotal, ilpTotal};
    data.targets["sat_vs_ilp_slow_seconds"] =
        llvm::json::Array{satSlow, ilpSlow};
  }
  addRegisterTargets(data, best);
  line("exact schedulers' worst time over the time limit: " +
       fmt(100 * worstOverrun, "%.1f") + " % of it" +
       (worstOverrunAt.empty() ? "" : " at " + worstOverrunAt) +
       " (target <= 110 %)");
  line("SAT and CBC optima that disagree: " + std::to_string(disagreements) +
       " (target 0)");
  data.targets["exact_worst_time_ratio"] = worstOverrun;
  data.targets["exact_disagreements"] = disagreements;
}

void printQuality(const Options &o, const QualityData &data,
                  llvm::raw_ostream &out) {
  out << "# Quality suite\n\n";
  for (const std::string &note : data.notes)
    out << "note: " << note << "\n";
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
  if (o.perInstance) {
    out << "| instance | set | model | ops | deps | scheduler | latency | II "
           "| CP | ResMII | RecMII | MII | bound | optimum | ms | status |\n"
           "|---|---|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:"
           "|---:|---|\n";
    for (const QualityResult &r : data.results) {
      const QualityInstance &in = data.instances[r.instance];
      std::string status = !r.scheduled  ? "error: " + r.error
                           : !r.verified ? "INVALID: " + r.verifyError
                           : r.outcome.provenOptimal    ? "optimal"
                           : r.outcome.timeLimitReached ? "time limit"
                                                        : "ok";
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
    invalid += r.scheduled && !r.verified;
    failed += !r.scheduled;
  }
  out << "\nschedules that fail verification: " << invalid
      << "; scheduler errors: " << failed << "\n\n";
}

llvm::json::Value qualityJson(const QualityData &data) {
  llvm::json::Array results;
  auto opt = [](std::optional<unsigned> v) -> llvm::json::Value {
    if (v)
      return int64_t(*v);
    return nullptr;
  };
  for (const QualityResult &r : data.results) {
    const QualityInstance &in = data.instances[r.instance];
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
        {"seconds", r.seconds},
    });
  }
  llvm::json::Array summaries;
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
  return llvm::json::Object{{"results", std::move(results)},
                            {"summary", std::move(summaries)},
                            {"targets", llvm::json::Object(data.targets)},
                            {"notes", std::move(notes)}};
}

//===----------------------------------------------------------------------===//
// Speed suite
//===----------------------------------------------------------------------===//

struct SpeedFamily {
  const char *name;
  ProblemKind kind;
  std::vector<std::string> schedulers;
  /// Largest size of the family.
  unsigned maxSize;
};

const SpeedFamily kFamilies[] = {
    {"dag", ProblemKind::Problem, {"asap", "sdc/clp", "sdc/lemon"}, 1000000},
    {"shared", ProblemKind::SharedOperatorsProblem, {"list"}, 1000000},
    {"chain",
     ProblemKind::ChainingProblem,
     {"asap", "sdc/clp", "sdc/lemon"},
     1000000},
    {"loop", ProblemKind::ModuloProblem, {"ims"}, 100000},
    {"loop-cyclic", ProblemKind::CyclicProblem, {"asap", "ims"}, 100000},
    // Memory ports and multipliers of one unit each, one short recurrence
    // per 50 operations and memory dependences between nearby stores and
    // loads: the II is ResMII, far above RecMII, and IMS places every
    // operation against a full reservation table.
    {"loop-resmii", ProblemKind::ModuloProblem, {"ims"}, 100000},
    // The same, with memory dependences anywhere in the body: they join
    // most of it into one recurrence of RecMII just above ResMII, so that a
    // recurrence without slack meets a reservation table without room.
    {"loop-tight", ProblemKind::ModuloProblem, {"ims"}, 100000},
};

GenInstance makeSpeedInstance(const SpeedFamily &family, unsigned n) {
  if (!sched::isChaining(family.kind) && sched::isCyclic(family.kind)) {
    LoopOptions options;
    options.numOperations = n;
    options.kind = family.kind;
    options.numRecurrences = 4 + n / 200;
    options.maxRecurrenceLength = 6;
    options.numMemoryDependences = 2 + n / 500;
    // Limits that keep the II near a tenth of the loop at every size.
    options.seed = 77;
    if (StringRef(family.name) == "loop-resmii" ||
        StringRef(family.name) == "loop-tight") {
      options.numRecurrences = n / 50;
      options.numMemoryDependences = n / 100;
      options.memoryLimit = 1;
      options.multiplierLimit = 1;
      options.limitAlus = true;
      if (StringRef(family.name) == "loop-resmii")
        options.memoryReach = 50;
    }
    GenInstance instance = generateLoop(options);
    return instance;
  }
  unsigned width = std::max(4u, unsigned(std::sqrt(double(n)) / 2));
  return generateLayeredDag(n, width, family.kind, 4242);
}

struct SpeedRow {
  std::string family, step;
  unsigned size;
  double seconds;
};

struct SpeedData {
  std::vector<SpeedRow> rows;
  std::vector<std::string> failures;
  std::vector<std::string> notes;
  unsigned schedules = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const SchedulerSpec *findSpec(StringRef label) {
  for (const SchedulerSpec &spec : getAllSchedulers())
    if (spec.label == label)
      return &spec;
  return nullptr;
}

/// An affine function of `loops` innermost loops, each a small stencil with
/// a loop-carried accumulation, for the extraction pass.
std::string makeAffineFunction(unsigned loops) {
  std::string text;
  llvm::raw_string_ostream os(text);
  os << "func.func @kernels(%a: memref<1024xf32>, %b: memref<1024xf32>, "
        "%c: memref<1024xf32>) {\n";
  for (unsigned l = 0; l < loops; ++l) {
    os << "  %init" << l << " = arith.constant " << l << ".0 : f32\n";
    os << "  %r" << l << " = affine.for %i = 2 to 1024 iter_args(%acc = %init"
       << l << ") -> (f32) {\n"
       << "    %x = affine.load %a[%i - 2] : memref<1024xf32>\n"
       << "    %y = affine.load %b[%i] : memref<1024xf32>\n"
       << "    %p = arith.mulf %x, %y : f32\n"
       << "    %s = arith.addf %acc, %p : f32\n"
       << "    affine.store %s, %a[%i] : memref<1024xf32>\n"
       << "    affine.store %p, %c[%i] : memref<1024xf32>\n"
       << "    affine.yield %s : f32\n"
       << "  }\n";
  }
  os << "  return\n}\n";
  os.flush();
  return text;
}

/// What ssp-print-bounds adds to explain an instance whose bounds it has:
/// the assumed dependences, the explanation and its sentences. Returns the
/// sentences' length, so that nothing is optimised away.
size_t explainInstance(const sched::Problem &problem,
                       const sched::Bounds &bounds) {
  std::vector<sched::AssumedDependence> assumed =
      sched::readAssumedDependences(problem);
  sched::Explanation why = sched::explainSchedule(problem, bounds, {}, assumed);
  return sched::describeII(problem, why, assumed).size() +
         sched::describeLatency(problem, why).size();
}

/// Explaining 10^3 scheduled loops of 100 operations against parsing them.
void runExplainMany(const Options &o, SpeedData &data) {
  constexpr unsigned kLoops = 1000, kSize = 100;
  std::vector<GenInstance> loops;
  for (unsigned i = 0; i < kLoops; ++i) {
    LoopOptions options;
    options.numOperations = kSize;
    options.seed = 1000 + i;
    loops.push_back(generateLoop(options));
    loops.back().name = "loop" + std::to_string(i);
  }
  std::vector<const GenInstance *> pointers;
  for (const GenInstance &loop : loops)
    pointers.push_back(&loop);
  std::string text = printModule(pointers);
  const SchedulerSpec *spec = findSpec("ims");
  std::vector<double> parse, explain;
  size_t sink = 0;
  for (unsigned rep = 0; rep < std::max(o.reps, 3u); ++rep) {
    auto ctx = makeContext();
    OwningOpRef<ModuleOp> module =
        parseTimed(text, *ctx, "loops", parse, "the generated loops");
    std::vector<std::unique_ptr<sched::Problem>> views;
    std::vector<sched::Bounds> bounds;
    for (InstanceOp instance : collectInstances(*module)) {
      views.push_back(sched::buildProblem(instance));
      sched::Problem &view = *views.back();
      llvm::Expected<sched::ScheduleOutcome> outcome = sched::schedule(
          view, makeSchedulerOptions(*spec, std::nullopt, o.timeLimit));
      if (!outcome) {
        data.failures.push_back("loop x1000 ims: cannot schedule: " +
                                llvm::toString(outcome.takeError()));
        return;
      }
      ++data.schedules;
      if (std::optional<sched::Violation> violation =
              sched::verifySolution(view)) {
        data.failures.push_back("loop x1000 ims: INVALID: " +
                                violation->message);
        return;
      }
      bounds.push_back(sched::computeBounds(view));
    }
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < views.size(); ++i)
      sink += explainInstance(*views[i], bounds[i]);
    explain.push_back(secondsSince(start));
  }
  if (sink == 0)
    data.notes.push_back("loop x1000: nothing explained");
  data.rows.push_back(
      {"loop x1000", "parse+verify", kLoops * kSize, median(parse)});
  data.rows.push_back(
      {"loop x1000", "explain", kLoops * kSize, median(explain)});
}

void runSpeed(const Options &o, SpeedData &data, llvm::raw_ostream &out) {
  out << "# Speed suite\n\n";
  for (const SpeedFamily &family : kFamilies) {
    for (unsigned n : o.sizes) {
      if (n > family.maxSize)
        continue;
      std::string text;
      {
        GenInstance instance = makeSpeedInstance(family, n);
        text = printModule({&instance});
      }
      unsigned reps = n <= 10000 ? std::max(o.reps, 10u) : o.reps;
      std::map<std::string, std::vector<double>> times;
      std::optional<double> cycleTime;
      if (sched::isChaining(family.kind))
        cycleTime = 1.0;
      sched::CheckOptions check;
      check.cycleTime = cycleTime;
      for (unsigned rep = 0; rep < reps; ++rep) {
        auto ctx = makeContext();
        OwningOpRef<ModuleOp> module =
            parseTimed(text, *ctx, family.name, times["parse+verify"],
                       std::string(family.name) + " instance");
        InstanceOp instance = collectInstances(*module).front();

        Clock::time_point start = Clock::now();
        std::unique_ptr<sched::Problem> view = sched::buildProblem(instance);
        times["view"].push_back(secondsSince(start));

        start = Clock::now();
        std::optional<sched::Violation> violation =
            sched::checkInput(*view, check);
        times["check"].push_back(secondsSince(start));
        if (violation) {
          data.failures.push_back(std::string(family.name) + " " +
                                  sizeLabel(n) +
                                  ": input check: " + violation->message);
          break;
        }

        bool wroteBack = false;
        for (const std::string &label : family.schedulers) {
          const SchedulerSpec *spec = findSpec(label);
          if (!o.schedulers.empty() && !llvm::is_contained(o.schedulers, label))
            continue;
          auto limit = o.maxSize.find(std::string(family.name) + ":" + label);
          if (limit == o.maxSize.end())
            limit = o.maxSize.find(label);
          if (limit != o.maxSize.end() && n > limit->second)
            continue;
          // A slow solve is measured once.
          if (rep > 0 && !times[label].empty() && times[label].front() > 2.0)
            continue;
          std::unique_ptr<sched::Problem> work = sched::buildProblem(instance);
          sched::SchedulerOptions options =
              makeSchedulerOptions(*spec, cycleTime, o.timeLimit);
          work->clearSolution();
          start = Clock::now();
          llvm::Expected<sched::ScheduleOutcome> outcome =
              sched::schedule(*work, options);
          double seconds = secondsSince(start);
          if (!outcome) {
            std::string message = llvm::toString(outcome.takeError());
            if (rep == 0)
              data.failures.push_back(std::string(family.name) + " " +
                                      sizeLabel(n) + " " + label +
                                      ": cannot schedule: " + message);
            continue;
          }
          times[label].push_back(seconds);
          ++data.schedules;
          if (rep == 0 && work->initiationInterval) {
            sched::Bounds bounds = sched::computeBounds(*work);
            data.notes.push_back(
                std::string(family.name) + " " + sizeLabel(n) + " " + label +
                ": II " + std::to_string(*work->initiationInterval) + ", MII " +
                (bounds.mii ? std::to_string(*bounds.mii) : std::string("-")));
          }
          start = Clock::now();
          violation = sched::verifySolution(*work, check);
          double verifySeconds = secondsSince(start);
          if (violation) {
            if (rep == 0)
              data.failures.push_back(std::string(family.name) + " " +
                                      sizeLabel(n) + " " + label +
                                      ": INVALID: " + violation->message);
            continue;
          }
          if (!wroteBack) {
            // The verification and write-back of the first scheduler's
            // solution stand for all.
            times["verify"].push_back(verifySeconds);
            start = Clock::now();
            sched::writeSolution(instance, *work);
            times["writeback"].push_back(secondsSince(start));
            times[label + "+writeback"].push_back(seconds +
                                                  times["writeback"].back());
            // What the register figures add to a bounds report.
            if (sched::isCyclic(family.kind)) {
              start = Clock::now();
              std::optional<sched::RegisterPressure> pressure =
                  sched::computeRegisterPressure(*work);
              times["registers"].push_back(secondsSince(start));
              if (!pressure)
                fatal(std::string(family.name) +
                      ": no register figures for a complete schedule");
            }
            wroteBack = true;
            start = Clock::now();
            sched::Bounds bounds = sched::computeBounds(*work);
            times["bounds"].push_back(secondsSince(start));
            start = Clock::now();
            if (explainInstance(*work, bounds) == 0 && rep == 0)
              data.notes.push_back(std::string(family.name) + " " +
                                   sizeLabel(n) + ": nothing explained");
            times["explain"].push_back(secondsSince(start));
          }
        }
      }
      for (auto &[step, values] : times)
        data.rows.push_back({family.name, step, n, median(values)});
    }
  }

  if (llvm::is_contained(o.sizes, 100000u))
    runExplainMany(o, data);

  // Extraction of the innermost loops of a function, against its parse.
  PassPipelineInfo *unused = nullptr;
  (void)unused;
  registerSSPPasses();
  if (o.extractLoops > 0 && PassInfo::lookup("ssp-extract-loops")) {
    std::string text = makeAffineFunction(o.extractLoops);
    std::vector<double> parse, extract;
    for (unsigned rep = 0; rep < std::max(o.reps, 3u); ++rep) {
      auto ctx = makeContext();
      OwningOpRef<ModuleOp> module = parseTimed(
          text, *ctx, "loops", parse, "the generated affine function");
      PassManager pm(ctx.get());
      if (failed(parsePassPipeline("ssp-extract-loops", pm))) {
        data.notes.push_back("ssp-extract-loops: pipeline does not parse");
        break;
      }
      std::string diagnostics;
      ScopedDiagnosticHandler handler(ctx.get(), [&](Diagnostic &diag) {
        if (diagnostics.size() < 2000)
          diagnostics += diag.str() + "\n";
        return success();
      });
      Clock::time_point start = Clock::now();
      LogicalResult result = pm.run(*module);
      extract.push_back(secondsSince(start));
      if (failed(result)) {
        data.failures.push_back("ssp-extract-loops failed");
        break;
      }
      unsigned count = collectInstances(*module).size();
      if (rep == 0 && count != o.extractLoops)
        data.notes.push_back("ssp-extract-loops built " +
                             std::to_string(count) + " instances from " +
                             std::to_string(o.extractLoops) +
                             " loops: " + diagnostics);
    }
    if (!extract.empty()) {
      data.rows.push_back(
          {"affine", "parse+verify", o.extractLoops, median(parse)});
      data.rows.push_back(
          {"affine", "extract-loops", o.extractLoops, median(extract)});
    }
  } else if (o.extractLoops > 0) {
    data.notes.push_back("ssp-extract-loops is not registered; extraction "
                         "not measured");
  }
}

double lookupSpeed(const SpeedData &data, StringRef family, StringRef step,
                   unsigned n) {
  for (const SpeedRow &row : data.rows)
    if (row.family == family && row.step == step && row.size == n)
      return row.seconds;
  return -1;
}

void printSpeed(const Options &o, const SpeedData &data, llvm::raw_ostream &out,
                std::vector<std::string> &targets) {
  for (const std::string &note : data.notes)
    out << "note: " << note << "\n";
  std::vector<std::string> families;
  for (const SpeedRow &row : data.rows)
    if (!llvm::is_contained(families, row.family))
      families.push_back(row.family);
  for (const std::string &family : families) {
    std::vector<unsigned> sizes;
    std::vector<std::string> steps;
    for (const SpeedRow &row : data.rows)
      if (row.family == family) {
        if (!llvm::is_contained(sizes, row.size))
          sizes.push_back(row.size);
        if (!llvm::is_contained(steps, row.step))
          steps.push_back(row.step);
      }
    std::sort(sizes.begin(), sizes.end());
    // parse first, then the rest in pipeline order.
    const char *order[] = {"parse+verify",   "view",
                           "check",          "asap",
                           "list",           "ims",
                           "sdc/clp",        "sdc/lemon",
                           "verify",         "writeback",
                           "bounds",         "explain",
                           "asap+writeback", "list+writeback",
                           "ims+writeback",  "sdc/clp+writeback",
                           "extract-loops"};
    std::stable_sort(steps.begin(), steps.end(), [&](auto &a, auto &b) {
      auto rank = [&](const std::string &s) {
        for (unsigned i = 0; i < std::size(order); ++i)
          if (s == order[i])
            return i;
        return unsigned(std::size(order));
      };
      return rank(a) < rank(b);
    });
    out << "## " << family << "\n\n| step |";
    for (unsigned n : sizes)
      out << " ms " << sizeLabel(n) << " |";
    for (unsigned n : sizes)
      out << " /parse " << sizeLabel(n) << " |";
    for (unsigned n : sizes)
      if (llvm::is_contained(sizes, n * 10))
        out << " t(" << sizeLabel(n * 10) << ")/t(" << sizeLabel(n) << ") |";
    out << "\n|---|";
    for (size_t i = 0; i < sizes.size() * 2; ++i)
      out << "---:|";
    for (unsigned n : sizes)
      if (llvm::is_contained(sizes, n * 10))
        out << "---:|";
    out << "\n";
    for (const std::string &step : steps) {
      out << "| " << step << " |";
      for (unsigned n : sizes) {
        double t = lookupSpeed(data, family, step, n);
        out << ' ' << (t < 0 ? "-" : fmt(t * 1e3, "%.3f")) << " |";
      }
      for (unsigned n : sizes) {
        double t = lookupSpeed(data, family, step, n);
        double p = lookupSpeed(data, family, "parse+verify", n);
        out << ' ' << (t < 0 || p <= 0 ? "-" : fmt(t / p, "%.3f")) << " |";
      }
      for (unsigned n : sizes) {
        if (!llvm::is_contained(sizes, n * 10))
          continue;
        double a = lookupSpeed(data, family, step, n);
        double b = lookupSpeed(data, family, step, n * 10);
        out << ' ' << (a <= 0 || b < 0 ? "-" : fmt(b / a, "%.2f")) << " |";
      }
      out << "\n";
    }
    out << "\n";
  }

  auto ratio = [&](StringRef family, StringRef step, unsigned n) {
    double t = lookupSpeed(data, family, step, n);
    double p = lookupSpeed(data, family, "parse+verify", n);
    return t < 0 || p <= 0 ? -1.0 : t / p;
  };
  auto growth = [&](StringRef family, StringRef step, unsigned n) {
    double a = lookupSpeed(data, family, step, n);
    double b = lookupSpeed(data, family, step, n * 10);
    return a <= 0 || b < 0 ? -1.0 : b / a;
  };
  auto show = [](double v, const char *format = "%.2f") {
    return v < 0 ? std::string("not measured") : fmt(v, format);
  };
  for (const char *step : {"view", "check", "verify"})
    targets.push_back(std::string(step) + " at 10^6 / parse+verify (dag): " +
                      show(ratio("dag", step, 1000000)) +
                      " (target <= 0.3); t(10^6)/t(10^5): " +
                      show(growth("dag", step, 100000)) + " (target <= 11)");
  targets.push_back("ASAP + write-back at 10^6 / parse+verify (dag): " +
                    show(ratio("dag", "asap+writeback", 1000000)) +
                    " (target <= 0.5); ASAP t(10^5)/t(10^4): " +
                    show(growth("dag", "asap", 10000)));
  targets.push_back("list scheduling t(10^5)/t(10^4): " +
                    show(growth("shared", "list", 10000)));
  // The heuristics grow at most as n^2 log n on every shape: within 10x from
  // 10^4 to 10^5 operations. Beside each, the growth of parse+verify of the
  // same instances, which is linear: what the machine's caches add.
  for (const SpeedFamily &family : kFamilies)
    for (const std::string &label : family.schedulers)
      if (label == "asap" || label == "list" || label == "ims")
        targets.push_back(
            label + " on " + family.name +
            " t(10^5)/t(10^4): " + show(growth(family.name, label, 10000)) +
            " (target <= 10; parse+verify " +
            show(growth(family.name, "parse+verify", 10000)) + ")");
  targets.push_back("IMS on the 1000-operation loop: " +
                    show(lookupSpeed(data, "loop", "ims", 1000), "%.4f") +
                    " s (target < 1 s); t(10^4)/t(10^3): " +
                    show(growth("loop", "ims", 1000)));
  for (unsigned n : {1000u, 10000u, 100000u})
    targets.push_back("SDC at " + sizeLabel(n) + " / parse+verify: CLP " +
                      show(ratio("dag", "sdc/clp", n)) + ", LEMON " +
                      show(ratio("dag", "sdc/lemon", n)) +
                      (n == 100000 ? " (target: the faster <= 2)" : ""));
  targets.push_back("explain at 10^5 / parse+verify: one loop " +
                    show(ratio("loop", "explain", 100000), "%.3f") +
                    ", 10^3 loops of 100 " +
                    show(ratio("loop x1000", "explain", 100000), "%.3f") +
                    " (target <= 0.1); dag at 10^6 " +
                    show(ratio("dag", "explain", 1000000), "%.3f"));
  if (lookupSpeed(data, "affine", "extract-loops", o.extractLoops) >= 0)
    targets.push_back("extracting " + std::to_string(o.extractLoops) +
                      " loops / parsing their function: " +
                      show(ratio("affine", "extract-loops", o.extractLoops)) +
                      " (target <= 1)");
  out << "## Speed targets\n\n";
  for (const std::string &t : targets)
    out << "- " << t << "\n";
  out << "\nschedules verified: " << data.schedules
      << "; failures: " << data.failures.size() << "\n";
  for (const std::string &failure : data.failures)
    out << "FAILURE: " << failure << "\n";
  out << "\n";
}

llvm::json::Value speedJson(const SpeedData &data,
                            const std::vector<std::string> &targets) {
  llvm::json::Array rows, failures, lines;
  for (const SpeedRow &row : data.rows)
    rows.push_back(llvm::json::Object{{"family", row.family},
                                      {"step", row.step},
                                      {"size", int64_t(row.size)},
                                      {"seconds", row.seconds}});
  for (const std::string &failure : data.failures)
    failures.push_back(failure);
  for (const std::string &line : targets)
    lines.push_back(line);
  return llvm::json::Object{{"rows", std::move(rows)},
                            {"failures", std::move(failures)},
                            {"targets", std::move(lines)}};
}

//===----------------------------------------------------------------------===//
// Time-limit suite
//===----------------------------------------------------------------------===//

struct BoundedRun {
  std::string instance;
  double seconds = 0;
  double peakMiB = 0;
  std::string result;
};

/// Runs the exact scheduler with the suite's time limit on instances far
/// too large to solve in it, each in a forked child (so that its peak
/// memory is its own), and reports the wall time against the limit.
std::vector<BoundedRun> runTimeLimit(const Options &o, llvm::raw_ostream &out) {
  out << "# Time-limit suite\n\n";
  std::vector<GenInstance> instances;
  instances.push_back(
      generateLayeredDag(2000, 22, ProblemKind::SharedOperatorsProblem, 4242));
  // Loops whose memory ports and multipliers (one unit each) bind, with a
  // recurrence per 50 operations: IMS misses ResMII on them, so the exact
  // scheduler has to search.
  for (unsigned n : {2000u, 20000u}) {
    LoopOptions loop;
    loop.numOperations = n;
    loop.numRecurrences = n / 50;
    loop.numMemoryDependences = n / 100;
    loop.memoryLimit = 1;
    loop.multiplierLimit = 1;
    loop.limitAlus = true;
    loop.seed = 77;
    instances.push_back(generateLoop(loop));
  }

  std::vector<BoundedRun> runs;
  for (const GenInstance &instance : instances) {
    if (!o.boundedOnly.empty() &&
        !StringRef(instance.name).contains(o.boundedOnly))
      continue;
    std::string text = printModule({&instance});
    if (!o.boundedDump.empty()) {
      std::ofstream(o.boundedDump + "/" + instance.name + ".mlir") << text;
      continue;
    }
    int fds[2];
    if (pipe(fds) != 0)
      fatal("pipe failed");
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      auto ctx = makeContext();
      OwningOpRef<ModuleOp> module = parseText(text, *ctx, instance.name);
      std::string result = "does not parse";
      double seconds = 0;
      if (module) {
        InstanceOp op = collectInstances(*module).front();
        std::unique_ptr<sched::Problem> view = sched::buildProblem(op);
        view->clearSolution();
        sched::SchedulerOptions options;
        options.scheduler = "ilp";
        options.timeLimit = o.boundedLimit;
        Clock::time_point start = Clock::now();
        llvm::Expected<sched::ScheduleOutcome> outcome =
            sched::schedule(*view, options);
        seconds = secondsSince(start);
        if (!outcome)
          result = "failed: " + llvm::toString(outcome.takeError());
        else if (sched::verifySolution(*view))
          result = "INVALID schedule";
        else
          result = "schedule (" + outcome->status + ")";
      }
      struct rusage usage;
      getrusage(RUSAGE_SELF, &usage);
      std::string line = std::to_string(seconds) + " " +
                         std::to_string(usage.ru_maxrss / 1024.0) + " " +
                         result;
      (void)!write(fds[1], line.data(), line.size());
      close(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    std::string line;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof(buffer))) > 0;)
      line.append(buffer, got);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    BoundedRun run;
    run.instance = instance.name;
    StringRef rest = line;
    auto [secondsText, afterSeconds] = rest.split(' ');
    auto [peakText, result] = afterSeconds.split(' ');
    if (secondsText.getAsDouble(run.seconds) ||
        peakText.getAsDouble(run.peakMiB))
      run.result = "child ended without a result (status " +
                   std::to_string(status) + ")";
    else
      run.result = result.str();
    runs.push_back(run);
  }

  out << "| instance | limit s | wall s | overrun | peak MiB | result |\n"
      << "|---|---:|---:|---:|---:|---|\n";
  double worst = 0;
  for (const BoundedRun &run : runs) {
    double overrun = (run.seconds - o.boundedLimit) / o.boundedLimit;
    worst = std::max(worst, overrun);
    out << "| " << run.instance << " | " << fmt(o.boundedLimit, "%.1f") << " | "
        << fmt(run.seconds, "%.2f") << " | " << fmt(100 * overrun, "%+.0f")
        << " % | " << fmt(run.peakMiB, "%.0f") << " | " << run.result << " |\n";
  }
  out << "\nworst time-limit overrun: " << fmt(100 * worst, "%+.0f")
      << " % (target <= +10 %)\n\n";
  return runs;
}

} // namespace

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
                                        {"limit", o.boundedLimit},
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
