//===- ssp-bench.cpp - Costs of the dialect against plain MLIR ------------===//
//
// For generated instances of several sizes, measures reading, verifying and
// writing the dialect's text and bytecode, and compares them with the floor:
// the same IR in generic form with every op renamed into an unregistered
// dialect, which MLIR reads without any of the dialect's code for ops.
//
// Times are medians over repeated rounds of all steps, each step run in a
// fresh context. Peak memory is measured once per step in a forked child, on
// a second run of the step: the growth of the resident set between the start
// of the step (after returning free heap memory to the system and resetting
// the high-water mark) and its end.
//
//===----------------------------------------------------------------------===//

#include "InstanceGenerator.h"
#include "ReportText.h"

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/OperationSupport.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/raw_ostream.h"

#if __has_include(<valgrind/callgrind.h>)
// Lets `valgrind --tool=callgrind --collect-atstart=no` profile only the
// measured steps; a no-op outside valgrind.
#include <valgrind/callgrind.h>
#define SSP_BENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define SSP_BENCH_TOGGLE_COLLECT()
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mlir;
using namespace orvane::ssp;
using ssp_bench::sizeLabel;

namespace {

// Exits with status 1. When a step fails inside the forked child of peakGrowthInChild, the parent
// sees that status and reports no memory figure instead of stopping.
[[noreturn]] void fatal(const llvm::Twine &message) {
  llvm::errs() << "ssp-bench: " << message << "\n";
  std::exit(1);
}

//===----------------------------------------------------------------------===//
// Contexts, parsing and sinks
//===----------------------------------------------------------------------===//

/// Single-threaded, so that the numbers do not depend on the core count. The
/// floor context keeps the dialect for the `#ssp.` attributes, which the
/// floor's generic text still holds, and accepts unregistered ops.
std::unique_ptr<MLIRContext> makeContext(bool floor) {
  DialectRegistry registry;
  registry.insert<SSPDialect>();
  auto ctx =
      std::make_unique<MLIRContext>(registry, MLIRContext::Threading::DISABLED);
  // Loads the dialect eagerly. The steps build their context before starting the probe, so this
  // set-up cost stays out of the measured part.
  ctx->loadDialect<SSPDialect>();
  if (floor)
    ctx->allowUnregisteredDialects();
  return ctx;
}

/// Parses text or bytecode held in `buffer`, which must stay alive.
OwningOpRef<ModuleOp> parseBuffer(const llvm::MemoryBuffer &buffer,
                                  MLIRContext &ctx, bool verify) {
  // Text and bytecode both go through parseSourceFile, which tells them apart by their content.
  // The source manager gets a non-owning view of the bytes, so no copy is made and none is
  // measured. On a parse error, or a verifier error when `verify` is set, the returned reference
  // is null, and callers must test it.
  llvm::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer(
      llvm::MemoryBuffer::getMemBuffer(buffer.getMemBufferRef(),
                                       /*RequiresNullTerminator=*/false),
      llvm::SMLoc());
  ScopedDiagnosticHandler handler(&ctx, [](Diagnostic &diag) {
    llvm::errs() << "ssp-bench: " << diag << "\n";
    // Returning success marks the diagnostic as handled, so it is printed once here and not passed
    // on to another handler.
    return success();
  });
  return parseSourceFile<ModuleOp>(sourceMgr, ParserConfig(&ctx, verify));
}

/// A buffered stream that only counts what it is given, so that printing is
/// measured without the cost of keeping the output.
class CountingStream : public llvm::raw_ostream {
public:
  // The 64 KiB buffer is allocated here. Steps construct the stream before starting the probe, so
  // the allocation is not counted.
  CountingStream() { SetBufferSize(1 << 16); }
  // raw_ostream expects its buffer to be empty when the base class is destroyed, and write_impl
  // can no longer be reached from there, so the derived class has to flush.
  ~CountingStream() override { flush(); }
  uint64_t count() { return tell(); }

private:
  void write_impl(const char *, size_t size) override { written += size; }
  uint64_t current_pos() const override { return written; }
  uint64_t written = 0;
};

//===----------------------------------------------------------------------===//
// Time and memory probes
//===----------------------------------------------------------------------===//

long readStatusKiB(const char *field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t length = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0)
      return std::atol(line.c_str() + length);
  return -1;
}

/// Brackets the measured part of a step. In memory mode it also records the
/// resident-set growth over that part.
class Probe {
public:
  explicit Probe(bool memory) : memory(memory) {}

  // The memory set-up comes before the clock is read, so it never enters the time. Trimming the
  // heap first matters: free pages kept from earlier work would otherwise be in the baseline, and
  // a step reusing them would seem to need less memory.
  void start() {
    if (memory) {
      malloc_trim(0);
      // "5" resets the high-water mark to the current resident set.
      std::ofstream("/proc/self/clear_refs") << "5";
      baseKiB = readStatusKiB("VmRSS:");
    }
    // The macro flips the collection state rather than setting it, so each start() must be paired
    // with exactly one stop(). A step that missed one would leave the profiler collecting the
    // wrong parts from then on.
    SSP_BENCH_TOGGLE_COLLECT();
    begin = std::chrono::steady_clock::now();
  }

  void stop() {
    // The clock is read first, so that neither the toggle nor reading the status file counts as
    // time of the step.
    end = std::chrono::steady_clock::now();
    SSP_BENCH_TOGGLE_COLLECT();
    if (memory)
      peakKiB = readStatusKiB("VmHWM:");
  }

  double seconds() const {
    return std::chrono::duration<double>(end - begin).count();
  }
  // Meaningful only in memory mode after start() and stop(); without memory mode both readings
  // stay 0 and so does the result. The value is peak minus baseline: a baseline of 50000 and a
  // high-water mark of 58192 give 8192 KiB, even if the step freed some of that before it ended.
  long peakGrowthKiB() const { return peakKiB - baseKiB; }

private:
  bool memory;
  long baseKiB = 0, peakKiB = 0;
  std::chrono::steady_clock::time_point begin, end;
};

//===----------------------------------------------------------------------===//
// Inputs and steps
//===----------------------------------------------------------------------===//

/// Everything one size needs, made once: the texts, the bytecode and parsed
/// modules for the printing steps.
struct Inputs {
  std::unique_ptr<llvm::MemoryBuffer> text, floorText, opaqueText, bytecode;
  // The contexts are declared before the modules on purpose. Members are destroyed in reverse
  // order, so each module goes before the context that owns its types, attributes and locations.
  std::unique_ptr<MLIRContext> ctx, floorCtx, opaqueCtx;
  OwningOpRef<ModuleOp> module, floorModule, opaqueModule;
};

/// Renames the ops of the dialect in generic text: op names stand in double
/// quotes, attributes after `#`.
std::string renameIntoFloorDialect(StringRef generic) {
  std::string renamed;
  renamed.reserve(generic.size() + generic.size() / 16);
  // The opening quote is part of the pattern, which keeps attributes out: in `"ssp.a"() {k =
  // #ssp.b}` only the op name changes, giving `"sspfloor.a"() {k = #ssp.b}`. The floor context
  // still parses `#ssp.b` with the real dialect.
  StringRef from = "\"ssp.", to = "\"sspfloor.";
  while (!generic.empty()) {
    size_t pos = generic.find(from);
    // When nothing more is found, `pos` is npos and take_front yields the whole rest, so the tail
    // is copied before the loop ends.
    renamed += generic.take_front(pos).str();
    if (pos == StringRef::npos)
      break;
    renamed += to.str();
    generic = generic.drop_front(pos + from.size());
  }
  return renamed;
}

/// The floor text with the dialect's attributes renamed too, so that MLIR
/// reads and prints each of them as opaque text.
std::string renameAttributesIntoFloorDialect(StringRef floor) {
  std::string renamed;
  renamed.reserve(floor.size() + floor.size() / 8);
  StringRef from = "#ssp.", to = "#sspfloor.";
  while (!floor.empty()) {
    size_t pos = floor.find(from);
    renamed += floor.take_front(pos).str();
    if (pos == StringRef::npos)
      break;
    renamed += to.str();
    floor = floor.drop_front(pos + from.size());
  }
  return renamed;
}

/// Gives every operation a start time within its cycle, one of four values.
void addStartTimesInCycle(sched::Problem &problem) {
  static const double values[] = {0.0, 0.25, 0.5, 0.75};
  for (unsigned i = 0; i < problem.size(); ++i)
    problem.operations[i].startTimeInCycle = values[(i * 2654435761u >> 7) % 4];
}

std::string printToString(Operation *op, OpPrintingFlags flags) {
  std::string out;
  llvm::raw_string_ostream os(out);
  op->print(os, flags);
  os.flush();
  return out;
}

// Builds a chain in which each form comes from the one before: generated problem, custom text,
// parsed module, generic text, floor text, opaque floor text. Bytecode is written from the parsed
// module. All forms therefore describe the same instance, which the comparisons rely on. A form
// that fails to parse is fatal, while a failed round trip only warns and measuring goes on.
Inputs makeInputs(unsigned numOperations, bool withStartTimesInCycle) {
  Inputs in;
  bench::GeneratorOptions options;
  options.numOperations = numOperations;
  std::unique_ptr<sched::Problem> problem = bench::generateProblem(options);
  if (withStartTimesInCycle)
    addStartTimesInCycle(*problem);
  std::string text;
  llvm::raw_string_ostream textStream(text);
  bench::printInstance(textStream, *problem);
  textStream.flush();
  // The buffer takes its own copy, since `text` dies with this function while the steps parse from
  // the buffer later. The name given here is what diagnostics show as the file.
  in.text = llvm::MemoryBuffer::getMemBufferCopy(text, "custom.mlir");

  in.ctx = makeContext(/*floor=*/false);
  in.module = parseBuffer(*in.text, *in.ctx, /*verify=*/true);
  if (!in.module)
    fatal("the generated instance does not parse and verify");
  // The generator writes what the printer writes; a difference means that
  // one of them changed.
  if (printToString(*in.module, OpPrintingFlags().assumeVerified()) !=
      in.text->getBuffer())
    llvm::errs() << "ssp-bench: warning: printing the parsed instance does "
                    "not reproduce the generated text\n";

  std::string generic =
      printToString(*in.module, OpPrintingFlags().printGenericOpForm());
  in.floorText = llvm::MemoryBuffer::getMemBufferCopy(
      renameIntoFloorDialect(generic), "floor.mlir");
  in.floorCtx = makeContext(/*floor=*/true);
  // Verification is off because the floor stands for the cost of reading alone. The floor-parse
  // step parses the same way.
  in.floorModule = parseBuffer(*in.floorText, *in.floorCtx, /*verify=*/false);
  if (!in.floorModule)
    fatal("the floor text does not parse");
  if (printToString(*in.floorModule, OpPrintingFlags().printGenericOpForm()) !=
      in.floorText->getBuffer())
    llvm::errs() << "ssp-bench: warning: the floor does not print back "
                    "identically\n";

  in.opaqueText = llvm::MemoryBuffer::getMemBufferCopy(
      renameAttributesIntoFloorDialect(in.floorText->getBuffer()),
      "opaque-floor.mlir");
  in.opaqueCtx = makeContext(/*floor=*/true);
  in.opaqueModule =
      parseBuffer(*in.opaqueText, *in.opaqueCtx, /*verify=*/false);
  if (!in.opaqueModule)
    fatal("the opaque floor text does not parse");
  if (printToString(*in.opaqueModule, OpPrintingFlags().printGenericOpForm()) !=
      in.opaqueText->getBuffer())
    llvm::errs() << "ssp-bench: warning: the opaque floor does not print "
                    "back identically\n";

  std::string bytecode;
  llvm::raw_string_ostream os(bytecode);
  if (failed(writeBytecodeToFile(*in.module, os)))
    fatal("writing bytecode failed");
  os.flush();
  in.bytecode = llvm::MemoryBuffer::getMemBufferCopy(bytecode, "custom.mlirbc");
  return in;
}

// `run` must call start() and stop() on the probe once each, with only the work to be measured
// between them. `name` is the key used by --only, by the result tables and by the ratio rows in
// main, so renaming a step means changing those strings too.
struct Step {
  const char *name;
  std::function<void(Inputs &, Probe &)> run;
};

// Steps call this after stop(), or before start() when it guards their preparation, so the check
// itself is not timed.
void require(bool ok, const char *what) {
  if (!ok)
    fatal(llvm::Twine(what) + " failed");
}

// All steps follow one pattern: prepare, start, work, stop, check. Results of the work are locals
// that outlive stop(), so destroying a module or view is not part of the time. Reading steps make
// a new context on each run; the printing, view and bytecode-write steps reuse the modules kept in
// Inputs. The order here is also the order within a round and in the table.
const std::vector<Step> &steps() {
  static const std::vector<Step> all = {
      {"parse+verify",
       [](Inputs &in, Probe &probe) {
         auto ctx = makeContext(false);
         probe.start();
         OwningOpRef<ModuleOp> module = parseBuffer(*in.text, *ctx, true);
         probe.stop();
         require(bool(module), "parse+verify");
       }},
      {"parse",
       [](Inputs &in, Probe &probe) {
         auto ctx = makeContext(false);
         probe.start();
         OwningOpRef<ModuleOp> module = parseBuffer(*in.text, *ctx, false);
         probe.stop();
         require(bool(module), "parse");
       }},
      {"verify",
       [](Inputs &in, Probe &probe) {
         auto ctx = makeContext(false);
         // Parsing without verification is preparation here, so that the probe sees only the call
         // to verify().
         OwningOpRef<ModuleOp> module = parseBuffer(*in.text, *ctx, false);
         require(bool(module), "parse");
         probe.start();
         LogicalResult result = verify(*module);
         probe.stop();
         require(succeeded(result), "verify");
       }},
      {"floor-parse",
       [](Inputs &in, Probe &probe) {
         auto ctx = makeContext(true);
         probe.start();
         OwningOpRef<ModuleOp> module = parseBuffer(*in.floorText, *ctx, false);
         probe.stop();
         require(bool(module), "floor-parse");
       }},
      {"print",
       [](Inputs &in, Probe &probe) {
         CountingStream os;
         probe.start();
         in.module->print(os, OpPrintingFlags().assumeVerified());
         // Flushing before stop() makes the last partly filled buffer count as part of printing.
         os.flush();
         probe.stop();
       }},
      {"floor-print",
       [](Inputs &in, Probe &probe) {
         CountingStream os;
         probe.start();
         in.floorModule->print(
             os, OpPrintingFlags().printGenericOpForm().assumeVerified());
         os.flush();
         probe.stop();
       }},
      {"opaque-floor-print",
       [](Inputs &in, Probe &probe) {
         CountingStream os;
         probe.start();
         in.opaqueModule->print(
             os, OpPrintingFlags().printGenericOpForm().assumeVerified());
         os.flush();
         probe.stop();
       }},
      {"view",
       [](Inputs &in, Probe &probe) {
         // Takes the first instance at the top level of the module; the module must hold at least
         // one, as begin() is dereferenced without a test.
         InstanceOp instance = *in.module->getOps<InstanceOp>().begin();
         probe.start();
         std::unique_ptr<sched::Problem> view = sched::buildProblem(instance);
         probe.stop();
         require(view && view->size() > 0, "view");
       }},
      {"check",
       [](Inputs &in, Probe &probe) {
         InstanceOp instance = *in.module->getOps<InstanceOp>().begin();
         // The view is built before the probe starts, so this step and verify-solution measure the
         // checks alone and the view step measures the building.
         std::unique_ptr<sched::Problem> view = sched::buildProblem(instance);
         probe.start();
         std::optional<sched::Violation> violation = sched::checkInput(*view);
         probe.stop();
         require(!violation, "check");
       }},
      {"verify-solution",
       [](Inputs &in, Probe &probe) {
         InstanceOp instance = *in.module->getOps<InstanceOp>().begin();
         std::unique_ptr<sched::Problem> view = sched::buildProblem(instance);
         probe.start();
         // An empty optional means the solution holds. The step therefore needs instances that
         // carry a valid solution; any violation ends the run through require().
         std::optional<sched::Violation> violation =
             sched::verifySolution(*view);
         probe.stop();
         require(!violation, "verify-solution");
       }},
      {"bytecode-write",
       [](Inputs &in, Probe &probe) {
         CountingStream os;
         probe.start();
         LogicalResult result = writeBytecodeToFile(*in.module, os);
         os.flush();
         probe.stop();
         require(succeeded(result), "bytecode-write");
       }},
      {"bytecode-read+verify",
       [](Inputs &in, Probe &probe) {
         auto ctx = makeContext(false);
         probe.start();
         OwningOpRef<ModuleOp> module = parseBuffer(*in.bytecode, *ctx, true);
         probe.stop();
         require(bool(module), "bytecode-read+verify");
       }},
  };
  return all;
}

/// Runs `step` once in a forked child and returns the growth of its resident
/// set over the measured part, or -1.
long peakGrowthInChild(const Step &step, Inputs &in) {
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  // Output still buffered at the fork would be copied into the child and could be written twice,
  // so every stream is flushed first.
  llvm::outs().flush();
  llvm::errs().flush();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0)
    return -1;
  if (pid == 0) {
    close(fds[0]);
    // The child maps the libraries' code afresh; a first run faults it in,
    // so that the measured run counts only the memory the step allocates.
    Probe warmUp(/*memory=*/false);
    step.run(in, warmUp);
    // Memory freed by the warm-up goes back to the system in start(), so the second run has to
    // grow the resident set again and its need becomes visible.
    Probe probe(/*memory=*/true);
    step.run(in, probe);
    long growth = probe.peakGrowthKiB();
    ssize_t ignored = write(fds[1], &growth, sizeof(growth));
    (void)ignored;
    // _exit skips static destructors and the flushing of inherited stdio buffers, which belong to
    // the parent.
    _exit(0);
  }
  // The parent must close its copy of the write end. If the child dies before writing, read() then
  // returns 0 at end of file instead of blocking forever, and the growth becomes -1.
  close(fds[1]);
  long growth = -1;
  if (read(fds[0], &growth, sizeof(growth)) != sizeof(growth))
    growth = -1;
  close(fds[0]);
  int status = 0;
  // Reaps the child after its value has been read. A value counts only if the child also ended
  // normally with status 0.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return growth;
}

// Takes a copy because it sorts. `values` must not be empty. An even count averages the middle
// two: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, while {5, 1, 3} gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

//===----------------------------------------------------------------------===//
// Driver
//===----------------------------------------------------------------------===//

/// Small sizes repeat rounds until they take `minSeconds`, within a bound.
constexpr unsigned maxRounds = 100;

// An empty `only` selects all steps, and an empty `writeDir` writes no files.
struct Options {
  std::vector<unsigned> sizes = {10000, 100000, 1000000};
  unsigned reps = 5;
  double minSeconds = 3.0;
  bool memory = true;
  std::vector<std::string> only;
  std::string writeDir;
  bool withStartTimesInCycle = false;
};

void usage() {
  llvm::errs()
      << "usage: ssp-bench [--sizes=N,N,...] [--reps=N] [--min-time=SECONDS]\n"
         "                 [--no-memory] [--only=STEP,STEP,...]\n"
         "                 [--write-inputs=DIR] [--with-z]\n"
         "steps:";
  for (const Step &step : steps())
    llvm::errs() << ' ' << step.name;
  llvm::errs() << "\n";
}

// consume_front strips the prefix only on a match, so inside a branch `arg` holds just the value,
// and otherwise it reaches the next test unchanged. The getAs functions return true on failure.
// Any argument not recognised prints the usage text and exits with 2, or 0 for --help.
Options parseOptions(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    auto parseList = [&](StringRef list) {
      SmallVector<StringRef> parts;
      // Empty parts are dropped, so "10,,20" yields 10 and 20.
      list.split(parts, ',', -1, /*KeepEmpty=*/false);
      return parts;
    };
    if (arg.consume_front("--sizes=")) {
      // The first --sizes drops the defaults and a later one replaces an earlier one, whereas
      // repeated --only options add up.
      options.sizes.clear();
      for (StringRef part : parseList(arg)) {
        unsigned n;
        if (part.getAsInteger(10, n) || n == 0)
          fatal("bad size '" + part + "'");
        options.sizes.push_back(n);
      }
    } else if (arg.consume_front("--reps=")) {
      if (arg.getAsInteger(10, options.reps) || options.reps == 0)
        fatal("bad repetition count '" + arg + "'");
    } else if (arg.consume_front("--min-time=")) {
      if (arg.getAsDouble(options.minSeconds) || options.minSeconds < 0)
        fatal("bad minimum time '" + arg + "'");
    } else if (arg == "--no-memory") {
      options.memory = false;
    } else if (arg.consume_front("--only=")) {
      for (StringRef part : parseList(arg)) {
        // Unknown names are rejected here, since a misspelt step would otherwise just select
        // nothing.
        if (llvm::none_of(steps(),
                          [&](const Step &s) { return part == s.name; }))
          fatal("unknown step '" + part + "'");
        options.only.push_back(part.str());
      }
    } else if (arg == "--with-z") {
      options.withStartTimesInCycle = true;
    } else if (arg.consume_front("--write-inputs=")) {
      options.writeDir = arg.str();
    } else {
      usage();
      std::exit(arg == "--help" ? 0 : 2);
    }
  }
  return options;
}

struct Result {
  double seconds = 0;
  // Stays -1 when memory is not measured or the child failed; the table and the ratios then show
  // "-".
  long peakKiB = -1;
};

void writeFile(const std::string &path, StringRef contents) {
  std::error_code ec;
  llvm::raw_fd_ostream os(path, ec);
  if (ec)
    fatal("cannot write " + path + ": " + ec.message());
  os << contents;
}

} // namespace

using Results = std::map<unsigned, std::map<std::string, Result>>;
using FileSizes = std::map<unsigned, std::array<uint64_t, 3>>;

/// Every selected step at size `n`, in rounds, and its table.
static void measureSize(const Options &options, unsigned n, Results &results,
                        FileSizes &fileSizes, llvm::raw_ostream &out) {
  auto selected = [&](const Step &step) {
    return options.only.empty() || llvm::is_contained(options.only, step.name);
  };
  Inputs in = makeInputs(n, options.withStartTimesInCycle);
  fileSizes[n] = {in.text->getBufferSize(), in.floorText->getBufferSize(),
                  in.bytecode->getBufferSize()};
  if (!options.writeDir.empty()) {
    std::string base = options.writeDir + "/instance-" + std::to_string(n);
    writeFile(base + ".mlir", in.text->getBuffer());
    writeFile(base + ".floor.mlir", in.floorText->getBuffer());
    writeFile(base + ".mlirbc", in.bytecode->getBuffer());
  }

  out << "## N = " << n << "\n\n";
  // Rounds run every step once, so that a change in the machine's load
  // hits all steps alike; small sizes get more rounds.
  std::map<std::string, std::vector<double>> times;
  auto runRound = [&] {
    double total = 0;
    for (const Step &step : steps()) {
      if (!selected(step))
        continue;
      Probe probe(/*memory=*/false);
      step.run(in, probe);
      times[step.name].push_back(probe.seconds());
      total += probe.seconds();
    }
    return total;
  };
  double roundSeconds = runRound();
  unsigned rounds = options.reps;
  if (roundSeconds > 0 && roundSeconds * options.reps < options.minSeconds)
    rounds = std::min<unsigned>(
        maxRounds, static_cast<unsigned>(options.minSeconds / roundSeconds));
  for (unsigned round = 1; round < rounds; ++round)
    runRound();

  out << "| step | median ms | peak MiB |\n|---|---:|---:|\n";
  for (const Step &step : steps()) {
    if (!selected(step))
      continue;
    Result &result = results[n][step.name];
    result.seconds = median(times[step.name]);
    if (options.memory)
      result.peakKiB = peakGrowthInChild(step, in);
    out << "| " << step.name << " | "
        << llvm::format("%.2f", result.seconds * 1e3) << " | ";
    if (result.peakKiB >= 0)
      out << llvm::format("%.1f", result.peakKiB / 1024.0);
    else
      out << "-";
    out << " |\n";
    out.flush();
  }
  out << "\nfile sizes: custom text " << fileSizes[n][0] << " B, floor text "
      << fileSizes[n][1] << " B, bytecode " << fileSizes[n][2] << " B\n\n";
  out.flush();
}

/// The ratios against the targets, one column per size, and the growth
/// from each size to the next one ten times larger.
static void printRatios(const Options &options, Results &results,
                        FileSizes &fileSizes, llvm::raw_ostream &out) {
  // Ratios, one column per size.
  auto have = [&](unsigned n, const char *step) {
    auto it = results[n].find(step);
    return it != results[n].end();
  };
  auto timeRatio = [&](unsigned n, const char *a, const char *b) {
    if (!have(n, a) || !have(n, b) || results[n][b].seconds <= 0)
      return std::string("-");
    std::string s;
    llvm::raw_string_ostream(s)
        << llvm::format("%.2f", results[n][a].seconds / results[n][b].seconds);
    return s;
  };
  auto memoryRatio = [&](unsigned n, const char *a, const char *b) {
    if (!have(n, a) || !have(n, b) || results[n][a].peakKiB < 0 ||
        results[n][b].peakKiB <= 0)
      return std::string("-");
    std::string s;
    llvm::raw_string_ostream(s) << llvm::format(
        "%.2f", double(results[n][a].peakKiB) / results[n][b].peakKiB);
    return s;
  };
  auto sizeRatio = [&](unsigned n) {
    std::string s;
    llvm::raw_string_ostream(s) << llvm::format(
        "%.2f", double(fileSizes[n][2]) / double(fileSizes[n][0]));
    return s;
  };

  out << "## Ratios\n\n| ratio |";
  for (unsigned n : options.sizes)
    out << " N=" << sizeLabel(n) << " |";
  out << " target |\n|---|";
  for (size_t i = 0; i < options.sizes.size(); ++i)
    out << "---:|";
  out << "---|\n";
  auto row = [&](const char *label, const char *target,
                 std::function<std::string(unsigned)> cell) {
    out << "| " << label << " |";
    for (unsigned n : options.sizes)
      out << ' ' << cell(n) << " |";
    out << ' ' << target << " |\n";
  };
  row("parse+verify / floor parse", "<= 1.0 at 10^5, 10^6",
      [&](unsigned n) { return timeRatio(n, "parse+verify", "floor-parse"); });
  row("print / floor generic print", "<= 1.0",
      [&](unsigned n) { return timeRatio(n, "print", "floor-print"); });
  row("print / opaque floor print", "<= 1.0",
      [&](unsigned n) { return timeRatio(n, "print", "opaque-floor-print"); });
  row("view / parse+verify", "<= 0.3 at 10^6",
      [&](unsigned n) { return timeRatio(n, "view", "parse+verify"); });
  row("check / parse+verify", "<= 0.3 at 10^6",
      [&](unsigned n) { return timeRatio(n, "check", "parse+verify"); });
  row("verify-solution / parse+verify", "<= 0.3 at 10^6", [&](unsigned n) {
    return timeRatio(n, "verify-solution", "parse+verify");
  });
  row("bytecode read+verify / parse+verify", "<= 0.35", [&](unsigned n) {
    return timeRatio(n, "bytecode-read+verify", "parse+verify");
  });
  row("bytecode size / text size", "<= 0.35", sizeRatio);
  row("peak memory parse+verify / floor parse", "<= 1.1", [&](unsigned n) {
    return memoryRatio(n, "parse+verify", "floor-parse");
  });

  // Growth from each size to the next one ten times larger.
  for (unsigned n : options.sizes) {
    unsigned big = n * 10;
    if (!results.count(big))
      continue;
    for (const char *step :
         {"verify", "parse+verify", "view", "check", "verify-solution"}) {
      if (!have(n, step) || !have(big, step) || results[n][step].seconds <= 0)
        continue;
      out << "\n"
          << step << " t(" << sizeLabel(big) << ")/t(" << sizeLabel(n) << ") = "
          << llvm::format("%.2f", results[big][step].seconds /
                                      results[n][step].seconds);
      if (StringRef(step) != "parse+verify" && big == 1000000)
        out << " (target <= 11)";
    }
  }
  out << "\n";
}

int main(int argc, char **argv) {
  Options options = parseOptions(argc, argv);
  Results results;
  FileSizes fileSizes;
  llvm::raw_ostream &out = llvm::outs();
  out << "machine: " << sysconf(_SC_NPROCESSORS_ONLN) << " cores, "
      << ssp_bench::cpuModel() << "; single-threaded contexts, medians of "
      << options.reps << " runs\n\n";
  for (unsigned n : options.sizes)
    measureSize(options, n, results, fileSizes, out);
  printRatios(options, results, fileSizes, out);
  return 0;
}
