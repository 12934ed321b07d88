//===- ConcurrencyTest.cpp - Verification on several threads --------------===//
//
// Instances are isolated from above, so a multithreaded context verifies the
// instances of a module in parallel. The results must be those of a context
// without threads.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Passes.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Threading.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Pass/PassManager.h"
#include "mlir/Pass/PassRegistry.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/FormatVariadic.h"
#include "llvm/Support/ThreadPool.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

constexpr unsigned kNumInstances = 256;
constexpr unsigned kOpsPerInstance = 16;

/// The faults an instance may carry, each caught by a different check: the
/// symbol uses, the dependence numbering, the instance's containment rule
/// and the property constraints.
enum class Fault {
  None,
  UnknownOperatorType,
  UnknownSource,
  OperandIndexOutOfBounds,
  Interleaved,
  GraphBeforeLibrary,
  NotADependence,
};

/// How each fault is written and what it leads to.
struct FaultCase {
  Fault fault;
  /// The line that replaces the middle operation, {0} its number and {1}
  /// the one before; null when the fault is in the instance's layout.
  const char *line;
  /// A part of the message the fault leads to.
  const char *message;
};
const FaultCase kFaults[] = {
    {Fault::UnknownOperatorType,
     "    %v{0} = operation<@nosuch> @op{0}(%v{1})\n",
     "Linked operator type property references invalid operator type: "
     "@nosuch"},
    {Fault::UnknownSource,
     "    %v{0} = operation<@add> @op{0}(%v{1}, @nosuch)\n",
     "Auxiliary dependence references invalid source operation: @nosuch"},
    {Fault::OperandIndexOutOfBounds,
     "    %v{0} = \"ssp.operation\"(%v{1}) <{{dependences = "
     "[#ssp.dependence<1>], sym_name = \"op{0}\"}> : (none) -> none\n",
     "Operand index is out of bounds for def-use dependence attribute"},
    {Fault::Interleaved, "    %v{0} = operation<@add> @op{0}(@op0, %v{1})\n",
     "Auxiliary dependence from @op0 is interleaved with SSA operands"},
    {Fault::GraphBeforeLibrary, nullptr,
     "must contain the 'library' op followed by the 'graph' op"},
    {Fault::NotADependence,
     "    %v{0} = \"ssp.operation\"(%v{1}) <{{dependences = [5 : i32], "
     "sym_name = \"op{0}\"}> : (none) -> none\n",
     "attribute 'dependences' failed to satisfy constraint"},
};

const FaultCase &getFaultCase(Fault fault) {
  return *llvm::find_if(kFaults,
                        [&](const FaultCase &c) { return c.fault == fault; });
}

/// A part of the message each fault leads to.
const char *expectedMessage(Fault fault) {
  return fault == Fault::None ? "" : getFaultCase(fault).message;
}

/// One modulo-scheduling instance: a chain of operations with def-use and
/// auxiliary dependences, linked operator and resource types and a schedule.
/// The fault, if any, sits in the middle of the graph.
std::string instanceText(unsigned idx, Fault fault) {
  std::string text;
  llvm::raw_string_ostream os(text);
  std::string library = R"(  library {
    operator_type @add [latency<1>, incDelay<0.5 : f32>]
    operator_type @mul [latency<3>]
  }
)";
  os << llvm::formatv("ssp.instance @i{0} of \"ModuloProblem\" [II<2>] {{\n",
                      idx);
  if (fault != Fault::GraphBeforeLibrary)
    os << library;
  os << "  resource {\n    resource_type @port [limit<1>]\n  }\n";
  os << "  graph {\n";
  os << "    %v0 = operation<@mul> @op0() uses[@port] [t<0>]\n";
  for (unsigned op = 1; op < kOpsPerInstance; ++op) {
    if (op == kOpsPerInstance / 2 && fault != Fault::None &&
        fault != Fault::GraphBeforeLibrary) {
      os << llvm::formatv(getFaultCase(fault).line, op, op - 1);
      continue;
    }
    os << llvm::formatv("    %v{0} = operation<@{1}> @op{0}(%v{2}, @op{3} "
                        "[dist<1>]) [t<{4}>]\n",
                        op, op % 2 ? "add" : "mul", op - 1, op / 2, op * 2);
  }
  os << "  }\n";
  if (fault == Fault::GraphBeforeLibrary)
    os << library;
  os << "}\n";
  return text;
}

std::string moduleText(llvm::function_ref<Fault(unsigned)> faultOf) {
  std::string text;
  for (unsigned idx = 0; idx < kNumInstances; ++idx)
    text += instanceText(idx, faultOf(idx));
  return text;
}

std::string describe(Diagnostic &diag) {
  std::string text;
  llvm::raw_string_ostream os(text);
  os << diag.getLocation() << ": " << diag;
  for (Diagnostic &note : diag.getNotes())
    os << "\n  note: " << note.getLocation() << ": " << note;
  return text;
}

/// A context with the dialect, recording diagnostics from any thread.
class RecordingContext {
public:
  /// With `threads` > 0 the context verifies on a pool of that many threads
  /// (even on a machine with fewer cores); with 0 it has no threads.
  explicit RecordingContext(unsigned threads)
      : pool(llvm::hardware_concurrency(threads ? threads : 1)),
        context(MLIRContext::Threading::DISABLED) {
    context.loadDialect<SSPDialect>();
    if (threads)
      context.setThreadPool(pool);
    handler.emplace(&context, [this](Diagnostic &diag) {
      std::lock_guard<std::mutex> lock(mutex);
      diagnostics.push_back(describe(diag));
    });
  }

  OwningOpRef<ModuleOp> parse(StringRef text) {
    ParserConfig config(&context, /*verifyAfterParse=*/false);
    return parseSourceString<ModuleOp>(text, config, "instances.mlir");
  }

  std::vector<std::string> takeDiagnostics() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(diagnostics, {});
  }

private:
  // Declared first, so that the context never outlives its pool.
  llvm::DefaultThreadPool pool;

public:
  MLIRContext context;

private:
  std::optional<ScopedDiagnosticHandler> handler;
  std::mutex mutex;
  std::vector<std::string> diagnostics;
};

struct Outcome {
  bool succeeded;
  std::vector<std::string> diagnostics;
};

/// Parses the text and verifies the module as a whole.
Outcome verifyModule(RecordingContext &rc, StringRef text) {
  OwningOpRef<ModuleOp> module = rc.parse(text);
  EXPECT_TRUE(module) << "the test input must parse";
  if (!module)
    return {false, rc.takeDiagnostics()};
  EXPECT_EQ(module->getBody()->getOperations().size(), kNumInstances);
  bool ok = succeeded(verify(*module));
  return {ok, rc.takeDiagnostics()};
}

std::vector<std::string> sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

class ConcurrencyTest : public ::testing::Test {
protected:
  RecordingContext serial{0};
  RecordingContext parallel{8};
};

/// Runs `pipeline` (passes on the module) on the module of `text`: whether it
/// succeeded, the diagnostics in the order they were reported, and the module
/// printed.
struct PipelineRun {
  bool succeeded;
  std::vector<std::string> diagnostics;
  std::string printed;
};
PipelineRun runPipeline(RecordingContext &rc, StringRef text,
                        StringRef pipeline) {
  OwningOpRef<ModuleOp> module = rc.parse(text);
  EXPECT_TRUE(module && succeeded(verify(*module)));
  if (!module)
    return {false, rc.takeDiagnostics(), ""};
  PassManager pm(&rc.context);
  EXPECT_TRUE(succeeded(parsePassPipeline(pipeline, pm))) << pipeline.str();
  bool ok = succeeded(pm.run(*module));
  std::string printed;
  llvm::raw_string_ostream(printed) << *module;
  return {ok, rc.takeDiagnostics(), printed};
}

// The scheduling passes work on the instances in parallel and report in
// module order: the given schedules (each breaks a dependence) give one
// violation per instance, in the order of a context without threads; the
// schedules written in parallel are those written one by one, and verify.
TEST_F(ConcurrencyTest, SchedulingPassesMatchSerial) {
  registerSSPPasses();
  std::string text = moduleText([](unsigned) { return Fault::None; });

  PipelineRun one = runPipeline(serial, text, "ssp-verify-schedule");
  PipelineRun many = runPipeline(parallel, text, "ssp-verify-schedule");
  EXPECT_FALSE(one.succeeded);
  EXPECT_FALSE(many.succeeded);
  ASSERT_EQ(one.diagnostics.size(), kNumInstances);
  // Each names @op1 of its own instance, the 11th line of its text.
  size_t lines = llvm::count(instanceText(0, Fault::None), '\n');
  for (unsigned idx = 0; idx < kNumInstances; ++idx)
    EXPECT_NE(one.diagnostics[idx].find(
                  llvm::formatv("\"instances.mlir\":{0}:11): operation @op1 "
                                "starts at 2, before its predecessor @op0",
                                11 + idx * lines)
                      .str()),
              std::string::npos)
        << one.diagnostics[idx];
  EXPECT_EQ(many.diagnostics, one.diagnostics);

  const char *schedule = "ssp-schedule{scheduler=ims},ssp-verify-schedule";
  one = runPipeline(serial, text, schedule);
  many = runPipeline(parallel, text, schedule);
  EXPECT_TRUE(one.succeeded);
  EXPECT_TRUE(many.succeeded);
  EXPECT_TRUE(one.diagnostics.empty()) << one.diagnostics.front();
  EXPECT_TRUE(many.diagnostics.empty()) << many.diagnostics.front();
  EXPECT_EQ(many.printed, one.printed);
  EXPECT_NE(one.printed, text);
}

TEST_F(ConcurrencyTest, ValidModuleVerifiesOnBoth) {
  std::string text = moduleText([](unsigned) { return Fault::None; });
  Outcome one = verifyModule(serial, text);
  Outcome many = verifyModule(parallel, text);
  EXPECT_TRUE(one.succeeded);
  EXPECT_TRUE(many.succeeded);
  EXPECT_TRUE(one.diagnostics.empty());
  EXPECT_TRUE(many.diagnostics.empty());
}

// One invalid instance among valid ones: whichever thread verifies it, the
// same single diagnostic results, with the same location.
TEST_F(ConcurrencyTest, OneInvalidInstanceGivesTheSameDiagnostic) {
  for (const FaultCase &c : kFaults) {
    Fault fault = c.fault;
    std::string text = moduleText([&](unsigned idx) {
      return idx == kNumInstances * 2 / 3 ? fault : Fault::None;
    });
    Outcome one = verifyModule(serial, text);
    Outcome many = verifyModule(parallel, text);
    SCOPED_TRACE(expectedMessage(fault));
    EXPECT_FALSE(one.succeeded);
    EXPECT_FALSE(many.succeeded);
    ASSERT_EQ(one.diagnostics.size(), 1u);
    EXPECT_NE(one.diagnostics[0].find(expectedMessage(fault)),
              std::string::npos)
        << one.diagnostics[0];
    EXPECT_EQ(many.diagnostics, one.diagnostics);
  }
}

/// Every seventh instance is invalid, cycling through the faults.
Fault manyFaults(unsigned idx) {
  if (idx % 7 != 3)
    return Fault::None;
  return kFaults[(idx / 7) % std::size(kFaults)].fault;
}

// Every invalid instance is reported, in module order, whichever thread
// verifies it.
TEST_F(ConcurrencyTest, ManyInvalidInstancesGiveTheSameDiagnostics) {
  std::string text = moduleText(manyFaults);
  Outcome one = verifyModule(serial, text);
  Outcome many = verifyModule(parallel, text);
  EXPECT_FALSE(one.succeeded);
  EXPECT_FALSE(many.succeeded);
  unsigned numInvalid = 0;
  for (unsigned idx = 0; idx < kNumInstances; ++idx)
    if (Fault fault = manyFaults(idx); fault != Fault::None) {
      ASSERT_LT(numInvalid, one.diagnostics.size());
      EXPECT_NE(one.diagnostics[numInvalid].find(expectedMessage(fault)),
                std::string::npos)
          << one.diagnostics[numInvalid];
      ++numInvalid;
    }
  EXPECT_EQ(one.diagnostics.size(), numInvalid);
  EXPECT_EQ(many.diagnostics, one.diagnostics);
}

// Verifying every instance on its own, the instances spread over the threads
// of the pool, reports every invalid instance exactly as without threads.
TEST_F(ConcurrencyTest, ManyInvalidInstancesVerifiedOneByOne) {
  std::string text = moduleText(manyFaults);

  OwningOpRef<ModuleOp> serialModule = serial.parse(text);
  ASSERT_TRUE(serialModule);
  std::vector<bool> serialResults;
  for (Operation &instance : *serialModule->getBody())
    serialResults.push_back(succeeded(verify(&instance)));
  std::vector<std::string> serialDiagnostics = serial.takeDiagnostics();

  OwningOpRef<ModuleOp> parallelModule = parallel.parse(text);
  ASSERT_TRUE(parallelModule);
  std::vector<Operation *> instances;
  for (Operation &instance : *parallelModule->getBody())
    instances.push_back(&instance);
  std::vector<char> parallelResults(instances.size());
  parallelFor(&parallel.context, 0, instances.size(), [&](size_t idx) {
    parallelResults[idx] = succeeded(verify(instances[idx]));
  });
  std::vector<std::string> parallelDiagnostics = parallel.takeDiagnostics();

  unsigned numInvalid = 0;
  for (unsigned idx = 0; idx < kNumInstances; ++idx) {
    EXPECT_EQ(serialResults[idx], manyFaults(idx) == Fault::None) << idx;
    EXPECT_EQ(bool(parallelResults[idx]), serialResults[idx]) << idx;
    numInvalid += manyFaults(idx) != Fault::None;
  }
  EXPECT_EQ(serialDiagnostics.size(), numInvalid);
  EXPECT_EQ(sorted(parallelDiagnostics), sorted(serialDiagnostics));
}

// Printing reads the ops only; instances printed on several threads at once
// give the text they give one by one.
TEST_F(ConcurrencyTest, ParallelPrintingMatchesSerialPrinting) {
  std::string text = moduleText([](unsigned) { return Fault::None; });
  OwningOpRef<ModuleOp> module = parallel.parse(text);
  ASSERT_TRUE(module);
  std::vector<Operation *> instances;
  for (Operation &instance : *module->getBody())
    instances.push_back(&instance);

  auto printOne = [](Operation *op) {
    std::string printed;
    llvm::raw_string_ostream os(printed);
    op->print(os, OpPrintingFlags().assumeVerified());
    return printed;
  };
  std::vector<std::string> one, many(instances.size());
  for (Operation *instance : instances)
    one.push_back(printOne(instance));
  parallelFor(&parallel.context, 0, instances.size(),
              [&](size_t idx) { many[idx] = printOne(instances[idx]); });
  EXPECT_EQ(many, one);
  EXPECT_NE(one.front().find("operation<@mul> @op0() uses[@port] [t<0>]"),
            std::string::npos)
      << one.front();
}

} // namespace
