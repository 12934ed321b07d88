//===- MaterializeTest.cpp - From a view to an ssp.instance and back ------===//

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"

#include <gtest/gtest.h>

using namespace orvane::ssp;
using namespace orvane::ssp::sched;

namespace {

// A context with the dialect and a module to write instances into.
class MaterializeTest : public ::testing::Test {
protected:
  MaterializeTest() : builder(&context) {
    context.loadDialect<SSPDialect>();
    module = mlir::ModuleOp::create(builder.getUnknownLoc());
    builder.setInsertionPointToEnd(module->getBody());
  }

  mlir::MLIRContext context;
  mlir::OpBuilder builder;
  mlir::OwningOpRef<mlir::ModuleOp> module;
};

// What is written reads back as the same view: types with their
// properties, resources (an operator type with a limit stays one), operand
// and auxiliary dependences with distances, the solution and the II; the
// extras hook sees every operation.
TEST_F(MaterializeTest, RoundTrip) {
  Problem problem;
  problem.instanceName = "loop";
  problem.problemName = "ModuloProblem";
  problem.kind = ProblemKind::ModuloProblem;
  unsigned load = problem.addOperatorType("load", 2, 0.25, 0.5);
  unsigned mul = problem.addOperatorType("mul", 3);
  problem.operatorTypes[mul].limit = 1;
  unsigned port = problem.addResource("port", 1);
  problem.addOperation("a", load, {port});
  problem.addOperation("b", mul);
  problem.addOperation("c", load, {port});
  problem.addDependence(0, 1);
  problem.addDependence(1, 2);
  problem.addDependence(0, 2, 1);
  problem.addDependence(2, 0, 1, /*isAuxiliary=*/true);
  problem.addDependence(0, 2, 0, /*isAuxiliary=*/true);
  problem.finalize();
  const unsigned starts[] = {0, 2, 5};
  for (unsigned i = 0; i < 3; ++i)
    problem.operations[i].startTime = starts[i];
  problem.initiationInterval = 8;
  ASSERT_FALSE(verifySolution(problem)) << verifySolution(problem)->message;

  MaterializeOptions options;
  options.operatorLibraryName = "ops";
  std::vector<unsigned> decorated;
  options.decorateOperation = [&](unsigned i, OperationOp op) {
    decorated.push_back(i);
    op->setAttr("note", builder.getStringAttr("from the test"));
  };
  InstanceOp instance =
      materializeProblem(builder, builder.getUnknownLoc(), problem, options);
  ASSERT_TRUE(mlir::succeeded(mlir::verify(*module)));
  EXPECT_EQ(decorated, (std::vector<unsigned>{0, 1, 2}));

  std::unique_ptr<Problem> read = buildProblem(instance);
  EXPECT_FALSE(verifySolution(*read));
  EXPECT_EQ(read->instanceName, "loop");
  EXPECT_EQ(read->kind, ProblemKind::ModuloProblem);
  EXPECT_EQ(read->initiationInterval, 8u);
  ASSERT_EQ(read->operatorTypes.size(), 2u);
  EXPECT_EQ(read->operatorTypes[0].incomingDelay, 0.25);
  EXPECT_EQ(read->operatorTypes[0].outgoingDelay, 0.5);
  EXPECT_EQ(read->operatorTypes[1].limit, 1u);
  ASSERT_EQ(read->resources.size(), problem.resources.size());
  // The view reads dependences by target; the same set as written.
  auto key = [](const Dependence &d) {
    return std::make_tuple(d.target, d.isAuxiliary, d.source, d.distance);
  };
  std::vector<std::tuple<unsigned, bool, unsigned, unsigned>> want, got;
  for (const Dependence &d : problem.dependences)
    want.push_back(key(d));
  for (const Dependence &d : read->dependences)
    got.push_back(key(d));
  llvm::sort(want);
  llvm::sort(got);
  EXPECT_EQ(got, want);
  for (unsigned i = 0; i < problem.size(); ++i) {
    EXPECT_EQ(read->operations[i].name, problem.operations[i].name);
    EXPECT_EQ(read->operations[i].startTime, problem.operations[i].startTime);
    EXPECT_EQ(read->operations[i].resources.size(),
              problem.operations[i].resources.size());
    EXPECT_TRUE(read->operations[i].op->hasAttr("note"));
  }
}

// A value dependence whose source comes at or after its target cannot be an
// operand (SSA values are defined before their use): it is written as a
// reference to its source, with its distance, and the instance verifies.
TEST_F(MaterializeTest, ValueDependenceOnALaterOperation) {
  Problem problem;
  problem.instanceName = "loop";
  problem.problemName = "CyclicProblem";
  problem.kind = ProblemKind::CyclicProblem;
  unsigned add = problem.addOperatorType("add", 1);
  problem.addOperation("a", add);
  problem.addOperation("b", add);
  problem.addDependence(0, 1);
  problem.addDependence(1, 0, 1); // b's value, read by a one iteration on
  problem.addDependence(1, 1, 2); // b's value, read by b itself
  problem.finalize();
  problem.operations[0].startTime = 0;
  problem.operations[1].startTime = 1;
  problem.initiationInterval = 2;
  ASSERT_FALSE(verifySolution(problem)) << verifySolution(problem)->message;

  InstanceOp instance =
      materializeProblem(builder, builder.getUnknownLoc(), problem);
  ASSERT_TRUE(mlir::succeeded(mlir::verify(*module)));
  std::unique_ptr<Problem> read = buildProblem(instance);
  ASSERT_TRUE(read);
  EXPECT_FALSE(verifySolution(*read));
  std::vector<std::tuple<unsigned, unsigned, unsigned>> got;
  for (const Dependence &d : read->dependences)
    got.emplace_back(d.source, d.target, d.distance);
  llvm::sort(got);
  EXPECT_EQ(got, (std::vector<std::tuple<unsigned, unsigned, unsigned>>{
                     {0, 1, 0}, {1, 0, 1}, {1, 1, 2}}));
}

} // namespace
