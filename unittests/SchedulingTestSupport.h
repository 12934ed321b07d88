//===- SchedulingTestSupport.h - Helpers of the scheduler tests -*- C++ -*-===//
//
// Included by the scheduler tests; not a test file of its own.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_UNITTESTS_SCHEDULINGTESTSUPPORT_H
#define SSP_UNITTESTS_SCHEDULINGTESTSUPPORT_H

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orvane::ssp::sched::test {

/// Uniform picks in [lo, hi] from a seeded generator: the same seed gives
/// the same random instance.
class RandomPick {
public:
  explicit RandomPick(uint64_t seed) : rng(seed) {}
  unsigned operator()(unsigned lo, unsigned hi) {
    return std::uniform_int_distribution<unsigned>(lo, hi)(rng);
  }

private:
  std::mt19937_64 rng;
};

/// An empty view of model `kind`, to be filled and finalized.
inline std::unique_ptr<Problem> makeEmptyProblem(ProblemKind kind) {
  auto problem = std::make_unique<Problem>();
  problem->kind = kind;
  problem->problemName = getProblemKindName(kind).str();
  return problem;
}

/// A dependence by operation indices.
struct Edge {
  unsigned source, target, distance = 0;
};

/// An operator type; the delays count in the chaining models only.
struct Type {
  unsigned latency;
  double incomingDelay = 0, outgoingDelay = 0;
};

/// Operation i has operator type `types[typeOf[i]]`, or `types[i]` when
/// `typeOf` is empty.
inline std::unique_ptr<Problem> makeProblem(ProblemKind kind,
                                            std::vector<Type> types,
                                            std::vector<Edge> edges,
                                            std::vector<unsigned> typeOf = {}) {
  auto problem = makeEmptyProblem(kind);
  for (unsigned i = 0; i < types.size(); ++i)
    problem->addOperatorType(
        "t" + std::to_string(i), types[i].latency,
        isChaining(kind) ? std::optional(types[i].incomingDelay) : std::nullopt,
        isChaining(kind) ? std::optional(types[i].outgoingDelay)
                         : std::nullopt);
  if (typeOf.empty())
    for (unsigned i = 0; i < types.size(); ++i)
      typeOf.push_back(i);
  for (unsigned i = 0; i < typeOf.size(); ++i)
    problem->addOperation("op" + std::to_string(i), typeOf[i]);
  for (Edge edge : edges)
    problem->addDependence(edge.source, edge.target, edge.distance);
  problem->finalize();
  return problem;
}

/// The end of the last operation of a scheduled view.
inline unsigned makespan(const Problem &problem) {
  unsigned length = 0;
  for (unsigned i = 0; i < problem.size(); ++i)
    length = std::max(length,
                      *problem.operations[i].startTime + problem.getLatency(i));
  return length;
}

//===----------------------------------------------------------------------===//
// Random instances
//===----------------------------------------------------------------------===//

/// A closed range of values, picked from per instance.
struct Range {
  unsigned lo = 0, hi = 0;
};

/// What random instances look like: their operator types and resources,
/// what each operation may be, and how the operations depend on each other.
/// Every value given as a range is picked per instance.
struct RandomShape {
  RandomShape() = default;
  RandomShape(ProblemKind kind, unsigned size) : kind(kind), size(size) {}

  ProblemKind kind = ProblemKind::Basic;
  unsigned size = 10;

  struct TypeRange {
    Range latency = {1, 1};
    /// The chaining models' delays, in hundredths.
    Range incomingDelay = {}, outgoingDelay = {};
    /// A limit of at least 1 makes the type a resource; {0, 0}: none.
    Range limit = {};
  };
  std::vector<TypeRange> types = {{{0, 5}}};
  /// The resources' limits.
  std::vector<Range> resources;

  /// What an operation may be: its operator type and the resources it uses
  /// (one listed twice: two units), picked by weight. A choice that needs
  /// more units than a limit picked allows is left out of that instance.
  /// Empty: each operator type alike, without resources.
  struct Choice {
    unsigned type;
    std::vector<unsigned> uses = {};
    unsigned weight = 1;
  };
  std::vector<Choice> choices;

  /// Each operation after the first depends on `inputs` operations among
  /// the `window` before it (0: any before it), over distances of
  /// `inputDistance` (the cyclic models; distance 0 otherwise).
  Range inputs = {0, 2};
  unsigned window = 0;
  Range inputDistance = {};
  /// The cyclic models: `backEdges` dependences from an operation to itself
  /// or an earlier one, over distances of `backDistance`.
  Range backEdges = {};
  Range backDistance = {1, 3};
};

/// The instance of `shape` for `seed`: the same seed gives the same
/// instance. Finalized; it passes the input check of its model.
inline std::unique_ptr<Problem> makeRandomInstance(const RandomShape &shape,
                                                   uint64_t seed) {
  RandomPick pick(seed);
  auto problem = makeEmptyProblem(shape.kind);
  bool chaining = isChaining(shape.kind);
  auto delay = [&](Range range) -> std::optional<double> {
    if (!chaining)
      return std::nullopt;
    return pick(range.lo, range.hi) / 100.0;
  };
  for (unsigned i = 0; i < shape.types.size(); ++i) {
    const RandomShape::TypeRange &type = shape.types[i];
    unsigned latency = pick(type.latency.lo, type.latency.hi);
    std::optional<double> in = delay(type.incomingDelay);
    std::optional<double> out = delay(type.outgoingDelay);
    problem->addOperatorType("t" + std::to_string(i), latency, in, out);
    if (type.limit.hi > 0)
      problem->operatorTypes[i].limit = pick(type.limit.lo, type.limit.hi);
  }
  for (unsigned i = 0; i < shape.resources.size(); ++i)
    problem->addResource("r" + std::to_string(i),
                         pick(shape.resources[i].lo, shape.resources[i].hi));

  std::vector<RandomShape::Choice> choices;
  for (const RandomShape::Choice &choice : shape.choices) {
    bool fits = llvm::all_of(choice.uses, [&](unsigned r) {
      return unsigned(llvm::count(choice.uses, r)) <=
             *problem->resources[r].limit;
    });
    if (fits)
      choices.push_back(choice);
  }
  if (shape.choices.empty())
    for (unsigned type = 0; type < shape.types.size(); ++type)
      choices.push_back({type});
  unsigned totalWeight = 0;
  for (const RandomShape::Choice &choice : choices)
    totalWeight += choice.weight;
  for (unsigned i = 0; i < shape.size; ++i) {
    unsigned drawn = pick(0, totalWeight - 1);
    const RandomShape::Choice *choice = &choices.front();
    while (drawn >= choice->weight)
      drawn -= (choice++)->weight;
    problem->addOperation("", choice->type, choice->uses);
  }

  bool cyclic = isCyclic(shape.kind);
  for (unsigned target = 1; target < shape.size; ++target) {
    unsigned first =
        shape.window && target > shape.window ? target - shape.window : 0;
    for (unsigned k = pick(shape.inputs.lo, shape.inputs.hi); k > 0; --k) {
      unsigned source = pick(first, target - 1);
      unsigned distance =
          cyclic ? pick(shape.inputDistance.lo, shape.inputDistance.hi) : 0;
      problem->addDependence(source, target, distance);
    }
  }
  if (cyclic && shape.size > 0)
    for (unsigned k = pick(shape.backEdges.lo, shape.backEdges.hi); k > 0;
         --k) {
      unsigned source = pick(0, shape.size - 1);
      unsigned target = pick(0, source);
      problem->addDependence(
          source, target, pick(shape.backDistance.lo, shape.backDistance.hi));
    }
  problem->finalize();
  return problem;
}

/// Loop bodies in the manner of HLS: loads on a memory port,
/// multiplications on DSP blocks (now and then on two at once), additions of
/// a limited operator type, wires, and now and then an operator of latency
/// `slowLatency` (0: none); limits up to `maxLimit` (0: no resources). Each
/// operation reads up to two of the eight before it; the cyclic models get
/// recurrences over one to three iterations.
inline RandomShape makeDataflowShape(ProblemKind kind, unsigned size,
                                     unsigned maxLimit,
                                     unsigned slowLatency = 0) {
  RandomShape shape(kind, size);
  enum : unsigned { Load, Mul, Add, Wire, Slow };
  shape.types = {
      {{1, 3}}, {{2, 4}}, {{1, 1}}, {{0, 0}}, {{slowLatency, slowLatency}}};
  bool limited = maxLimit > 0;
  std::vector<unsigned> port, dsp, twoDsps;
  if (limited) {
    shape.types[Add].limit = {1, maxLimit};
    shape.resources = {{1, maxLimit}, {1, maxLimit}};
    port = {0};
    dsp = {1};
    twoDsps = {1, 1};
  }
  shape.choices = {{Load, port, 6}, {Mul, dsp, 4}, {Add, {}, 6}, {Wire, {}, 2}};
  if (limited)
    shape.choices.push_back({Mul, twoDsps, 1});
  if (slowLatency)
    shape.choices.push_back({Slow, {}, 1});
  shape.inputs = {0, 2};
  shape.window = 8;
  shape.backEdges = {0, 1 + size / 8};
  shape.backDistance = {1, 3};
  return shape;
}

//===----------------------------------------------------------------------===//
// Oracles
//===----------------------------------------------------------------------===//

/// latency(source) - distance * ii: what a dependence asks at `ii`.
inline int64_t weightAt(const Problem &problem, const Dependence &edge,
                        int64_t ii) {
  return int64_t(problem.getLatency(edge.source)) - int64_t(edge.distance) * ii;
}

/// Bellman-Ford from labels 0: the least labels >= 0 with
/// label(to) >= label(from) + weight(edge) along every dependence that has
/// a weight (from its source to its target; the reverse when `backward`),
/// or nothing when a positive cycle keeps raising them after |V| rounds.
/// The naive reference for the graph routines and bounds.
inline std::optional<std::vector<int64_t>> longestPathLabels(
    const Problem &problem,
    llvm::function_ref<std::optional<int64_t>(const Dependence &)> weight,
    bool backward = false) {
  size_t n = problem.size();
  std::vector<int64_t> label(n, 0);
  for (size_t round = 0; round <= n; ++round) {
    bool changed = false;
    for (const Dependence &edge : problem.dependences) {
      std::optional<int64_t> w = weight(edge);
      if (!w)
        continue;
      unsigned from = backward ? edge.target : edge.source;
      unsigned to = backward ? edge.source : edge.target;
      if (label[from] + *w > label[to]) {
        label[to] = label[from] + *w;
        changed = true;
      }
    }
    if (!changed)
      return label;
  }
  return std::nullopt;
}

/// Is there a cycle of positive weight at `ii`?
inline bool hasPositiveCycle(const Problem &problem, int64_t ii) {
  return !longestPathLabels(problem, [&](const Dependence &edge) {
    return std::optional(weightAt(problem, edge, ii));
  });
}

/// Units in use per resource and slot, for the exhaustive searches.
class UnitTable {
public:
  UnitTable(const Problem &problem, unsigned slots)
      : problem(problem),
        units(problem.size(),
              std::vector<unsigned>(problem.resources.size(), 0)),
        used(problem.resources.size(), std::vector<unsigned>(slots, 0)) {
    for (unsigned op = 0; op < problem.size(); ++op)
      for (unsigned r : problem.operations[op].resources)
        ++units[op][r];
  }

  /// Do the units of `op` fit in `slot` beside those reserved?
  bool fits(unsigned op, unsigned slot) const {
    for (unsigned r = 0; r < units[op].size(); ++r)
      if (used[r][slot] + units[op][r] > *problem.resources[r].limit)
        return false;
    return true;
  }
  void reserve(unsigned op, unsigned slot) {
    for (unsigned r = 0; r < units[op].size(); ++r)
      used[r][slot] += units[op][r];
  }
  void release(unsigned op, unsigned slot) {
    for (unsigned r = 0; r < units[op].size(); ++r)
      used[r][slot] -= units[op][r];
  }

private:
  const Problem &problem;
  /// Units used per resource by each operation.
  std::vector<std::vector<unsigned>> units;
  std::vector<std::vector<unsigned>> used;
};

/// The least makespan of an acyclic instance whose dependences go forwards
/// in index order, trying every start time up to `horizon`; `horizon` + 1
/// when none fits.
inline unsigned bruteForceMakespan(const Problem &problem, unsigned horizon) {
  unsigned n = problem.size();
  UnitTable table(problem, horizon + 1);
  std::vector<unsigned> start(n);
  unsigned best = horizon + 1;
  std::function<void(unsigned, unsigned)> place = [&](unsigned op,
                                                      unsigned length) {
    if (length >= best)
      return;
    if (op == n) {
      best = length;
      return;
    }
    unsigned earliest = 0;
    for (unsigned e : problem.getInEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      earliest = std::max(earliest,
                          start[dep.source] + problem.getLatency(dep.source));
    }
    for (unsigned t = earliest; t + problem.getLatency(op) < best; ++t) {
      if (!table.fits(op, t))
        continue;
      table.reserve(op, t);
      start[op] = t;
      place(op + 1, std::max(length, t + problem.getLatency(op)));
      table.release(op, t);
    }
  };
  place(0, 0);
  return best;
}

/// Is there a modulo schedule at `ii`? Tries every assignment of residues
/// that fits the resources; for one, the stages k must satisfy
/// k_j - k_i >= ceil((lat - dist * ii + r_i - r_j) / ii), a system without
/// positive cycles exactly when a schedule exists.
inline bool bruteForceModuloFeasible(const Problem &problem, unsigned ii) {
  unsigned n = problem.size();
  UnitTable table(problem, ii);
  std::vector<int64_t> residue(n);
  auto stagesFeasible = [&] {
    return bool(longestPathLabels(problem, [&](const Dependence &dep) {
      int64_t w = weightAt(problem, dep, ii) + residue[dep.source] -
                  residue[dep.target];
      return std::optional(w >= 0 ? (w + ii - 1) / ii : -((-w) / int64_t(ii)));
    }));
  };
  std::function<bool(unsigned)> assign = [&](unsigned op) {
    if (op == n)
      return stagesFeasible();
    for (unsigned r = 0; r < ii; ++r) {
      if (!table.fits(op, r))
        continue;
      table.reserve(op, r);
      residue[op] = r;
      bool found = assign(op + 1);
      table.release(op, r);
      if (found)
        return true;
    }
    return false;
  };
  return assign(0);
}

} // namespace orvane::ssp::sched::test

#endif // SSP_UNITTESTS_SCHEDULINGTESTSUPPORT_H
