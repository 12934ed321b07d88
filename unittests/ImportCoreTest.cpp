//===- ImportCoreTest.cpp - The loop model and its instances --------------===//

#include "ssp/Import/LoopModel.h"
#include "ssp/Import/TargetLibrary.h"
#include "ssp/SSPDialect.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/IR/MLIRContext.h"

#include "gtest/gtest.h"

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::import;

namespace {

// Takes small hand-built loops through the import: a LoopModel is filled and finalized,
// buildLoopProblem combines it with a TargetModel into a scheduling problem, and the default
// scheduler solves it. The tests check which dependence survives on a pair of operations, which
// memory resources the arrays become, and how the port options change their limits. The fixture
// supplies the context and the target module that the target models are built on.
class ImportCoreTest : public ::testing::Test {
protected:
  ImportCoreTest() {
    context.getOrLoadDialect<SSPDialect>();
    targetModule = sched::loadTargetLibrary(&context, "");
  }

  // Members are destroyed in reverse order, so the module goes before the context that owns its
  // types and attributes. Keep the context declared first.
  MLIRContext context;
  OwningOpRef<ModuleOp> targetModule;
};

// An assumed dependence also carries a reason; a proven one leaves that field at its default.
LoopDependence memory(unsigned source, unsigned target, unsigned distance,
                      bool assumed) {
  LoopDependence dependence;
  dependence.source = source;
  dependence.target = target;
  dependence.distance = distance;
  dependence.kind = LoopDependence::Kind::Memory;
  dependence.origin = assumed ? DependenceOrigin::Assumed
                              : DependenceOrigin::DependenceAnalysis;
  if (assumed)
    dependence.reason = reason::kMayAlias.str();
  return dependence;
}

// Sets only the two ends and leaves the rest at the defaults of LoopDependence. The tests rely on
// these defaults meaning an operand: kind Value, distance 0, not assumed.
LoopDependence value(unsigned source, unsigned target) {
  LoopDependence dependence;
  dependence.source = source;
  dependence.target = target;
  return dependence;
}

/// A loop of `loads` loads, one per array, and a store of their sum into
/// the last array.
LoopModel makeGather(unsigned loads, Location location) {
  LoopModel model(location);
  model.instanceName = "gather";
  // The bound is inclusive, which gives one array more than there are loads: 3 loads make a0 to
  // a3, and the store writes a3.
  for (unsigned i = 0; i <= loads; ++i)
    model.addArray({"a" + std::to_string(i), false});
  // The loads are added first so that their operation indices equal i, which the dependences below
  // use. With 3 loads, the sum is operation 3 and the store operation 4.
  for (unsigned i = 0; i < loads; ++i)
    model.addOperation({"load" + std::to_string(i), "load", i, true, location});
  unsigned sum =
      model.addOperation({"sum", "add", sched::kNone, true, location});
  unsigned store =
      model.addOperation({"store", "store", loads, false, location});
  for (unsigned i = 0; i < loads; ++i)
    model.addDependence(value(i, sum));
  model.addDependence(value(sum, store));
  model.finalize();
  return model;
}

/// Schedules `problem` with the default scheduler and checks the schedule;
/// the II reached.
unsigned scheduleAndVerify(sched::Problem &problem) {
  llvm::Expected<sched::ScheduleOutcome> outcome =
      sched::schedule(problem, sched::SchedulerOptions());
  // The streamed text is evaluated only when the check fails. takeError then also consumes the
  // error, which an llvm::Expected must have done before it is destroyed.
  EXPECT_TRUE(bool(outcome)) << llvm::toString(outcome.takeError());
  std::optional<sched::Violation> violation = sched::verifySolution(problem);
  EXPECT_FALSE(violation) << violation->message;
  // 0 is no valid II, so a problem left unsolved fails the caller's comparison instead of
  // dereferencing an empty optional.
  return problem.initiationInterval.value_or(0);
}

// Of the dependences on one pair, the binding one stays: the smaller
// distance, and of equal ones the proven; an operand makes the others
// redundant, before or after them.
TEST_F(ImportCoreTest, OneDependencePerPairTheBindingOne) {
  struct Case {
    const char *what;
    // Added in this order, since several cases differ only in which dependence comes first.
    std::vector<LoopDependence> added;
    /// The one left, or none (kind Value: only the operand).
    unsigned distance;
    bool assumed;
    bool onlyOperand;
  };
  // A smaller distance is the stricter constraint: a target that may start at most one II before
  // the source's end also keeps the bound of two IIs. So in the first case the assumed distance 1
  // replaces the proven distance 2.
  const Case cases[] = {
      {"smaller distance wins",
       {memory(0, 1, 2, false), memory(0, 1, 1, true)},
       1,
       true,
       false},
      {"larger distance later is dropped",
       {memory(0, 1, 1, true), memory(0, 1, 3, false)},
       1,
       true,
       false},
      {"proven over assumed at equal distance",
       {memory(0, 1, 1, true), memory(0, 1, 1, false)},
       1,
       false,
       false},
      {"assumed does not replace proven",
       {memory(0, 1, 1, false), memory(0, 1, 1, true)},
       1,
       false,
       false},
      {"operand after memory",
       {memory(0, 1, 0, true), value(0, 1)},
       0,
       false,
       true},
      {"operand before memory",
       {value(0, 1), memory(0, 1, 1, true)},
       0,
       false,
       true},
  };
  Location location = UnknownLoc::get(&context);
  for (const Case &c : cases) {
    LoopModel model(location);
    model.addOperation({"a", "add", sched::kNone, true, location});
    model.addOperation({"b", "add", sched::kNone, true, location});
    for (const LoopDependence &dependence : c.added)
      model.addDependence(dependence);
    model.finalize();
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(model.dependences.size(), 1u) << c.what;
    const LoopDependence &kept = model.dependences.front();
    EXPECT_EQ(kept.kind == LoopDependence::Kind::Value, c.onlyOperand)
        << c.what;
    EXPECT_EQ(kept.distance, c.distance) << c.what;
    EXPECT_EQ(kept.isAssumed(), c.assumed) << c.what;
  }
}

// k arrays read once per iteration, each its own dual-port memory: II 1,
// whatever k; on one shared pool of two ports, ceil((k + 1) / 2).
TEST_F(ImportCoreTest, MemoryPerArrayAndSharedPool) {
  Location location = UnknownLoc::get(&context);
  for (unsigned loads : {1u, 3u, 6u}) {
    LoopModel model = makeGather(loads, location);
    for (MemoryMode mode : {MemoryMode::PerArray, MemoryMode::Shared}) {
      TargetOptions options;
      options.memoryMode = mode;
      TargetModel target(*targetModule, options);
      llvm::Expected<std::unique_ptr<sched::Problem>> problem =
          buildLoopProblem(model, target);
      ASSERT_TRUE(bool(problem)) << llvm::toString(problem.takeError());
      unsigned memories = 0;
      // The problem may hold resources other than memories, so only those with a per-array or
      // shared memory name are counted.
      for (const sched::Resource &resource : (*problem)->resources)
        if (resource.name.starts_with(kMemoryPrefix) ||
            resource.name == kSharedMemoryName) {
          ++memories;
          EXPECT_EQ(resource.limit, std::optional<unsigned>(2));
        }
      bool shared = mode == MemoryMode::Shared;
      // The store's array has a memory of its own, hence loads + 1.
      EXPECT_EQ(memories, shared ? 1u : loads + 1);
      // The loads and the store make loads + 1 accesses, and the second + 1 rounds the division by
      // two ports up. For 1, 3 and 6 loads this gives 2 / 2 = 1, 4 / 2 = 2 and 7 / 2 rounded up to
      // 4.
      EXPECT_EQ(scheduleAndVerify(**problem), shared ? (loads + 1 + 1) / 2 : 1u)
          << loads << " loads, " << (shared ? "shared" : "per array");
    }
  }
}

// Ports of one array from the options, over the target; the other arrays
// keep the default. Each memory is named after its array.
TEST_F(ImportCoreTest, PortsOfOneArray) {
  Location location = UnknownLoc::get(&context);
  LoopModel model = makeGather(3, location);
  TargetOptions options;
  options.memoryPorts["a1"] = 1;
  TargetModel target(*targetModule, options);
  llvm::Expected<std::unique_ptr<sched::Problem>> problem =
      buildLoopProblem(model, target);
  ASSERT_TRUE(bool(problem)) << llvm::toString(problem.takeError());
  const sched::Problem &view = **problem;
  for (unsigned i = 0; i < 4; ++i) {
    // Operations 0 to 2 are the loads of a0 to a2. Operation 3 is the sum, which accesses no
    // array, so the access to a3 is the store at index 4.
    const sched::Operation &operation = view.operations[i < 3 ? i : 4];
    ASSERT_EQ(operation.resources.size(), 1u);
    const sched::Resource &memory = view.resources[operation.resources[0]];
    EXPECT_EQ(memory.name, "mem_a" + std::to_string(i));
    EXPECT_EQ(memory.limit, std::optional<unsigned>(i == 1 ? 1 : 2));
  }
  llvm::StringSet<> arrays;
  // The set leaves out a1, so the port option given above names an unknown array and the check
  // must return an error.
  arrays.insert("a0");
  llvm::Error error = target.checkMemoryPortNames(arrays);
  ASSERT_TRUE(bool(error)) << "a1 is no array of {a0}";
  EXPECT_EQ(llvm::toString(std::move(error)),
            "--memory-ports names 'a1', which is no array of the imported "
            "loops (arrays: a0)");
}

} // namespace
