//===- SchedInstanceGenerators.cpp - Unsolved instances to schedule -------===//

#include "SchedInstanceGenerators.h"
#include "InstanceGenerator.h"

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/SplitMix64.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "llvm/Support/Format.h"

#include <algorithm>
#include <array>

using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using orvane::ssp::sched::SplitMix64;
using sched::ProblemKind;

namespace {

/// The generators' numbers for `seed`; near seeds start far apart.
SplitMix64 makeRandom(uint64_t seed) {
  // The multiplier is odd, so multiplication modulo 2^64 maps distinct seeds to distinct states;
  // the added 7 keeps seed 0 from starting at state 0.
  return SplitMix64(seed * 0x2545f4914f6cdd1dull + 7);
}

// The first three values index kResourceNames and the limit arrays, and NumResourceKinds sizes
// them. NoResource is -1, so it has to be tested before a kind is used as an index.
enum ResourceKind { Alu, Dsp, Mem, NumResourceKinds, NoResource = -1 };

// One row of the operator library. A row's position in kTypes is the number stored in
// GenOperation::type, and the DAG and loop generators rely on load being row 0 and store row 1, so
// new rows belong at the end.
struct TypeTemplate {
  const char *name;
  unsigned latency;
  // Chaining: the delays, and the latency there (0: combinational).
  unsigned chainLatency;
  double incomingDelay, outgoingDelay;
  // A ResourceKind or NoResource. This is not an index into GenInstance::resources; bindResources
  // translates it.
  int resource;
  unsigned numOperands;
  // Relative chance of being drawn by pickType. The weights add up to 100 at present, so they read
  // as percentages, but the code sums them itself and accepts another total.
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
// In the order of ResourceKind, because bindResources looks a name up by kind.
const char *const kResourceNames[NumResourceKinds] = {"alu", "dsp", "mem"};

unsigned pickType(SplitMix64 &random) {
  unsigned total = 0;
  for (const TypeTemplate &type : kTypes)
    total += type.weight;
  // Walks the rows and takes each weight off the draw until the rest falls inside one. A draw of
  // 30 loses 20 for load and 8 for store, and the remaining 2 is below 20, so the result is row 2,
  // add. The draw is below the total, so the walk ends within the table.
  unsigned pick = random.below(total), type = 0;
  while (pick >= kTypes[type].weight)
    pick -= kTypes[type++].weight;
  return type;
}

/// The library of every instance, and its resources: all three kinds, the
/// limits filled in by the caller.
void addLibrary(GenInstance &instance, bool chaining) {
  // Keeps the order of kTypes, so that the same operation type indexes both the template table and
  // the library of the instance.
  for (const TypeTemplate &type : kTypes) {
    GenOperatorType out;
    out.name = type.name;
    // Chaining swaps in the shorter latencies: an add takes 0 cycles there and is described by its
    // delays, while it takes 1 cycle in the other problems.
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
  // Maps a resource kind to its position in the instance. The two differ once a kind is skipped:
  // limits {0, 2, 1} put dsp at 0 and mem at 1, and alu keeps the marker ~0u.
  std::array<unsigned, NumResourceKinds> index;
  for (unsigned r = 0; r < NumResourceKinds; ++r) {
    index[r] = ~0u;
    if (!limits[r])
      continue;
    index[r] = instance.resources.size();
    instance.resources.push_back({kResourceNames[r], limits[r]});
  }
  // Only operations that already exist are bound, so the graph has to be complete before this
  // call. The use is appended, so a second call would count each operation twice.
  for (GenOperation &op : instance.operations) {
    int resource = kTypes[op.type].resource;
    if (resource != NoResource && index[resource] != ~0u)
      op.uses.push_back(index[resource]);
  }
}

// Operations per resource kind, whether or not the kind ends up limited; generateLoop derives its
// limits from these counts before it binds anything.
std::array<unsigned, NumResourceKinds> countUses(const GenInstance &instance) {
  std::array<unsigned, NumResourceKinds> uses{};
  for (const GenOperation &op : instance.operations)
    if (kTypes[op.type].resource != NoResource)
      ++uses[kTypes[op.type].resource];
  return uses;
}

} // namespace

// Lays the operations out in layers of random width, numbered layer by layer, then draws each
// operand from an earlier layer. Every edge therefore goes from a lower to a higher index at
// distance 0, and the graph is acyclic by construction. The kind changes no draw made for types
// and edges, so equal sizes, widths and seeds give the same graph for each kind.
GenInstance bench::generateLayeredDag(unsigned numOperations,
                                      unsigned meanWidth, ProblemKind kind,
                                      uint64_t seed) {
  SplitMix64 random = makeRandom(seed);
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
    // Widths are uniform from 1 to twice the mean. The minimum with the operations left cuts the
    // last layer, so the total comes out exactly.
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
  // An end marker, so that layer l spans layerStart[l] up to layerStart[l + 1] for the last layer
  // too. Widths 3 and 2 give {0, 3, 5}.
  layerStart.push_back(n);

  for (unsigned l = 1; l + 1 < layerStart.size(); ++l) {
    for (unsigned v = layerStart[l]; v < layerStart[l + 1]; ++v) {
      // The template's operand count or one more, capped at 3: a load wants 1 or 2 sources, an add
      // 2 or 3. This is an upper bound, since a repeat of the first source is dropped below.
      unsigned wanted = std::max(
          1u, std::min(3u, kTypes[instance.operations[v].type].numOperands +
                               random.below(2)));
      unsigned first = 0;
      for (unsigned k = 0; k < wanted; ++k) {
        // The first operand comes from the layer right before, so that every
        // layer lies on a path.
        unsigned back = k == 0 ? 1 : random.between(1, std::min(3u, l));
        // The source layer as a half-open range. The step back is at most l, so the index cannot
        // go below layer 0, and layers hold at least one operation, so the draw has something to
        // choose from.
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
    // With a mean width of 20 the scale is 5, and each kind gets 5 or 10 units. No limit is 0, so
    // all three kinds are bound. The braces fix the order of the three draws from left to right,
    // which keeps the result the same for a seed.
    bindResources(instance,
                  {random.between(1, 2) * scale, random.between(1, 2) * scale,
                   random.between(1, 2) * scale});
  }
  instance.name = std::string(sched::getProblemKindName(kind)) + "_dag_" +
                  std::to_string(numOperations) + "_w" +
                  std::to_string(meanWidth) + "_s" + std::to_string(seed);
  return instance;
}

// Builds a loop body of forward edges at distance 0, then adds recurrences and memory dependences
// with a distance of at least 1. Any cycle thus spans at least one iteration, which is what makes
// a modulo schedule possible. Resource limits come last because they depend on the finished
// operation counts.
GenInstance bench::generateLoop(const LoopOptions &options) {
  // The exclusive or gives this generator another number sequence than generateLayeredDag has for
  // the same seed.
  SplitMix64 random = makeRandom(options.seed ^ 0x6c6f6f70ull);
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
    // Operation 0 has nothing before it: available and wanted are both 0, and the draw from an
    // empty range is not reached.
    unsigned available = std::min(v, 8u);
    unsigned wanted = std::min(kTypes[op.type].numOperands, available);
    unsigned first = ~0u;
    for (unsigned k = 0; k < wanted; ++k) {
      // One of the last eight results: for v = 10 the source lies in 2 to 9. A repeated source is
      // skipped, so an operation may end up with one operand fewer than its type takes.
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
    // The largest number of operations on the cycle, the starting one included. Length 1 leaves b
    // at a and gives a self-edge.
    unsigned length =
        random.between(1, std::max(1u, options.maxRecurrenceLength));
    unsigned a = random.below(n), b = a;
    // A random walk along forward edges, which stops early at an operation nobody reads. The path
    // from a to b exists already, so the edge from b back to a below is sure to close a cycle.
    for (unsigned step = 1; step < length && !successors[b].empty(); ++step)
      b = successors[b][random.below(successors[b].size())];
    instance.edges.push_back(
        {b, a, random.between(1, std::max(1u, options.maxDistance))});
  }
  // Memory: a store feeds a load of a later iteration.
  std::vector<unsigned> loads, stores;
  // Collected in ascending index order, which the binary searches for the reach window below
  // depend on. Types 0 and 1 are load and store in kTypes.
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
    // With a reach of 10, store 25 may feed loads 15 to 25. The comparison before the subtraction
    // keeps the unsigned value from wrapping for stores near the start, where the window begins at
    // 0. An empty window uses up the attempt without adding an edge.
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
      // Without a reach the load may also come after the store. Such an edge goes forward and
      // still carries a distance, and buildProblem then does not mark it auxiliary.
      l = loads[random.below(loads.size())];
    }
    instance.edges.push_back({s, l, random.between(1, 2)});
  }

  // Limits: memory ports and multipliers such that ResMII is of the order
  // of a few cycles to a tenth of the loop; the ALUs bind in half the loops.
  std::array<unsigned, NumResourceKinds> uses = countUses(instance);
  // The initiation interval that the limits aim for; limitFor divides the uses by it and rounds
  // up. With a target of 10, 37 memory operations get (37 + 9) / 10 = 4 ports. A kind without uses
  // still gets one unit, and a limit given in the options takes precedence.
  unsigned target = random.between(1, std::max(2u, n / 10));
  auto limitFor = [&](unsigned count, unsigned given) {
    if (given)
      return given;
    return std::max(1u, (count + target - 1) / target);
  };
  // A 0 leaves the ALUs unlimited; otherwise their limit is doubled, so they bind less tightly
  // than the other two. The random draw stands before limitAlus so that it is consumed either way
  // and the following numbers do not depend on that option.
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

namespace {
/// Builds a loop operation by operation: operands become distance-0 edges.
struct LoopBuilder {
  // Not owned: the builder appends to the caller's instance, which has to outlive it.
  GenInstance &instance;

  // Appends an operation and returns its index. Operands have to be indices returned earlier,
  // which keeps these edges pointing forward. A nested call, as in a shift of an add, is evaluated
  // first and so gets the lower index.
  unsigned add(unsigned type, std::initializer_list<unsigned> operands,
               std::initializer_list<unsigned> uses = {}) {
    unsigned v = instance.operations.size();
    GenOperation op;
    op.type = type;
    op.uses.append(uses.begin(), uses.end());
    instance.operations.push_back(op);
    for (unsigned u : operands)
      instance.edges.push_back({u, v, 0});
    return v;
  }
  // Adds a dependence across iterations. Source and target may be the same operation, which makes
  // an accumulator; the distance has to be at least 1 there, or the operation would wait for
  // itself.
  void carry(unsigned source, unsigned target, unsigned distance) {
    instance.edges.push_back({source, target, distance});
  }
  unsigned size() const { return instance.operations.size(); }
  /// The units of `resource` the operations use.
  unsigned users(unsigned resource) const {
    unsigned count = 0;
    for (const GenOperation &op : instance.operations)
      count += llvm::count(op.uses, resource);
    return count;
  }
};

/// Builds the loops of `generateHlsLoop` statement by statement.
class HlsLoopGenerator {
public:
  HlsLoopGenerator(unsigned numOperations, uint64_t seed);
  // Can be called once per generator, since it moves the instance out.
  GenInstance run();

private:
  // The values are indices into the type table that the constructor fills, so the two orders have
  // to agree. They differ from the rows of kTypes.
  enum Type { Load, Store, Add, Sub, Mul, Mac, Div, Shift, Cmp, Select };

  /// Loads of one to three arrays, an expression over them (and now and
  /// then a recent result), and what becomes of its value.
  void addStatement();
  /// Combines `operands` pairwise from the back into one value.
  unsigned addExpression(std::vector<unsigned> operands);
  /// Stores `result`, adds it into an accumulator, or leaves it to later
  /// statements.
  void addStatementEnd(unsigned result);
  /// A store feeds a load of the same array in a later iteration (from a
  /// later statement, so that the cycle closes).
  void carryThroughMemory();
  /// Multipliers that bind about as much as the ports.
  void limitMultipliers();

  uint64_t seed;
  SplitMix64 random;
  GenInstance instance;
  // Refers to this object's own instance, so a copy of the generator would still build into the
  // original's.
  LoopBuilder loop{instance};
  // Members are initialized in the order of declaration, and numArrays is computed from n, so n
  // has to stay in front of it. The last two are resource indices that the constructor body sets.
  unsigned n, numArrays, multiplier, divider;
  std::vector<unsigned> values; // results that later statements may read
  std::vector<std::pair<unsigned, unsigned>> stores, loads; // (op, array)
};
} // namespace

HlsLoopGenerator::HlsLoopGenerator(unsigned numOperations, uint64_t seed)
    : seed(seed), random(makeRandom(seed)), n(std::max(numOperations, 4u)),
      numArrays(std::min(24u, 1 + n / 40)) {
  instance.kind = ProblemKind::ModuloProblem;
  const std::pair<const char *, unsigned> types[] = {
      {"load", 2}, {"store", 1}, {"add", 1},   {"sub", 1}, {"mul", 3},
      {"mac", 4},  {"div", 8},   {"shift", 0}, {"cmp", 1}, {"select", 0}};
  for (auto [name, latency] : types)
    instance.types.push_back({name, latency});
  // The ports go in first so that array a is resource a; the statements and limitMultipliers use
  // the array number directly as the resource index.
  for (unsigned a = 0; a < numArrays; ++a)
    instance.resources.push_back(
        {"port" + std::to_string(a), random.between(1, 2)});
  multiplier = instance.resources.size();
  // The limit of 1 only holds the place until limitMultipliers computes the real one from the
  // finished loop. The divider keeps its single unit.
  instance.resources.push_back({"mul", 1});
  divider = instance.resources.size();
  instance.resources.push_back({"div", 1});
}

GenInstance HlsLoopGenerator::run() {
  // A statement adds at most six operations here. With n = 20 the last one starts at size 13 or
  // less: three loads make 16, one more combination makes 18, and the ending makes 19. The size
  // asked for is therefore not exceeded. For n up to 6 the loop consists of padding alone.
  while (loop.size() + 6 < n)
    addStatement();
  // Padding to the size asked for: independent address arithmetic.
  while (loop.size() < n)
    loop.add(Add, {});
  // Both steps need the complete body: this one searches all loads and stores, and the next one
  // counts the final uses of ports and multipliers.
  carryThroughMemory();
  limitMultipliers();
  instance.name =
      "ModuloProblem_hls_" + std::to_string(n) + "_s" + std::to_string(seed);
  return std::move(instance);
}

void HlsLoopGenerator::addStatement() {
  std::vector<unsigned> operands;
  for (unsigned k = random.between(1, 3); k > 0; --k) {
    unsigned array = random.below(numArrays);
    unsigned v = loop.add(Load, {}, {array});
    loads.push_back({v, array});
    operands.push_back(v);
  }
  // Half of the statements also read one of the last eight results, which links them to earlier
  // statements; otherwise the body would fall apart into separate expressions.
  if (!values.empty() && random.oneIn(2))
    operands.push_back(
        values[values.size() - 1 -
               random.below(std::min<size_t>(values.size(), 8))]);
  addStatementEnd(addExpression(std::move(operands)));
}

unsigned HlsLoopGenerator::addExpression(std::vector<unsigned> operands) {
  // Each round replaces the last two operands by one result: {x, y, z} becomes {x, yz} and then a
  // single value. A round adds up to two operations, so the size check leaves room for them and
  // for the statement's end. When space runs out, the remaining operands go unread here and the
  // last one is returned. The list must not be empty on entry.
  while (operands.size() > 1 && loop.size() + 3 < n) {
    unsigned b = operands.back();
    operands.pop_back();
    unsigned a = operands.back();
    operands.pop_back();
    // Out of 20 draws, 7 give a multiply, 1 a divide, 6 an add or subtract, 3 an add with a shift,
    // and 3 a compare with a select that reads both operands again.
    unsigned pick = random.below(20);
    unsigned v;
    if (pick < 7) {
      v = loop.add(Mul, {a, b}, {multiplier});
    } else if (pick < 8) {
      v = loop.add(Div, {a, b}, {divider});
    } else if (pick < 14) {
      v = loop.add(pick % 2 ? Add : Sub, {a, b});
    } else if (pick < 17) {
      v = loop.add(Shift, {loop.add(Add, {a, b})});
    } else {
      unsigned c = loop.add(Cmp, {a, b});
      v = loop.add(Select, {c, a, b});
    }
    operands.push_back(v);
  }
  return operands.back();
}

void HlsLoopGenerator::addStatementEnd(unsigned result) {
  // Recorded before the ending is chosen, so later statements can read a result that is also
  // stored or accumulated.
  values.push_back(result);
  // Half of the results are stored, two in ten go into a multiply-accumulate, two in ten into an
  // adding accumulator, and the rest are only left for later statements.
  unsigned pick = random.below(10);
  if (pick < 5) {
    unsigned array = random.below(numArrays);
    unsigned v = loop.add(Store, {result}, {array});
    stores.push_back({v, array});
  } else if (pick < 7) {
    // acc += x * y: the multiply-accumulate carries the recurrence.
    unsigned v = loop.add(Mac, {result}, {multiplier});
    // A self-edge at distance 1 forces the initiation interval up to the operation's latency,
    // which is 4 cycles for the multiply-accumulate and 1 for the add below.
    loop.carry(v, v, 1);
    values.push_back(v);
  } else if (pick < 9) {
    unsigned v = loop.add(Add, {result});
    loop.carry(v, v, 1);
    values.push_back(v);
  }
}

void HlsLoopGenerator::carryThroughMemory() {
  // A number of attempts, not of edges: for n = 300 there are 6, and an attempt is lost when no
  // earlier load reads the array of the chosen store.
  for (unsigned k = 1 + n / 60; k > 0 && !stores.empty(); --k) {
    auto [s, array] = stores[random.below(stores.size())];
    std::vector<unsigned> candidates;
    for (auto [l, loadArray] : loads)
      if (loadArray == array && l < s)
        candidates.push_back(l);
    if (candidates.empty())
      continue;
    unsigned l = candidates[random.below(candidates.size())];
    loop.carry(s, l, random.between(1, 2));
  }
}

void HlsLoopGenerator::limitMultipliers() {
  // The smallest interval at which the busiest array's ports suffice: its uses divided by its
  // ports, rounded up, and the maximum over the arrays.
  unsigned portII = 1;
  for (unsigned a = 0; a < numArrays; ++a)
    portII =
        std::max(portII, (loop.users(a) + instance.resources[a].limit - 1) /
                             instance.resources[a].limit);
  // With a port interval of 5, 12 multiplications need (12 + 4) / 5 = 3 units, and the draw may
  // add a spare one. Multiply-accumulates count too, since they use the same resource.
  instance.resources[multiplier].limit = std::max(
      1u, (loop.users(multiplier) + portII - 1) / portII + random.below(2));
}

GenInstance bench::generateHlsLoop(unsigned numOperations, uint64_t seed) {
  return HlsLoopGenerator(numOperations, seed).run();
}

// Plans recurrences whose latency nearly fills the interval that the memory ports dictate, then
// builds them, adds the remaining accesses and pads with arithmetic. The number of accesses is
// fixed first, and the later steps must keep to it, since the recurrence latencies are derived
// from it.
GenInstance bench::generateMemoryBoundLoop(unsigned numOperations,
                                           uint64_t seed) {
  SplitMix64 random = makeRandom(seed ^ 0x6d656dull);
  GenInstance instance;
  instance.kind = ProblemKind::ModuloProblem;
  enum Type { Load, Store, Add, Mul, Cmp };
  for (auto [name, latency] : {std::pair<const char *, unsigned>{"load", 2},
                               {"store", 1},
                               {"add", 1},
                               {"mul", 3},
                               {"cmp", 1}})
    instance.types.push_back({name, latency});
  // Positions in instance.resources, in the order in which the two are added below.
  const unsigned memory = 0, multiplier = 1;
  unsigned ports = random.between(1, 2);
  instance.resources.push_back({"mem", ports});
  instance.resources.push_back({"mul", 1});
  LoopBuilder loop{instance};
  unsigned n = std::max(numOperations, 400u);
  unsigned accesses = random.between(70, 130);
  // With 100 accesses and 2 ports this is 50 cycles, and 90 of the accesses go into recurrences.
  unsigned resMII = (accesses + ports - 1) / ports;
  unsigned recurrent = accesses * 9 / 10;

  // Recurrences of 2-5 accesses: a load, arithmetic and further loads in
  // a chain, a store at its end that feeds the first load `distance`
  // iterations later. The cycle's latency is resMII * distance less a slack
  // of 0-3, so that at ResMII its accesses keep nearly fixed distances.
  std::vector<std::pair<unsigned, unsigned>> plans; // (accesses, distance)
  for (unsigned left = recurrent; left >= 2;) {
    unsigned k = std::min(left, random.between(2, 5));
    // A recurrence needs a load and a store, so a single leftover access could not form one. It
    // joins the current plan, which can then hold six.
    if (left - k == 1)
      ++k;
    plans.push_back({k, random.oneIn(4) ? 2u : 1u});
    left -= k;
  }
  // Cycles left for arithmetic over all plans. Each has k - 1 loads of latency 2 and one store of
  // latency 1, so at 50 cycles, distance 1 and k = 3 there remain 50 - 4 - 1 = 45.
  uint64_t arithmetic = 0;
  for (auto [k, distance] : plans)
    arithmetic += resMII * distance - 2 * (k - 1) - 1;
  // Multiplies (latency 3) where the arithmetic would need more than about
  // 60 % of the operations with adds alone.
  double meanLatency =
      std::max(1.0, double(arithmetic) / std::max(1.0, 0.6 * n));
  // With a share p of multiplies the mean latency is 1 + 2p, solved here for p: a mean of 1.5
  // gives 25 %. The clamp keeps some multiplies in every mix.
  unsigned mulPercent =
      std::clamp(unsigned(100 * (meanLatency - 1) / 2), 15u, 100u);
  std::vector<unsigned> values;
  // A second operand in one case out of three, taken from the last 16 recorded values. Chains
  // record their value only once they are complete, so it comes from an earlier chain and does not
  // alter the latency of the cycle being built.
  auto operand = [&]() -> std::optional<unsigned> {
    if (values.empty() || !random.oneIn(3))
      return std::nullopt;
    return values[values.size() - 1 -
                  random.below(std::min<size_t>(values.size(), 16))];
  };
  for (auto [k, distance] : plans) {
    int64_t latency = int64_t(resMII) * distance - random.between(0, 3);
    int64_t budget = std::max<int64_t>(0, latency - 2 * (k - 1) - 1);
    // Cut the arithmetic into k - 1 segments between the accesses.
    std::vector<int64_t> cuts = {0, budget};
    // Adds k - 2 inner cuts to the two ends, which makes k - 1 segments once sorted. With k = 4
    // and a budget of 45, the cuts 0, 12, 30, 45 give segments of 12, 18 and 15 cycles. Equal cuts
    // give an empty segment, and two accesses then follow each other directly.
    for (unsigned c = 0; c + 2 < k; ++c)
      cuts.push_back(random.below(unsigned(budget) + 1));
    std::sort(cuts.begin(), cuts.end());
    unsigned first = loop.add(Load, {}, {memory}), v = first;
    for (unsigned segment = 0; segment + 1 < cuts.size(); ++segment) {
      for (int64_t left = cuts[segment + 1] - cuts[segment]; left > 0;) {
        // A multiply is allowed only when its 3 cycles still fit, so a segment comes out at
        // exactly its planned latency.
        bool mul = left >= 3 && random.below(100) < mulPercent;
        std::optional<unsigned> other = operand();
        if (mul)
          v = other ? loop.add(Mul, {v, *other}, {multiplier})
                    : loop.add(Mul, {v}, {multiplier});
        else
          v = other ? loop.add(Add, {v, *other}) : loop.add(Add, {v});
        left -= mul ? 3 : 1;
      }
      // The last segment ends in the store instead. First load, k - 2 loads here and the store
      // make the k planned accesses.
      if (segment + 2 < cuts.size())
        v = loop.add(Load, {v}, {memory});
    }
    unsigned store = loop.add(Store, {v}, {memory});
    loop.carry(store, first, distance);
    values.push_back(v);
  }
  // The other accesses: loads feeding short expressions, some stores.
  for (unsigned a = recurrent; a < accesses; ++a) {
    // Each round adds exactly one access, a store or a load, so the total stays at the number from
    // which resMII was computed.
    if (!values.empty() && random.oneIn(4)) {
      loop.add(Store, {values[random.below(values.size())]}, {memory});
      continue;
    }
    unsigned v = loop.add(Load, {}, {memory});
    for (unsigned depth = random.between(1, 4); depth > 0; --depth)
      v = random.oneIn(3) ? loop.add(Mul, {v}, {multiplier})
                          : loop.add(random.oneIn(4) ? Cmp : Add, {v});
    values.push_back(v);
  }
  // Independent arithmetic up to the size asked for.
  while (loop.size() < n) {
    std::optional<unsigned> other = operand();
    unsigned type = random.oneIn(4) ? Mul : random.oneIn(5) ? Cmp : Add;
    unsigned v = other ? loop.add(type, {*other}) : loop.add(type, {});
    // The type is known only at run time here, so the multiplier use is attached afterwards;
    // without it, limitMultipliers-style counting through users() would miss the operation.
    if (type == Mul)
      instance.operations[v].uses.push_back(multiplier);
    values.push_back(v);
  }
  // Multipliers enough for three quarters of ResMII.
  unsigned perUnit = std::max(1u, resMII * 3 / 4);
  // Has to follow the last added operation. With resMII = 50 a unit is planned for 37 multiplies,
  // so 100 of them get (100 + 36) / 37 = 3 units.
  instance.resources[multiplier].limit =
      std::max(1u, (loop.users(multiplier) + perUnit - 1) / perUnit);
  instance.name = "ModuloProblem_membound_" + std::to_string(n) + "_s" +
                  std::to_string(seed);
  return instance;
}

// Builds a multiply-and-sum chain over the taps with one port, one adder and one multiplier. The
// port is the tightest: 14 taps without extra samples use it 15 times, 14 loads and the store,
// while the adder and the multiplier serve 14 operations each.
GenInstance bench::generateFilterLoop(unsigned taps, uint64_t seed) {
  SplitMix64 random = makeRandom(seed ^ 0x666972ull);
  GenInstance instance;
  instance.kind = ProblemKind::ModuloProblem;
  enum Type { Load, Store, FAdd, FMul };
  unsigned addLatency = random.between(3, 5);
  instance.types = {{"load", 2},
                    {"store", 1},
                    {"fadd", addLatency},
                    {"fmul", random.between(3, 4)}};
  const unsigned port = 0, adder = 1, multiplier = 2;
  instance.resources = {{"port", 1}, {"fadd", 1}, {"fmul", 1}};
  LoopBuilder loop{instance};
  taps = std::max(taps, 2u);
  std::optional<unsigned> sum;
  for (unsigned k = 0; k < taps; ++k) {
    unsigned sample = loop.add(Load, {}, {port});
    // One tap in four adds two samples before multiplying, which costs one more port use and one
    // more adder use.
    if (random.oneIn(4))
      sample = loop.add(FAdd, {sample, loop.add(Load, {}, {port})}, {adder});
    unsigned product = loop.add(FMul, {sample}, {multiplier});
    // The first product starts the sum, so the taps need one add fewer than there are products. At
    // least two taps are enforced above, so the sum is set when the store reads it.
    sum = sum ? loop.add(FAdd, {*sum, product}, {adder}) : product;
  }
  loop.add(Store, {*sum}, {port});
  unsigned accumulator = loop.add(FAdd, {*sum}, {adder});
  // The accumulator reads its own value of the previous iteration, so the interval cannot fall
  // below the latency of the add.
  loop.carry(accumulator, accumulator, 1);
  instance.name = "ModuloProblem_filter_" + std::to_string(taps) + "_s" +
                  std::to_string(seed);
  return instance;
}

GenInstance bench::generateSmallDenseLoop(unsigned numOperations,
                                          uint64_t seed) {
  SplitMix64 random = makeRandom(seed ^ 0x736d6cull);
  GenInstance instance;
  instance.kind = ProblemKind::ModuloProblem;
  enum Type { Load, Store, Add, Sub, Mul, Cmp };
  instance.types = {{"load", 2}, {"store", 1}, {"add", 1},
                    {"sub", 1},  {"mul", 2},   {"cmp", 1}};
  const unsigned memory = 0, alu = 1, multiplier = 2;
  // Indexed by the local Type, so it has to follow that order. Every operation of this loop uses
  // exactly one unit of one resource.
  const unsigned resourceOf[] = {memory, memory, alu, alu, multiplier, alu};
  instance.resources = {{"mem", 1}, {"alu", 1}, {"mul", 1}};
  LoopBuilder loop{instance};
  unsigned n = std::max(numOperations, 12u);
  unsigned levels = random.between(4, 6);
  // Loads first, stores last, arithmetic between.
  std::vector<std::vector<unsigned>> level(levels);
  // For n = 50 these are 6 loads, 5 stores and 39 operations between. The minimum of 12 operations
  // still gives one load, one store and 10 between.
  unsigned loads = n / 8, stores = n / 10, middle = n - loads - stores;
  const unsigned arithmetic[] = {Add, Sub, Mul, Cmp, Add, Mul};
  for (unsigned v = 0; v < n; ++v) {
    // Spreads the middle operations evenly over levels 1 to levels - 2. With 5 levels and 39 of
    // them, the first lands on 1 + 0 and the last on 1 + 38 * 3 / 39 = 3. There are at least as
    // many as middle levels, so no level stays empty and the draws below have a source.
    unsigned l = v < loads         ? 0
                 : v >= n - stores ? levels - 1
                                   : 1 + (v - loads) * (levels - 2) / middle;
    unsigned type = l == 0            ? unsigned(Load)
                    : l + 1 == levels ? unsigned(Store)
                                      : arithmetic[random.below(6)];
    unsigned op;
    if (l == 0) {
      op = loop.add(type, {}, {resourceOf[type]});
    } else {
      const std::vector<unsigned> &before = level[l - 1];
      unsigned v0 = before[random.below(before.size())];
      if (l >= 2 && type != Store && random.oneIn(2)) {
        // Taken from levels 0 to l - 2, while the first operand comes from level l - 1, so the two
        // are always different operations.
        const std::vector<unsigned> &back = level[random.below(l - 1)];
        op = loop.add(type, {v0, back[random.below(back.size())]},
                      {resourceOf[type]});
      } else {
        op = loop.add(type, {v0}, {resourceOf[type]});
      }
    }
    level[l].push_back(op);
  }
  // Short recurrences: accumulators, and a result fed back to an operand
  // of its own.
  for (unsigned r = random.between(2, 5); r > 0; --r) {
    // Only the middle levels, so loads and stores do not become the source of a recurrence.
    const std::vector<unsigned> &within = level[random.between(1, levels - 2)];
    unsigned v = within[random.below(within.size())];
    if (random.oneIn(2)) {
      loop.carry(v, v, 1);
      continue;
    }
    for (const GenEdge &edge : instance.edges)
      if (edge.target == v && edge.distance == 0) {
        // This appends to the vector that the loop is iterating over and may reallocate it, so the
        // loop has to be left right afterwards.
        loop.carry(v, edge.source, 1);
        break;
      }
  }
  // Limits are the uses divided by this interval, rounded up: 11 memory operations at 5 cycles get
  // 3 units, which fills 11 of 15 slots. They replace the placeholder limits of 1 and need the
  // finished operation list.
  unsigned ii = random.between(4, 6);
  for (unsigned r = 0; r < instance.resources.size(); ++r)
    instance.resources[r].limit = std::max(1u, (loop.users(r) + ii - 1) / ii);
  instance.name =
      "ModuloProblem_small_" + std::to_string(n) + "_s" + std::to_string(seed);
  return instance;
}

// Translates a generated instance into the scheduler's problem view. Operations are added in index
// order, so the indices in the edges stay valid, and finalize comes after the last dependence.
std::unique_ptr<sched::Problem>
bench::buildProblem(const GenInstance &instance) {
  auto problem = std::make_unique<sched::Problem>();
  problem->instanceName = instance.name;
  problem->problemName = sched::getProblemKindName(instance.kind).str();
  problem->kind = instance.kind;
  bool chaining = sched::isChaining(instance.kind);
  // When the kind has no resources, the operations are added with empty use lists, even if the
  // instance recorded uses.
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
  // The same test decides below whether a dependence is auxiliary, so the two have to change
  // together. An edge from 7 to 3 names operation 7 as o7; a self-edge counts as well.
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
  // Owns the problems until the text is printed. The views point to the heap objects, so they stay
  // valid when this vector grows.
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

// Collects the instances shape by shape, skipping sizes above the given maxima. Seeds are computed
// from the size and the counter s, so equal arguments give an equal suite, and a seed count of 0
// gives an empty one.
std::vector<GenInstance> bench::makeQualitySuite(unsigned seeds,
                                                 unsigned maxDagSize,
                                                 unsigned maxLoopSize,
                                                 unsigned maxHlsSize) {
  std::vector<GenInstance> suite;
  const unsigned dagSizes[] = {10, 30, 50, 100, 300, 1000, 3000, 10000};
  const ProblemKind dagKinds[] = {ProblemKind::Basic,
                                  ProblemKind::SharedOperatorsProblem,
                                  ProblemKind::ChainingProblem};
  for (ProblemKind kind : dagKinds)
    for (unsigned size : dagSizes) {
      if (size > maxDagSize)
        continue;
      for (unsigned s = 0; s < seeds; ++s) {
        // Narrow and wide graphs alternate.
        unsigned width = s % 2 ? 2 + s : std::max(2u, size / 20 + s);
        // Seeds depend on s alone, so the three kinds get the same graph for a size and differ in
        // latencies and limits. For size 1000 the widths start 50, 3, 52, 5.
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
      // Steps through all lengths from 2 to 9 in eight seeds: 2, 5, 8, 3, 6, 9, 4, 7.
      options.maxRecurrenceLength = 2 + (s * 3) % 8;
      options.maxDistance = 1 + s % 3;
      options.numMemoryDependences = s % 3;
      suite.push_back(generateLoop(options));
      // Dense: many short recurrences, one memory port and one multiplier,
      // so that RecMII and ResMII are close and the reservation table is
      // crowded.
      options.seed += 7919;
      // The options of the loop above are reused, so each field that should differ is overwritten
      // here. Size 200 gives 16 recurrences and 10 memory dependences.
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
  // The shapes that are hard for one scheduler or the other: large loops
  // bound by a memory serving recurrences, filters of one unit per type,
  // small loops with a full reservation table.
  const unsigned memoryBoundSizes[] = {1000, 1500, 2000};
  for (unsigned size : memoryBoundSizes) {
    // These loops are large, so they also need a loop maximum of at least 1000; lowering either
    // maximum drops them.
    if (size > maxHlsSize || maxLoopSize < 1000)
      continue;
    for (unsigned s = 0; s < seeds; ++s)
      suite.push_back(generateMemoryBoundLoop(size, 5000 + 13 * s + size));
  }
  const unsigned filterTaps[] = {14, 24, 40, 64};
  for (unsigned taps : filterTaps) {
    // A tap takes about three operations: a load, a multiply and an add. 24 taps make at least 73
    // operations and are compared as 72.
    if (3 * taps > maxLoopSize)
      continue;
    for (unsigned s = 0; s < seeds; ++s)
      suite.push_back(generateFilterLoop(taps, 6000 + 11 * s + taps));
  }
  const unsigned smallSizes[] = {50, 100, 150};
  for (unsigned size : smallSizes) {
    if (size > maxLoopSize)
      continue;
    for (unsigned s = 0; s < seeds; ++s)
      suite.push_back(generateSmallDenseLoop(size, 7000 + 7 * s + size));
  }
  return suite;
}
