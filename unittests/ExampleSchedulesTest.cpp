//===- ExampleSchedulesTest.cpp - The shipped examples are solved ---------===//
//
// Every modulo problem in examples/ carries a valid solution: each
// dependence u -> v with distance d satisfies
// t(v) + d * II >= t(u) + latency(u), and in every modulo slot no resource
// type is used more often than its limit.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mlir;
using namespace orvane::ssp;

namespace {

// Parses each .mlir file directly inside the examples directory and recomputes the constraints
// from the start times written there. checkModuloSchedule handles one instance: it gathers
// resource limits, then the start time and latency of each operation, and only when these are
// complete checks the dependences and counts resource uses per slot. The fixture joins the reports
// of all instances in a module, so an empty list means a valid file. A second test feeds in a bad
// schedule, to show that an empty list is not simply what the checker returns for everything.
template <typename AttrT> AttrT getProperty(ArrayAttr properties) {
  if (properties)
    for (Attribute property : properties)
      if (auto found = dyn_cast<AttrT>(property))
        return found;
  return {};
}

/// Returns one line per violated constraint of the instance's solution.
std::vector<std::string> checkModuloSchedule(InstanceOp instance) {
  std::vector<std::string> violations;
  auto report = [&](const Twine &message) {
    violations.push_back(message.str());
  };
  auto ii =
      getProperty<InitiationIntervalAttr>(instance.getSspPropertiesAttr());
  // Zero is refused along with a missing value because the interval is the divisor when start
  // times are mapped to slots.
  if (!ii || ii.getValue() == 0)
    return {"instance has no initiation interval"};
  int64_t interval = ii.getValue();

  SymbolTableCollection tables;
  DependenceGraphOp graph = instance.getDependenceGraph();
  OperatorLibraryOp library = instance.getOperatorLibrary();
  // A resource type without a limit gets no entry. The final lookup then yields 0, so any use of
  // such a type is reported.
  llvm::StringMap<int64_t> limits;
  for (auto resources : instance.getBody().getOps<ResourceLibraryOp>())
    for (auto type : resources.getBody().getOps<ResourceTypeOp>())
      if (auto limit = getProperty<LimitAttr>(type.getSspPropertiesAttr()))
        limits[type.getSymName()] = limit.getValue();

  // Filled for the whole graph before any dependence is checked, since a recurrence may name an
  // operation that comes later, or the operation itself.
  llvm::DenseMap<Operation *, int64_t> start, latency;
  for (auto op : graph.getBody().getOps<OperationOp>()) {
    std::string name = op.getSymName() ? op.getSymName()->str() : "<unnamed>";
    auto t = getProperty<StartTimeAttr>(op.getSspPropertiesAttr());
    auto opr = op.getLinkedOperatorTypeAttr();
    auto type =
        opr ? tables.lookupSymbolIn<OperatorTypeOp>(library, opr.getValue())
            : OperatorTypeOp();
    auto lat =
        type ? getProperty<LatencyAttr>(type.getSspPropertiesAttr()) : nullptr;
    // The loop carries on after a report, so one run lists every operation with incomplete data.
    if (!t || !lat) {
      report(name + ": no start time or no operator type with a latency");
      continue;
    }
    start[op] = t.getValue();
    latency[op] = lat.getValue();
  }
  // Going on would let operator[] insert 0 for the missing entries and report violations that are
  // not real.
  if (!violations.empty())
    return violations;

  llvm::DenseMap<std::pair<StringRef, int64_t>, int64_t> usage;
  for (auto op : graph.getBody().getOps<OperationOp>()) {
    // A dependence without a distance counts as distance 0. With II 2, @c at 2 depending on itself
    // at distance 1 gives 2 + 1 * 2 = 4, less than 2 + 3 = 5, so it is reported.
    auto check = [&](Operation *source, ArrayAttr properties) {
      auto dist = getProperty<DistanceAttr>(properties);
      int64_t distance = dist ? dist.getValue() : 0;
      if (start[op] + distance * interval < start[source] + latency[source])
        report(Twine(op.getSymName().value_or("<unnamed>")) +
               " starts too early after " +
               cast<OperationOp>(source).getSymName().value_or("<unnamed>"));
    };
    // One entry per operand, null by default, so an operand without an explicit dependence
    // attribute is still checked, at distance 0.
    llvm::SmallVector<ArrayAttr> operandProperties(op->getNumOperands());
    if (auto dependences = op.getDependences()) {
      for (auto dependence : dependences->getAsRange<DependenceAttr>()) {
        if (FlatSymbolRefAttr ref = dependence.getSourceRef())
          check(tables.lookupSymbolIn<OperationOp>(graph, ref),
                dependence.getProperties());
        else
          operandProperties[dependence.getOperandIdx()] =
              dependence.getProperties();
      }
    }
    for (auto [operand, properties] :
         llvm::zip(op->getOperands(), operandProperties))
      check(operand.getDefiningOp(), properties);

    // The slot is the start time modulo II: with II 2, starts 0 and 2 both land in slot 0, while
    // start 1 lands in slot 1.
    if (auto rsrcs = op.getLinkedResourceTypesAttr())
      for (auto ref : rsrcs.getValue().getAsRange<SymbolRefAttr>())
        ++usage[{ref.getLeafReference().getValue(), start[op] % interval}];
  }
  // DenseMap iteration order is unspecified, so several resource violations may be reported in any
  // order.
  for (auto &[key, count] : usage)
    if (count > limits.lookup(key.first))
      report(key.first + " used " + Twine(count) + " times in slot " +
             Twine(key.second));
  return violations;
}

class ExampleSchedulesTest : public ::testing::Test {
protected:
  ExampleSchedulesTest() { context.loadDialect<SSPDialect>(); }

  std::vector<std::string> check(OwningOpRef<ModuleOp> &module) {
    std::vector<std::string> violations;
    module->walk([&](InstanceOp instance) {
      for (std::string &violation : checkModuloSchedule(instance))
        violations.push_back(std::move(violation));
    });
    return violations;
  }

  // Owns the attributes and types of the parsed modules and must outlive them; the modules are
  // locals of the test bodies and are destroyed first.
  MLIRContext context;
};

TEST_F(ExampleSchedulesTest, ShippedExamplesAreValidModuloSchedules) {
  llvm::SmallString<128> dir(ORVANESSP_SOURCE_DIR);
  llvm::sys::path::append(dir, "examples");
  std::error_code ec;
  unsigned numChecked = 0;
  // An error from opening or advancing the iterator ends the loop, so ec has to be checked again
  // afterwards.
  for (llvm::sys::fs::directory_iterator it(dir, ec), end; it != end && !ec;
       it.increment(ec)) {
    if (llvm::sys::path::extension(it->path()) != ".mlir")
      continue;
    OwningOpRef<ModuleOp> module =
        parseSourceFile<ModuleOp>(it->path(), &context);
    ASSERT_TRUE(module) << it->path();
    for (const std::string &violation : check(module))
      ADD_FAILURE() << it->path() << ": " << violation;
    ++numChecked;
  }
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_GE(numChecked, 2u) << "no examples found in " << dir.str().str();
}

TEST_F(ExampleSchedulesTest, CheckerFindsViolations) {
  // @b starts one cycle before @a's result (latency 2) is ready, @c's
  // recurrence (latency 3) does not fit into II 2, and @a and @c share the
  // single port in slot 0.
  OwningOpRef<ModuleOp> module = parseSourceString<ModuleOp>(R"mlir(
    ssp.instance of "ModuloProblem" [II<2>] {
      library {
        operator_type @load [latency<2>]
        operator_type @slow [latency<3>]
      }
      resource { resource_type @port [limit<1>] }
      graph {
        %a = operation<@load> @a() uses[@port] [t<0>]
        operation<@load> @b(%a) uses[@port] [t<1>]
        operation<@slow> @c(@c [dist<1>]) uses[@port] [t<2>]
      }
    }
  )mlir",
                                                             &context);
  ASSERT_TRUE(module);
  std::vector<std::string> violations = check(module);
  // The indices below rely on dependence reports coming first, in graph order, and on there being
  // a single resource violation. @b's use of the port is alone in slot 1.
  ASSERT_EQ(violations.size(), 3u);
  EXPECT_EQ(violations[0], "b starts too early after a");
  EXPECT_EQ(violations[1], "c starts too early after c");
  EXPECT_EQ(violations[2], "port used 2 times in slot 0");
}

} // namespace
