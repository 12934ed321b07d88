//===- RandomInstances.h - Seeded random problems ---------------*- C++ -*-===//
//
// The generator of random instances the scheduler tests share: a shape
// says what the instances look like, a seed picks one.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_UNITTESTS_RANDOMINSTANCES_H
#define SSP_UNITTESTS_RANDOMINSTANCES_H

#include "TestProblems.h"

#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLExtras.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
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

} // namespace orvane::ssp::sched::test

#endif // SSP_UNITTESTS_RANDOMINSTANCES_H
