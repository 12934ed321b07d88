//===- QualityInstances.cpp - The instances of the quality suite ----------===//
//
// Generated instances of every model, the loops imported from the C and
// MLIR examples (through the tools of the same build), the example
// instances, and files given on the command line.
//
//===----------------------------------------------------------------------===//

#include "../SchedInstanceGenerators.h"
#include "Parsing.h"
#include "QualitySuite.h"
#include "SchedulerRuns.h"

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Program.h"

#include <algorithm>
#include <map>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

/// Runs a shell-less command.
static bool runTool(const std::vector<std::string> &argv, std::string &error) {
  // The references point into `argv`, which outlives the call. args[0] serves as both the program
  // path and the first argument the tool sees.
  std::vector<StringRef> args(argv.begin(), argv.end());
  std::string message;
  // The tool inherits this process's environment and its standard streams are not redirected. The
  // two zeros mean no time limit and no memory limit, so a tool that hangs blocks the import.
  int rc = llvm::sys::ExecuteAndWait(args[0], args, std::nullopt, {}, 0, 0,
                                     &message);
  // A negative code means that the program could not be run or that it crashed; `message` then
  // carries the reason.
  if (rc != 0) {
    error = argv[0] + " exited with " + std::to_string(rc) +
            (message.empty() ? "" : ": " + message);
    return false;
  }
  return true;
}

/// Imports the loops of every C kernel and MLIR example into `modules`.
static void importExamples(const Options &o, MLIRContext &ctx,
                           std::vector<OwningOpRef<ModuleOp>> &modules,
                           std::vector<std::string> &sets,
                           std::vector<std::string> &notes) {
  llvm::SmallString<128> tmpDir;
  // The result is an error code, true on failure. The return then skips the example instances
  // below as well, although they need no tool.
  if (llvm::sys::fs::createUniqueDirectory("ssp-bench-sched", tmpDir)) {
    notes.push_back("no temporary directory; examples not imported");
    return;
  }
  auto importFile = [&](const std::string &source, StringRef set,
                        std::vector<std::vector<std::string>> commands,
                        const std::string &output) {
    // The commands form a chain in which a later one reads the file an earlier one wrote, so the
    // first failure ends this source. It costs one note, and the other sources are still imported.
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
    // `modules` and `sets` must grow together, since collectQualityInstances reads the set of
    // modules[m] from sets[m].
    modules.push_back(std::move(module));
    sets.push_back(set.str());
  };
  auto listDir = [](const std::string &dir, StringRef ext) {
    std::vector<std::string> files;
    std::error_code ec;
    // A directory that is missing or cannot be read gives an error in `ec` and thus an empty list,
    // not a failure.
    for (llvm::sys::fs::directory_iterator it(dir, ec), end; it != end && !ec;
         it.increment(ec))
      if (llvm::sys::path::extension(it->path()) == ext)
        files.push_back(it->path());
    // Directory order is not specified; sorting gives the instances the same order on each run.
    std::sort(files.begin(), files.end());
    return files;
  };

  // Clang is looked up by name on the search path, while `translate` is checked as a path.
  auto clang = llvm::sys::findProgramByName(o.clang);
  bool haveTranslate = llvm::sys::fs::can_execute(o.translate);
  std::vector<std::string> cFiles = listDir(o.examplesDir + "/c", ".c");
  // A missing tool is reported once for the whole group instead of once per file, and not at all
  // when there are no C files.
  if (!cFiles.empty() && (!clang || !haveTranslate))
    notes.push_back("C examples not imported: " +
                    std::string(!clang ? o.clang : o.translate) + " not found");
  else
    for (const std::string &file : cFiles) {
      std::string stem = llvm::sys::path::stem(file).str();
      std::string ll = (tmpDir + "/" + stem + ".ll").str();
      std::string mlir = (tmpDir + "/" + stem + ".mlir").str();
      // For fir.c the chain is fir.c to fir.ll to fir.mlir in the temporary directory. Unrolling
      // and loop vectorization are turned off so that the importer sees the loops closer to how
      // the source wrote them.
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
      // The longer suffix keeps this output apart from the .mlir file of a C example with the same
      // stem.
      std::string out = (tmpDir + "/" + stem + ".extracted.mlir").str();
      importFile(file, "mlir",
                 {{o.opt, "--ssp-extract-loops", file, "-o", out}}, out);
    }

  // These files already hold instances and are parsed as they are. The listing does not descend
  // into subdirectories, so the files under c and mlir are not met again.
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
  // Each output was parsed into a module of its own, so the intermediate files are no longer
  // needed.
  llvm::sys::fs::remove_directories(tmpDir);
}

void schedbench::collectQualityInstances(
    const Options &o, MLIRContext &context,
    std::vector<OwningOpRef<ModuleOp>> &modules, QualityData &data) {
  MLIRContext *ctx = &context;
  std::vector<std::string> sets;

  std::vector<GenInstance> generated =
      makeQualitySuite(o.seeds, o.maxDag, o.maxLoop, o.maxHls);
  // Keeps the cycle times by instance name, so that they can be joined again with the instances
  // parsed back from the text.
  std::map<std::string, std::optional<double>> cycleTimes;
  {
    std::vector<const GenInstance *> pointers;
    for (const GenInstance &instance : generated) {
      pointers.push_back(&instance);
      cycleTimes[instance.name] = instance.cycleTime;
    }
    // Printing and parsing back sends the generated instances through the same parser and verifier
    // as those read from files.
    std::string text = printModule(pointers);
    OwningOpRef<ModuleOp> module = parseText(text, *ctx, "generated");
    if (!module)
      fatal("the generated quality suite does not parse and verify");
    modules.push_back(std::move(module));
    sets.push_back("generated");
  }
  if (o.import)
    importExamples(o, *ctx, modules, sets, data.notes);
  // A file named on the command line must load, so a failure is fatal here, while a failed example
  // import only leaves a note.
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
      // `op` is a handle into modules[m], so the caller has to keep `modules` alive for as long as
      // it uses `data`.
      instance.op = op;
      instance.set = sets[m];
      std::unique_ptr<sched::Problem> view = sched::buildProblem(op);
      instance.name = view->instanceName;
      if (!view->kind) {
        data.notes.push_back(instance.name + ": unknown problem name");
        continue;
      }
      instance.kind = *view->kind;
      // The set is tested too, so that an imported instance which happens to share a generated
      // name does not take over its cycle time.
      if (auto it = cycleTimes.find(instance.name);
          it != cycleTimes.end() && instance.set == "generated")
        instance.cycleTime = it->second;
      // Chaining models get a cycle time of 1.0 when none is known. This must come before the
      // input check, which is given the value.
      if (sched::isChaining(instance.kind) && !instance.cycleTime)
        instance.cycleTime = 1.0;
      instance.numOperations = view->operations.size();
      instance.numDependences = view->dependences.size();
      sched::CheckOptions check;
      check.cycleTime = instance.cycleTime;
      // A failed check does not drop the instance: the message is kept for the report and the
      // instance is still added.
      if (auto violation = sched::checkInput(*view, check))
        instance.checkError = violation->message;
      instance.bounds = sched::computeBounds(*view);
      instance.resourceBound = getResourceLatencyBound(*view);
      data.instances.push_back(std::move(instance));
    }
}
