//===- DependenceGraphTest.cpp - Orders, paths and recurrences ------------===//
//
// The graph routines against naive Bellman-Ford searches on small random
// loops, and the cycles they report against the edges they name.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/DependenceGraph.h"

#include "RandomInstances.h"
#include "ReferenceOracles.h"
#include "TestProblems.h"

#include "gtest/gtest.h"

#include <optional>
#include <set>
#include <tuple>

using namespace orvane::ssp::sched;

namespace {
using test::Edge;

/// Operation i has latency latencies[i].
std::unique_ptr<Problem> makeLoop(ProblemKind kind,
                                  const std::vector<unsigned> &latencies,
                                  const std::vector<Edge> &edges) {
  // One type per operation, so an edge's indices, the latency vector and the operations all count
  // alike, and equal latencies are not merged.
  std::vector<test::Type> types;
  for (unsigned latency : latencies)
    types.push_back({latency});
  return test::makeProblem(kind, types, edges);
}

// The order holds indices into this very problem, so the two travel together; the tests unpack
// both and hand the order back to the graph routines.
struct RandomLoop {
  std::unique_ptr<Problem> problem;
  /// A topological order of its distance-0 edges.
  std::vector<unsigned> order;
};

/// A random loop: distance-0 edges forward in index order, and back (or
/// self) edges of distance 1 to 3.
RandomLoop makeRandomLoop(uint64_t seed) {
  test::RandomShape shape(ProblemKind::CyclicProblem, 1 + seed % 10);
  shape.types.assign(6, {{0, 5}});
  shape.backEdges = {0, shape.size + 1};
  RandomLoop loop{test::makeRandomInstance(shape, seed), {}};
  EXPECT_TRUE(graph::topologicalOrder(*loop.problem, false, loop.order));
  return loop;
}

/// What a dependence asks at `ii`, or of an acyclic view.
int64_t weight(const Problem &problem, const Dependence &edge, uint64_t ii,
               bool ignoreDistances) {
  return test::weightAt(problem, edge, ignoreDistances ? 0 : ii);
}

/// The least labels >= 0 along the edges (reversed when `backward`), or
/// nothing when a cycle keeps raising them.
std::optional<std::vector<int64_t>> naivePaths(const Problem &problem,
                                               uint64_t ii,
                                               bool ignoreDistances,
                                               bool backward) {
  // Backwards, an edge weighs its target's latency: the labels are the
  // tails less the operations' own latencies.
  return test::longestPathLabels(
      problem,
      [&](const Dependence &edge) {
        unsigned from = backward ? edge.target : edge.source;
        int64_t at = ignoreDistances ? 0 : int64_t(ii);
        return std::optional(int64_t(problem.getLatency(from)) -
                             int64_t(edge.distance) * at);
      },
      backward);
}

/// Does the cycle of `edges` close, and what is its weight at `ii`?
std::optional<int64_t> cycleWeight(const Problem &problem,
                                   const std::vector<unsigned> &edges,
                                   uint64_t ii) {
  // An empty list would otherwise pass as a closed cycle of weight 0.
  if (edges.empty())
    return std::nullopt;
  int64_t total = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    const Dependence &edge = problem.dependences[edges[i]];
    // The index wraps, so the last edge must lead back to the first; a lone self edge is compared
    // with itself.
    const Dependence &next = problem.dependences[edges[(i + 1) % edges.size()]];
    if (edge.target != next.source)
      return std::nullopt;
    total += weight(problem, edge, ii, /*ignoreDistances=*/false);
  }
  return total;
}

TEST(DependenceGraphTest, LongestPathsAndTailsMatchBellmanFord) {
  for (int trial = 0; trial < 300; ++trial) {
    auto [problem, order] = makeRandomLoop(trial);
    graph::RecMIIResult recMII = graph::computeRecurrenceMII(*problem);
    ASSERT_EQ(recMII.status, graph::RecMIIResult::Status::Ok);
    for (uint64_t ii : {recMII.recMII, recMII.recMII + 2}) {
      std::vector<int64_t> start, tail;
      EXPECT_TRUE(graph::computeLongestPaths(*problem, ii, order, false, start)
                      .feasible);
      EXPECT_EQ(std::optional(start), naivePaths(*problem, ii, false, false))
          << "trial " << trial << ", II " << ii;
      ASSERT_TRUE(
          graph::computeTails(*problem, ii, order, false, tail).feasible);
      // tail(v) - latency(v) is the backward longest path.
      std::optional<std::vector<int64_t>> expected =
          naivePaths(*problem, ii, false, true);
      ASSERT_TRUE(expected);
      for (unsigned v = 0; v < problem->size(); ++v)
        EXPECT_EQ(tail[v], (*expected)[v] + int64_t(problem->getLatency(v)))
            << "trial " << trial << ", II " << ii << ", operation " << v;
    }
    // Below RecMII both directions find a positive cycle.
    if (recMII.recMII > 1) {
      uint64_t ii = recMII.recMII - 1;
      std::vector<int64_t> labels;
      for (bool backward : {false, true}) {
        graph::LongestPathResult result =
            backward ? graph::computeTails(*problem, ii, order, false, labels)
                     : graph::computeLongestPaths(*problem, ii, order, false,
                                                  labels);
        EXPECT_FALSE(result.feasible);
        std::optional<int64_t> total = cycleWeight(*problem, result.cycle, ii);
        ASSERT_TRUE(total) << "trial " << trial << ": not a closed cycle";
        EXPECT_GT(*total, 0) << "trial " << trial;
      }
    }
  }
}

/// Bellman-Ford with each label raised to its row modulo `ii` (left as it
/// is for a row < 0), from labels 0; nothing when the labels keep rising
/// beyond any schedule's reach.
std::optional<std::vector<int64_t>>
naiveStagedStarts(const Problem &problem, uint64_t ii,
                  const std::vector<int64_t> &rows) {
  auto raise = [&](int64_t value, unsigned v) {
    if (rows[v] < 0)
      return value;
    int64_t mod = int64_t(ii);
    return value + ((rows[v] - value) % mod + mod) % mod;
  };
  size_t n = problem.size();
  std::vector<int64_t> label(n);
  for (unsigned v = 0; v < n; ++v)
    label[v] = raise(0, v);
  // Along a chain of at most n edges, a label exceeds neither the latencies
  // summed nor one II per operation: beyond that, a cycle keeps raising it.
  int64_t bound = int64_t(n + 1) * int64_t(ii);
  for (unsigned v = 0; v < n; ++v)
    bound += problem.getLatency(v);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Dependence &edge : problem.dependences) {
      int64_t candidate = raise(
          label[edge.source] + weight(problem, edge, ii, false), edge.target);
      if (candidate > label[edge.target]) {
        if (candidate > bound)
          return std::nullopt;
        label[edge.target] = candidate;
        changed = true;
      }
    }
  }
  return label;
}

// With rows fixed (and some operations free), the starts are the least ones
// in those rows, as the naive search finds them, or none exist; at the rows of
// the plain longest paths they are those paths.
TEST(DependenceGraphTest, StagedStartsMatchBellmanFord) {
  test::RandomPick pick(23);
  unsigned infeasible = 0;
  for (int trial = 0; trial < 400; ++trial) {
    auto [problem, order] = makeRandomLoop(4000 + trial);
    graph::RecMIIResult recMII = graph::computeRecurrenceMII(*problem);
    ASSERT_EQ(recMII.status, graph::RecMIIResult::Status::Ok);
    uint64_t ii = std::max<uint64_t>(recMII.recMII, 1) + pick(0, 2);
    size_t n = problem->size();
    std::vector<int64_t> plain, staged;
    ASSERT_TRUE(
        graph::computeLongestPaths(*problem, ii, order, false, plain).feasible);

    std::vector<int64_t> own(n), random(n);
    for (unsigned v = 0; v < n; ++v) {
      own[v] = plain[v] % int64_t(ii);
      random[v] = pick(0, ii - 1);
    }
    ASSERT_TRUE(
        graph::computeStagedStarts(*problem, ii, order, own, staged).feasible);
    EXPECT_EQ(staged, plain) << "trial " << trial;

    // Random rows, then the same with every third operation free.
    std::vector<int64_t> mixed = random;
    for (unsigned v = 0; v < n; v += 3)
      mixed[v] = -1;
    for (const std::vector<int64_t> *rows : {&random, &mixed}) {
      std::optional<std::vector<int64_t>> expected =
          naiveStagedStarts(*problem, ii, *rows);
      graph::LongestPathResult result =
          graph::computeStagedStarts(*problem, ii, order, *rows, staged);
      EXPECT_EQ(result.feasible, expected.has_value()) << "trial " << trial;
      if (expected && result.feasible) {
        EXPECT_EQ(staged, *expected) << "trial " << trial;
      } else if (!result.feasible) {
        ++infeasible;
        // The cycle named closes.
        EXPECT_TRUE(cycleWeight(*problem, result.cycle, ii))
            << "trial " << trial;
      }
    }
  }
  // The rows forced some cycles out of reach.
  EXPECT_GT(infeasible, 0u);
}

TEST(DependenceGraphTest, HeightsAndEarliestStartsOverForwardEdges) {
  // Only the distance-0 edges count for a cyclic model; every edge for an
  // acyclic one (here the random loops' forward edges alone).
  for (int trial = 0; trial < 200; ++trial) {
    auto loop = makeRandomLoop(1000 + trial);
    // Named, not bound: the lambdas below capture the problem.
    auto &problem = loop.problem;
    auto &order = loop.order;
    std::vector<uint64_t> height, start, hops;
    graph::computeHeights(*problem, false, order, height);
    graph::computeEarliestStarts(*problem, order, false, start);
    graph::computeEarliestStarts(*problem, order, false, hops,
                                 [](unsigned) { return 1; });
    // Over the forward edges alone: heights are the backward longest paths
    // (each edge weighing its target's latency) plus the own latency.
    auto forward = [&](int64_t w, const Dependence &edge) {
      return edge.distance == 0 ? std::optional(w) : std::nullopt;
    };
    std::optional<std::vector<int64_t>> up = test::longestPathLabels(
        *problem,
        [&](const Dependence &edge) {
          return forward(problem->getLatency(edge.target), edge);
        },
        /*backward=*/true);
    std::optional<std::vector<int64_t>> earliest =
        test::longestPathLabels(*problem, [&](const Dependence &edge) {
          return forward(problem->getLatency(edge.source), edge);
        });
    std::optional<std::vector<int64_t>> steps = test::longestPathLabels(
        *problem, [&](const Dependence &edge) { return forward(1, edge); });
    ASSERT_TRUE(up && earliest && steps);
    std::vector<uint64_t> h, s(earliest->begin(), earliest->end()),
        d(steps->begin(), steps->end());
    for (unsigned v = 0; v < problem->size(); ++v)
      h.push_back((*up)[v] + problem->getLatency(v));
    EXPECT_EQ(height, h) << "trial " << trial;
    EXPECT_EQ(start, s) << "trial " << trial;
    EXPECT_EQ(hops, d) << "trial " << trial;
  }
}

TEST(DependenceGraphTest, RecurrenceBoundsPerComponent) {
  for (int trial = 0; trial < 200; ++trial) {
    auto [problem, order] = makeRandomLoop(2000 + trial);
    std::vector<uint64_t> bound;
    graph::computeRecurrenceBounds(*problem, order, bound);
    std::vector<unsigned> component;
    unsigned numComponents = graph::computeComponents(*problem, component);
    for (unsigned c = 0; c < numComponents; ++c) {
      // The component's own edges as a problem of their own.
      std::vector<unsigned> latencies, localOf(problem->size(), kNone);
      for (unsigned v = 0; v < problem->size(); ++v)
        if (component[v] == c) {
          localOf[v] = latencies.size();
          latencies.push_back(problem->getLatency(v));
        }
      std::vector<Edge> edges;
      for (const Dependence &edge : problem->dependences)
        if (component[edge.source] == c && component[edge.target] == c)
          edges.push_back(
              {localOf[edge.source], localOf[edge.target], edge.distance});
      auto own = makeLoop(ProblemKind::CyclicProblem, latencies, edges);
      uint64_t expected = 0;
      if (!edges.empty())
        for (expected = 1; !naivePaths(*own, expected, false, false);)
          ++expected;
      for (unsigned v = 0; v < problem->size(); ++v)
        if (component[v] == c) {
          EXPECT_EQ(bound[v], expected)
              << "trial " << trial << ", operation " << v;
        }
    }
  }
}

TEST(DependenceGraphTest, AdjacencyHoldsEachEdgeOnceEachWay) {
  for (int trial = 0; trial < 100; ++trial) {
    auto [problem, order] = makeRandomLoop(3000 + trial);
    graph::Adjacency adjacency(*problem);
    using Key = std::tuple<unsigned, unsigned, unsigned, unsigned>;
    std::multiset<Key> expected, in, out;
    for (const Dependence &edge : problem->dependences)
      expected.insert({edge.source, edge.target,
                       problem->getLatency(edge.source), edge.distance});
    for (unsigned v = 0; v < problem->size(); ++v) {
      for (const graph::Adjacency::Edge &edge : adjacency.getIn(v))
        in.insert({edge.other, v, edge.latency, edge.distance});
      for (const graph::Adjacency::Edge &edge : adjacency.getOut(v))
        out.insert({v, edge.other, edge.latency, edge.distance});
    }
    EXPECT_EQ(in, expected) << "trial " << trial;
    EXPECT_EQ(out, expected) << "trial " << trial;
  }
}

// The edges join three operations of latency 1; an edge written without a third number has
// distance 0.
struct ForwardCycleCase {
  const char *why;
  ProblemKind kind;
  std::vector<Edge> edges;
  bool cycle;
};

TEST(DependenceGraphTest, FindForwardCycle) {
  const ForwardCycleCase cases[] = {
      {"a chain", ProblemKind::Basic, {{0, 1}, {1, 2}}, false},
      {"edges back in index order but no cycle",
       ProblemKind::Basic,
       {{2, 1}, {1, 0}},
       false},
      {"a cycle through all three",
       ProblemKind::Basic,
       {{0, 1}, {1, 2}, {2, 0}},
       true},
      {"an acyclic model counts distances as 0",
       ProblemKind::Basic,
       {{0, 1}, {1, 0, 1}},
       true},
      {"a cyclic model skips carried edges",
       ProblemKind::CyclicProblem,
       {{0, 1}, {1, 2}, {2, 0, 1}},
       false},
      {"a distance-0 self-loop",
       ProblemKind::CyclicProblem,
       {{0, 1}, {2, 2}},
       true},
  };
  for (const ForwardCycleCase &c : cases) {
    auto problem = makeLoop(c.kind, {1, 1, 1}, c.edges);
    bool ignoreDistances = graph::ignoresDistances(*problem);
    std::vector<unsigned> cycle;
    EXPECT_EQ(graph::findForwardCycle(*problem, ignoreDistances, cycle),
              c.cycle)
        << c.why;
    if (!c.cycle) {
      EXPECT_TRUE(cycle.empty()) << c.why;
      continue;
    }
    ASSERT_FALSE(cycle.empty()) << c.why;
    for (size_t i = 0; i < cycle.size(); ++i) {
      const Dependence &edge = problem->dependences[cycle[i]];
      EXPECT_TRUE(graph::isForward(edge, ignoreDistances)) << c.why;
      EXPECT_EQ(edge.target,
                problem->dependences[cycle[(i + 1) % cycle.size()]].source)
          << c.why;
    }
  }
}
} // namespace

// One overflow rule for every edge weight: exact down to -2^60, clamped
// there below, whatever the width of the product distance * II.
TEST(DependenceGraphTest, EdgeWeightClampsFarBelow) {
  struct Case {
    uint64_t latency, distance, ii;
    int64_t expected;
  };
  const int64_t far = graph::kFarWeight;
  const uint64_t max32 = graph::kMaxValue;
  const Case cases[] = {
      {5, 0, ~uint64_t(0), 5},
      {5, 2, 3, -1},
      {max32, 1, 0, int64_t(max32)},
      {max32, max32, max32, -far},
      {0, 1, uint64_t(far), -far},
      {1, 1, uint64_t(far), 1 - far},
      {0, 4, uint64_t(far) / 4 + 1, -far},
      {0, 3, ~uint64_t(0), -far},
  };
  for (const Case &c : cases)
    EXPECT_EQ(graph::edgeWeight(c.latency, c.distance, c.ii), c.expected)
        << c.latency << " - " << c.distance << " * " << c.ii;
}
