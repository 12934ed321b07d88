//===- InstanceAnalysisTest.cpp - The analyses of one instance ------------===//
//
// The bundle against the analyses it stands for, each computed on its own,
// on random instances before and after scheduling; every schedule verified.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/InstanceAnalysis.h"

#include "ssp/Scheduling/HeuristicSchedulers.h"
#include "ssp/Scheduling/Models.h"

#include "RandomInstances.h"
#include "TestProblems.h"

#include "gtest/gtest.h"

using namespace orvane::ssp::sched;

namespace {
// Compares the figures of an InstanceAnalysis with the same figures computed directly, on random
// problems of three kinds. Bounds, order and components are read before scheduling. Latency, stage
// count, registers and explanation are read only once a scheduler has written its solution into
// the same problem, because they describe that solution. The order is checked by its property
// rather than against another order, since a graph can have several valid ones.
void expectSameBounds(const Bounds &bundle, const Bounds &alone) {
  EXPECT_EQ(bundle.criticalPath, alone.criticalPath);
  EXPECT_EQ(bundle.resMII, alone.resMII);
  EXPECT_EQ(bundle.recMII, alone.recMII);
  EXPECT_EQ(bundle.mii, alone.mii);
  EXPECT_EQ(bundle.criticalPathTooLarge, alone.criticalPathTooLarge);
  EXPECT_EQ(bundle.recMIITooLarge, alone.recMIITooLarge);
  EXPECT_EQ(bundle.recurrence, alone.recurrence);
}

/// The order holds every operation once, each forward dependence from an
/// earlier to a later one.
void expectTopological(const Problem &problem,
                       const std::vector<unsigned> &order) {
  // The right size and no operation twice make the order a permutation, so every position is set
  // before the edges are checked.
  ASSERT_EQ(order.size(), problem.size());
  std::vector<unsigned> position(problem.size(), kNone);
  for (unsigned i = 0; i < order.size(); ++i) {
    ASSERT_EQ(position[order[i]], kNone) << "operation twice in the order";
    position[order[i]] = i;
  }
  // Edges that do not count as forward put no condition on the order, since a dependence with a
  // distance may point back to an earlier operation.
  bool ignore = graph::ignoresDistances(problem);
  for (const Dependence &edge : problem.dependences) {
    if (graph::isForward(edge, ignore)) {
      EXPECT_LT(position[edge.source], position[edge.target]);
    }
  }
}
} // namespace

// Each figure of the bundle is what the analysis of its own computes: on
// the unscheduled instance (bounds, order, components, RecMII) and, asked
// after scheduling, on the solution (latency, stages, registers, why).
TEST(InstanceAnalysisTest, FiguresAreThoseOfTheAnalyses) {
  for (ProblemKind kind :
       {ProblemKind::ModuloProblem, ProblemKind::CyclicProblem,
        ProblemKind::SharedOperatorsProblem}) {
    for (uint64_t seed = 0; seed < 30; ++seed) {
      // The cyclic kind is built without resource limits. The sizes below run from 5 to 34
      // operations.
      unsigned limit = kind == ProblemKind::CyclicProblem ? 0 : 2;
      std::unique_ptr<Problem> problem = test::makeRandomInstance(
          test::makeDataflowShape(kind, 5 + seed % 40, limit, 9), seed);
      SCOPED_TRACE(getProblemKindName(kind).str() + ", seed " +
                   std::to_string(seed));
      // Built before scheduling and kept across it, so the later figures come from the same object
      // that already answered for the unscheduled problem.
      InstanceAnalysis analysis(*problem);
      expectSameBounds(analysis.getBounds(), computeBounds(*problem));
      ASSERT_TRUE(analysis.getOrder());
      expectTopological(*problem, *analysis.getOrder());
      std::vector<unsigned> component;
      // This call also fills component, which the next check compares.
      EXPECT_EQ(analysis.getNumComponents(),
                graph::computeComponents(*problem, component));
      EXPECT_EQ(analysis.getComponents(), llvm::ArrayRef(component));
      // Asked again, the same results, not recomputed.
      EXPECT_EQ(&analysis.getBounds(), &analysis.getBounds());
      EXPECT_EQ(&analysis.getOrder(), &analysis.getOrder());

      bool cyclic = isCyclic(kind);
      // The modulo scheduler is handed the analysis too, so its use of the bundle is covered; the
      // list scheduler works without it.
      llvm::Expected<ScheduleOutcome> outcome =
          cyclic ? scheduleIterativeModulo(*problem, {}, analysis)
                 : scheduleList(*problem, {});
      ASSERT_TRUE(bool(outcome)) << llvm::toString(outcome.takeError());
      std::optional<Violation> violation = verifySolution(*problem);
      ASSERT_FALSE(violation) << violation->message;
      if (cyclic) {
        EXPECT_GE(*problem->initiationInterval, *analysis.getBounds().mii);
        EXPECT_EQ(analysis.getRecurrence().recMII,
                  *analysis.getBounds().recMII);
      }

      EXPECT_EQ(analysis.getLatency(), getScheduleLatency(*problem));
      // The test's own makespan is a second reference, independent of getScheduleLatency.
      EXPECT_EQ(analysis.getLatency(), test::makespan(*problem));
      std::optional<RegisterPressure> alone = computeRegisterPressure(*problem);
      const std::optional<RegisterPressure> &bundled = analysis.getRegisters();
      // Register figures must be present or absent on both sides, so that testing alone is enough
      // before reading bundled.
      ASSERT_EQ(bool(bundled), bool(alone));
      ASSERT_EQ(bool(analysis.getStageCount()), cyclic);
      if (alone) {
        EXPECT_EQ(bundled->maxLive, alone->maxLive);
        EXPECT_EQ(bundled->lifetimeSum, alone->lifetimeSum);
        EXPECT_EQ(bundled->stages, alone->stages);
        EXPECT_EQ(*analysis.getStageCount(), alone->stages);
        uint64_t latest = 0;
        for (const Operation &operation : problem->operations)
          latest = std::max<uint64_t>(latest, *operation.startTime);
        // Stages count the IIs up to the latest start: with II 3 and a latest start at 7, 7 / 3 +
        // 1 = 3 stages, covering steps 0-2, 3-5 and 6-8.
        EXPECT_EQ(alone->stages, latest / *problem->initiationInterval + 1);
      }
      // Explained from freshly computed bounds, so the reference takes nothing from the bundle.
      Explanation why = explainSchedule(*problem, computeBounds(*problem), {});
      EXPECT_EQ(analysis.getExplanation().iiBound, why.iiBound);
      EXPECT_EQ(analysis.getExplanation().ii, why.ii);
      EXPECT_EQ(analysis.getExplanation().path, why.path);
      EXPECT_EQ(analysis.getExplanation().pathLength, why.pathLength);
    }
  }
}
