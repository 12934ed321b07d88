//===- SchedInstanceGenerators.cpp - Unsolved instances to schedule -------===//

#include "SchedInstanceGenerators.h"
#include "InstanceGenerator.h"

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "llvm/Support/Format.h"

#include <algorithm>
#include <array>

using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using sched::ProblemKind;

namespace {

/// splitmix64, the same on every platform.
class Random {
public:
  explicit Random(uint64_t seed) : state(seed * 0x2545f4914f6cdd1dull + 7) {}
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned bound) {
    return bound ? static_cast<unsigned>(next() % bound) : 0;
  }
  /// Uniform in [lo, hi].
  unsigned between(unsigned lo, unsigned hi) { return lo + below(hi - lo + 1); }
  bool oneIn(unsigned n) { return below(n) == 0; }

private:
  uint64_t state;
};

enum ResourceKind { Alu, Dsp, Mem, NumResourceKinds, NoResource = -1 };

struct TypeTemplate {
  const char *name;
  unsigned latency;
  // Chaining: the delays, and the latency there (0: combinational).
  unsigned chainLatency;
  double incomingDelay, outgoingDelay;
  int resource;
  unsigned numOperands;
  unsigned weight;
};

// Latencies of a typical pipelined datapath; delays in fractions of a cycle.
const TypeTemplate kTypes[] = {
    {"load", 2, 1, 0.0, 0.5, Mem, 1, 20},
    {"store", 1, 1, 0.25, 0.0, Mem, 2, 8},
    {"add", 1, 0, 0.25, 0.25, Alu, 2, 20},
    {"sub", 1, 0, 0.25, 0.25, Alu, 2, 8},
    {"cmp", 1, 0, 0.375, 0.375, Alu, 2, 6},
    {"mul", 3, 2, 0.5, 0.375, Dsp, 2, 14},
    {"mac", 4, 2, 0.5, 0.5, Dsp, 2, 6},
    {"div", 8, 4, 0.5, 0.625, Dsp, 2, 3},
    {"shift", 0, 0, 0.125, 0.125, NoResource, 1, 8},
    {"mux", 0, 0, 0.125, 0.125, NoResource, 2, 7},
};
const char *const kResourceNames[NumResourceKinds] = {"alu", "dsp", "mem"};

unsigned pickType(Random &random) {
  unsigned total = 0;
  for (const TypeTemplate &type : kTypes)
    total += type.weight;
  unsigned pick = random.below(total), type = 0;
  while (pick >= kTypes[type].weight)
    pick -= kTypes[type++].weight;
  return type;
}

/// The library of every instance, and its resources: all three kinds, the
/// limits filled in by the caller.
void addLibrary(GenInstance &instance, bool chaining) {
  for (const TypeTemplate &type : kTypes) {
    GenOperatorType out;
    out.name = type.name;
    out.latency = chaining ? type.chainLatency : type.latency;
    out.incomingDelay = type.incomingDelay;
    out.outgoingDelay = type.outgoingDelay;
    instance.types.push_back(out);
  }
}

/// Adds resources with the given limits (0: that kind is not limited) and
/// makes the operations use them.
void bindResources(GenInstance &instance,
                   const std::array<unsigned, NumResourceKinds> &limits) {
  std::array<unsigned, NumResourceKinds> index;
  for (unsigned r = 0; r < NumResourceKinds; ++r) {
    index[r] = ~0u;
    if (!limits[r])
      continue;
    index[r] = instance.resources.size();
    instance.resources.push_back({kResourceNames[r], limits[r]});
  }
  for (GenOperation &op : instance.operations) {
    int resource = kTypes[op.type].resource;
    if (resource != NoResource && index[resource] != ~0u)
      op.uses.push_back(index[resource]);
  }
}

std::array<unsigned, NumResourceKinds> countUses(const GenInstance &instance) {
  std::array<unsigned, NumResourceKinds> uses{};
  for (const GenOperation &op : instance.operations)
    if (kTypes[op.type].resource != NoResource)
      ++uses[kTypes[op.type].resource];
  return uses;
}

} // namespace

GenInstance bench::generateLayeredDag(unsigned numOperations,
                                      unsigned meanWidth, ProblemKind kind,
                                      uint64_t seed) {
  Random random(seed);
  GenInstance instance;
  instance.kind = kind;
  bool chaining = kind == ProblemKind::ChainingProblem;
  addLibrary(instance, chaining);
  if (chaining)
    instance.cycleTime = 1.0;
  meanWidth = std::max(1u, meanWidth);

  // layerStart[l]: first operation of layer l.
  std::vector<unsigned> layerStart;
  unsigned n = 0;
  while (n < numOperations) {
    layerStart.push_back(n);
    unsigned width =
        std::min(numOperations - n, random.between(1, 2 * meanWidth));
    for (unsigned k = 0; k < width; ++k, ++n) {
      GenOperation op;
      op.type = pickType(random);
      // The first layer reads nothing but memory.
      if (layerStart.size() == 1)
        op.type = 0;
      instance.operations.push_back(op);
    }
  }
  layerStart.push_back(n);

  for (unsigned l = 1; l + 1 < layerStart.size(); ++l) {
    for (unsigned v = layerStart[l]; v < layerStart[l + 1]; ++v) {
      unsigned wanted = std::max(
          1u, std::min(3u, kTypes[instance.operations[v].type].numOperands +
                               random.below(2)));
      unsigned first = 0;
      for (unsigned k = 0; k < wanted; ++k) {
        // The first operand comes from the layer right before, so that every
        // layer lies on a path.
        unsigned back = k == 0 ? 1 : random.between(1, std::min(3u, l));
        unsigned from = layerStart[l - back], to = layerStart[l - back + 1];
        unsigned u = from + random.below(to - from);
        if (k > 0 && u == first)
          continue;
        if (k == 0)
          first = u;
        instance.edges.push_back({u, v, 0});
      }
    }
  }

  if (kind == ProblemKind::SharedOperatorsProblem) {
    // Limits well below the mean width of a layer, so that they bind.
    unsigned scale = std::max(1u, meanWidth / 4);
    bindResources(instance,
                  {random.between(1, 2) * scale, random.between(1, 2) * scale,
                   random.between(1, 2) * scale});
  }
  instance.name = std::string(sched::getProblemKindName(kind)) + "_dag_" +
                  std::to_string(numOperations) + "_w" +
                  std::to_string(meanWidth) + "_s" + std::to_string(seed);
  return instance;
}

GenInstance bench::generateLoop(const LoopOptions &options) {
  Random random(options.seed ^ 0x6c6f6f70ull);
  GenInstance instance;
  instance.kind = options.kind;
  addLibrary(instance, /*chaining=*/false);
  const unsigned n = std::max(2u, options.numOperations);

  // The body: every operation reads one or two of the eight results before
  // it, like the straight-line code of a loop body.
  std::vector<std::vector<unsigned>> successors(n);
  for (unsigned v = 0; v < n; ++v) {
    GenOperation op;
    op.type = v == 0 ? 0 : pickType(random);
    instance.operations.push_back(op);
    unsigned available = std::min(v, 8u);
    unsigned wanted = std::min(kTypes[op.type].numOperands, available);
    unsigned first = ~0u;
    for (unsigned k = 0; k < wanted; ++k) {
      unsigned u = v - 1 - random.below(available);
      if (u == first)
        continue;
      first = u;
      instance.edges.push_back({u, v, 0});
      successors[u].push_back(v);
    }
  }

  // Recurrences: a back edge over a forward path.
  for (unsigned r = 0; r < options.numRecurrences; ++r) {
    unsigned length =
        random.between(1, std::max(1u, options.maxRecurrenceLength));
    unsigned a = random.below(n), b = a;
    for (unsigned step = 1; step < length && !successors[b].empty(); ++step)
      b = successors[b][random.below(successors[b].size())];
    instance.edges.push_back(
        {b, a, random.between(1, std::max(1u, options.maxDistance))});
  }
  // Memory: a store feeds a load of a later iteration.
  std::vector<unsigned> loads, stores;
  for (unsigned v = 0; v < n; ++v) {
    if (instance.operations[v].type == 0)
      loads.push_back(v);
    else if (instance.operations[v].type == 1)
      stores.push_back(v);
  }
  for (unsigned m = 0;
       m < options.numMemoryDependences && !stores.empty() && !loads.empty();
       ++m) {
    unsigned s = stores[random.below(stores.size())];
    unsigned l;
    if (options.memoryReach) {
      // The loads in [s - reach, s], by index.
      auto first = std::lower_bound(
          loads.begin(), loads.end(),
          s > options.memoryReach ? s - options.memoryReach : 0);
      auto last = std::upper_bound(loads.begin(), loads.end(), s);
      if (first == last)
        continue;
      l = first[random.below(last - first)];
    } else {
      l = loads[random.below(loads.size())];
    }
    instance.edges.push_back({s, l, random.between(1, 2)});
  }

  // Limits: memory ports and multipliers such that ResMII is of the order
  // of a few cycles to a tenth of the loop; the ALUs bind in half the loops.
  std::array<unsigned, NumResourceKinds> uses = countUses(instance);
  unsigned target = random.between(1, std::max(2u, n / 10));
  auto limitFor = [&](unsigned count, unsigned given) {
    if (given)
      return given;
    return std::max(1u, (count + target - 1) / target);
  };
  std::array<unsigned, NumResourceKinds> limits = {
      random.oneIn(2) || options.limitAlus ? limitFor(uses[Alu], 0) * 2 : 0,
      limitFor(uses[Dsp], options.multiplierLimit),
      limitFor(uses[Mem], options.memoryLimit)};
  if (options.kind == ProblemKind::ModuloProblem)
    bindResources(instance, limits);

  instance.name = std::string(sched::getProblemKindName(options.kind)) +
                  "_loop_" + std::to_string(n) + "_r" +
                  std::to_string(options.numRecurrences) + "_s" +
                  std::to_string(options.seed);
  return instance;
}

GenInstance bench::generateHlsLoop(unsigned numOperations, uint64_t seed) {
  Random random(seed);
  GenInstance instance;
  instance.kind = ProblemKind::ModuloProblem;
  enum Type { Load, Store, Add, Sub, Mul, Mac, Div, Shift, Cmp, Select };
  const std::pair<const char *, unsigned> types[] = {
      {"load", 2}, {"store", 1}, {"add", 1},   {"sub", 1}, {"mul", 3},
      {"mac", 4},  {"div", 8},   {"shift", 0}, {"cmp", 1}, {"select", 0}};
  for (auto [name, latency] : types)
    instance.types.push_back({name, latency});
  unsigned n = std::max(numOperations, 4u);
  unsigned numArrays = std::min(24u, 1 + n / 40);
  for (unsigned a = 0; a < numArrays; ++a)
    instance.resources.push_back(
        {"port" + std::to_string(a), random.between(1, 2)});
  unsigned multiplier = instance.resources.size();
  instance.resources.push_back({"mul", 1});
  unsigned divider = instance.resources.size();
  instance.resources.push_back({"div", 1});

  std::vector<unsigned> arrayOf; // per operation, for the memory ones
  std::vector<unsigned> values;  // results that later statements may read
  std::vector<std::pair<unsigned, unsigned>> stores, loads; // (op, array)
  auto add = [&](Type type, std::initializer_list<unsigned> operands) {
    unsigned v = instance.operations.size();
    GenOperation op;
    op.type = type;
    instance.operations.push_back(op);
    for (unsigned u : operands)
      instance.edges.push_back({u, v, 0});
    return v;
  };
  auto memory = [&](unsigned v, unsigned array) {
    instance.operations[v].uses.push_back(array);
  };
  while (instance.operations.size() + 6 < n) {
    // The loads of one statement.
    std::vector<unsigned> operands;
    for (unsigned k = random.between(1, 3); k > 0; --k) {
      unsigned array = random.below(numArrays);
      unsigned v = add(Load, {});
      memory(v, array);
      loads.push_back({v, array});
      operands.push_back(v);
    }
    if (!values.empty() && random.oneIn(2))
      operands.push_back(
          values[values.size() - 1 -
                 random.below(std::min<size_t>(values.size(), 8))]);
    // An expression tree over them.
    while (operands.size() > 1 && instance.operations.size() + 3 < n) {
      unsigned b = operands.back();
      operands.pop_back();
      unsigned a = operands.back();
      operands.pop_back();
      unsigned pick = random.below(20);
      unsigned v;
      if (pick < 7) {
        v = add(Mul, {a, b});
        instance.operations[v].uses.push_back(multiplier);
      } else if (pick < 8) {
        v = add(Div, {a, b});
        instance.operations[v].uses.push_back(divider);
      } else if (pick < 14) {
        v = add(pick % 2 ? Add : Sub, {a, b});
      } else if (pick < 17) {
        v = add(Shift, {add(Add, {a, b})});
      } else {
        unsigned c = add(Cmp, {a, b});
        v = add(Select, {c, a, b});
      }
      operands.push_back(v);
    }
    unsigned result = operands.back();
    values.push_back(result);
    unsigned pick = random.below(10);
    if (pick < 5) {
      unsigned array = random.below(numArrays);
      unsigned v = add(Store, {result});
      memory(v, array);
      stores.push_back({v, array});
    } else if (pick < 7) {
      // acc += x * y: the multiply-accumulate carries the recurrence.
      unsigned v = add(Mac, {result});
      instance.operations[v].uses.push_back(multiplier);
      instance.edges.push_back({v, v, 1});
      values.push_back(v);
    } else if (pick < 9) {
      unsigned v = add(Add, {result});
      instance.edges.push_back({v, v, 1});
      values.push_back(v);
    }
  }
  // Padding to the size asked for: independent address arithmetic.
  while (instance.operations.size() < n)
    add(Add, {});

  // Through memory: a store feeds a load of the same array in a later
  // iteration (from a later statement, so that the cycle closes).
  for (unsigned k = 1 + n / 60; k > 0 && !stores.empty(); --k) {
    auto [s, array] = stores[random.below(stores.size())];
    std::vector<unsigned> candidates;
    for (auto [l, loadArray] : loads)
      if (loadArray == array && l < s)
        candidates.push_back(l);
    if (candidates.empty())
      continue;
    instance.edges.push_back(
        {s, candidates[random.below(candidates.size())], random.between(1, 2)});
  }

  // Multipliers that bind about as much as the ports.
  std::vector<unsigned> uses(instance.resources.size(), 0);
  for (const GenOperation &op : instance.operations)
    for (unsigned r : op.uses)
      ++uses[r];
  unsigned portII = 1;
  for (unsigned a = 0; a < numArrays; ++a)
    portII = std::max(portII, (uses[a] + instance.resources[a].limit - 1) /
                                  instance.resources[a].limit);
  instance.resources[multiplier].limit =
      std::max(1u, (uses[multiplier] + portII - 1) / portII + random.below(2));

  instance.name =
      "ModuloProblem_hls_" + std::to_string(n) + "_s" + std::to_string(seed);
  return instance;
}

std::unique_ptr<sched::Problem>
bench::buildProblem(const GenInstance &instance) {
  auto problem = std::make_unique<sched::Problem>();
  problem->instanceName = instance.name;
  problem->problemName = sched::getProblemKindName(instance.kind).str();
  problem->kind = instance.kind;
  bool chaining = sched::isChaining(instance.kind);
  bool resources =
      sched::hasResources(instance.kind) && !instance.resources.empty();
  for (const GenOperatorType &type : instance.types)
    problem->addOperatorType(
        problem->save(type.name), type.latency,
        chaining ? std::optional<double>(type.incomingDelay) : std::nullopt,
        chaining ? std::optional<double>(type.outgoingDelay) : std::nullopt);
  if (resources)
    for (const GenResource &resource : instance.resources)
      problem->addResource(problem->save(resource.name), resource.limit);

  // Edges that do not go forward are auxiliary and name their source.
  size_t n = instance.operations.size();
  std::vector<char> named(n, 0);
  for (const GenEdge &edge : instance.edges)
    if (edge.source >= edge.target)
      named[edge.source] = 1;
  for (unsigned v = 0; v < n; ++v) {
    const GenOperation &op = instance.operations[v];
    llvm::StringRef name =
        named[v] ? problem->save("o" + std::to_string(v)) : "";
    problem->addOperation(name, op.type,
                          resources ? llvm::ArrayRef<unsigned>(op.uses)
                                    : llvm::ArrayRef<unsigned>());
  }
  for (const GenEdge &edge : instance.edges)
    problem->addDependence(edge.source, edge.target, edge.distance,
                           /*isAuxiliary=*/edge.source >= edge.target);
  problem->finalize();
  return problem;
}

std::string bench::printModule(llvm::ArrayRef<const GenInstance *> instances) {
  std::vector<std::unique_ptr<sched::Problem>> problems;
  std::vector<const sched::Problem *> views;
  for (const GenInstance *instance : instances) {
    problems.push_back(buildProblem(*instance));
    views.push_back(problems.back().get());
  }
  sched::MaterializeOptions options;
  // Every operation has a result, used or not.
  options.operationHasResult = [](unsigned) { return true; };
  std::string text;
  llvm::raw_string_ostream os(text);
  printProblems(os, views, options);
  os.flush();
  return text;
}

std::vector<GenInstance> bench::makeQualitySuite(unsigned seeds,
                                                 unsigned maxDagSize,
                                                 unsigned maxLoopSize,
                                                 unsigned maxHlsSize) {
  std::vector<GenInstance> suite;
  const unsigned dagSizes[] = {10, 30, 50, 100, 300, 1000, 3000, 10000};
  const ProblemKind dagKinds[] = {ProblemKind::Problem,
                                  ProblemKind::SharedOperatorsProblem,
                                  ProblemKind::ChainingProblem};
  for (ProblemKind kind : dagKinds)
    for (unsigned size : dagSizes) {
      if (size > maxDagSize)
        continue;
      for (unsigned s = 0; s < seeds; ++s) {
        // Narrow and wide graphs alternate.
        unsigned width = s % 2 ? 2 + s : std::max(2u, size / 20 + s);
        suite.push_back(generateLayeredDag(size, width, kind, 1000 + s));
      }
    }
  const unsigned loopSizes[] = {10, 20, 30, 50, 100, 200, 500, 1000};
  for (unsigned size : loopSizes) {
    if (size > maxLoopSize)
      continue;
    for (unsigned s = 0; s < seeds; ++s) {
      LoopOptions options;
      options.numOperations = size;
      options.seed = 2000 + 31 * s + size;
      options.numRecurrences = 1 + s % 4 + size / 100;
      options.maxRecurrenceLength = 2 + (s * 3) % 8;
      options.maxDistance = 1 + s % 3;
      options.numMemoryDependences = s % 3;
      suite.push_back(generateLoop(options));
      // Dense: many short recurrences, one memory port and one multiplier,
      // so that RecMII and ResMII are close and the reservation table is
      // crowded.
      options.seed += 7919;
      options.numRecurrences = std::max(2u, size / 12);
      options.maxRecurrenceLength = 3;
      options.maxDistance = 3;
      options.numMemoryDependences = std::max(1u, size / 20);
      options.memoryLimit = 1;
      options.multiplierLimit = 1;
      options.limitAlus = true;
      GenInstance dense = generateLoop(options);
      dense.name += "_dense";
      suite.push_back(std::move(dense));
    }
  }
  const unsigned hlsSizes[] = {10, 30, 100, 300, 1000, 3000};
  for (unsigned size : hlsSizes) {
    if (size > maxHlsSize)
      continue;
    for (unsigned s = 0; s < seeds; ++s)
      suite.push_back(generateHlsLoop(size, 4000 + 17 * s + size));
  }
  return suite;
}
