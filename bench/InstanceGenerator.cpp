//===- InstanceGenerator.cpp - Synthetic solved problem instances ---------===//
//
// The instance resembles an unrolled loop kernel: loads feed arithmetic whose
// results are stored, every operation reads one or two recent results, some
// operations are named and are the sources of loop-carried (auxiliary)
// dependences with distances. Start times come from a list scheduler with a
// modulo reservation table, so the schedule respects latencies, distances and
// resource limits at the initiation interval written on the instance.
//
//===----------------------------------------------------------------------===//

#include "InstanceGenerator.h"

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/SplitMix64.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using orvane::ssp::sched::SplitMix64;

namespace {

struct ResourceType {
  const char *name;
  unsigned limit;
};

enum Resource { Alu, Dsp, Mem, NumResources };

const std::array<ResourceType, NumResources> resourceTypes = {{
    {"alu", 4},
    {"dsp", 2},
    {"mem", 2},
}};

constexpr int noResource = -1;

struct OperatorType {
  const char *name;
  unsigned latency;
  double incDelay;
  double outDelay;
  int resource;
  unsigned numOperands;
  bool hasResult;
  unsigned weight;
};

const OperatorType operatorTypes[] = {
    {"load", 2, 0.0, 0.5, Mem, 1, true, 20},
    {"store", 1, 0.5, 0.0, Mem, 2, false, 8},
    {"add", 1, 0.25, 0.25, Alu, 2, true, 20},
    {"sub", 1, 0.25, 0.25, Alu, 2, true, 8},
    {"cmp", 1, 0.25, 0.5, Alu, 2, true, 6},
    {"mul", 3, 0.5, 0.5, Dsp, 2, true, 14},
    {"mac", 4, 0.5, 0.75, Dsp, 2, true, 8},
    {"div", 8, 0.5, 1.0, Dsp, 2, true, 4},
    {"shift", 0, 0.0, 0.125, noResource, 1, true, 6},
    {"mux", 0, 0.125, 0.125, noResource, 2, true, 6},
};

/// How far back an operation looks for its operands and for the sources of
/// its auxiliary dependences.
constexpr unsigned operandWindow = 8;
constexpr unsigned namedWindow = 32;

struct Operand {
  unsigned op;       // index of the defining operation
  unsigned distance; // 0: no property array
};

struct Auxiliary {
  unsigned op;       // index of the (named) source operation
  unsigned distance; // 0: no property array
};

struct Operation {
  unsigned type;
  bool named;
  unsigned numOperands;
  std::array<Operand, 2> operands;
  bool hasAuxiliary;
  Auxiliary auxiliary;
  unsigned startTime;
};

/// Next slot at or after `slot` (cyclically) with room left, with path
/// halving; a full slot points to its successor.
unsigned findFreeSlot(std::vector<unsigned> &next, unsigned slot) {
  while (next[slot] != slot) {
    next[slot] = next[next[slot]];
    slot = next[slot];
  }
  return slot;
}

/// The operations of a generated kernel: their types, operands and
/// auxiliary dependences, without start times; `usage` counts the operations
/// per resource.
std::vector<Operation>
generateOperations(unsigned n, SplitMix64 &random,
                   std::array<uint64_t, NumResources> &usage) {
  unsigned totalWeight = 0;
  for (const OperatorType &type : operatorTypes)
    totalWeight += type.weight;
  std::vector<Operation> ops(n);
  std::vector<unsigned> withResult; // indices of operations with a result
  std::vector<unsigned> named;      // indices of named operations
  for (unsigned i = 0; i < n; ++i) {
    Operation &op = ops[i];
    unsigned pick = random.below(totalWeight);
    op.type = 0;
    while (pick >= operatorTypes[op.type].weight)
      pick -= operatorTypes[op.type++].weight;
    const OperatorType &type = operatorTypes[op.type];
    if (type.resource != noResource)
      ++usage[type.resource];

    unsigned available = std::min<unsigned>(
        operandWindow, static_cast<unsigned>(withResult.size()));
    op.numOperands = std::min(type.numOperands, available);
    for (unsigned k = 0; k < op.numOperands; ++k) {
      unsigned candidate;
      do
        candidate = withResult[withResult.size() - 1 - random.below(available)];
      while (k == 1 && candidate == op.operands[0].op);
      op.operands[k] = {candidate, random.oneIn(24) ? 1u : 0u};
    }

    op.hasAuxiliary = !named.empty() && random.oneIn(5);
    if (op.hasAuxiliary) {
      unsigned window =
          std::min<unsigned>(namedWindow, static_cast<unsigned>(named.size()));
      op.auxiliary.op = named[named.size() - 1 - random.below(window)];
      op.auxiliary.distance = random.oneIn(8) ? 0 : 1 + random.below(3);
    }

    op.named = random.oneIn(4);
    if (op.named)
      named.push_back(i);
    if (type.hasResult)
      withResult.push_back(i);
  }
  return ops;
}

/// List scheduling in program order, which is a topological order of the
/// def-use dependences, at `ii`. A slot of the reservation table is full
/// once its resource's limit is reached.
void scheduleInOrder(std::vector<Operation> &ops, uint64_t ii) {
  std::array<std::vector<unsigned>, NumResources> nextSlot, slotUse;
  for (unsigned r = 0; r < NumResources; ++r) {
    nextSlot[r].resize(ii);
    for (unsigned s = 0; s < ii; ++s)
      nextSlot[r][s] = s;
    slotUse[r].assign(ii, 0);
  }
  auto readyAfter = [&](unsigned source, unsigned distance) -> int64_t {
    const Operation &src = ops[source];
    return int64_t(src.startTime) + operatorTypes[src.type].latency -
           int64_t(distance) * int64_t(ii);
  };
  for (Operation &op : ops) {
    int64_t earliest = 0;
    for (unsigned k = 0; k < op.numOperands; ++k)
      earliest = std::max(
          earliest, readyAfter(op.operands[k].op, op.operands[k].distance));
    if (op.hasAuxiliary)
      earliest = std::max(earliest,
                          readyAfter(op.auxiliary.op, op.auxiliary.distance));
    int resource = operatorTypes[op.type].resource;
    if (resource == noResource) {
      op.startTime = static_cast<unsigned>(earliest);
      continue;
    }
    unsigned limit = resourceTypes[resource].limit;
    unsigned from = static_cast<unsigned>(earliest % int64_t(ii));
    unsigned slot = findFreeSlot(nextSlot[resource], from);
    op.startTime = static_cast<unsigned>(earliest + (slot + ii - from) % ii);
    if (++slotUse[resource][slot] == limit)
      nextSlot[resource][slot] = static_cast<unsigned>((slot + 1) % ii);
  }
}

/// The solved instance `@kernel` of `ops` at `ii`, finalized.
std::unique_ptr<sched::Problem> buildKernel(const std::vector<Operation> &ops,
                                            uint64_t ii) {
  auto problem = std::make_unique<sched::Problem>();
  problem->instanceName = "kernel";
  problem->kind = sched::ProblemKind::ModuloProblem;
  problem->problemName = sched::getProblemKindName(*problem->kind).str();
  problem->initiationInterval = static_cast<unsigned>(ii);
  for (const OperatorType &type : operatorTypes)
    problem->addOperatorType(type.name, type.latency, type.incDelay,
                             type.outDelay);
  for (const ResourceType &resource : resourceTypes)
    problem->addResource(resource.name, resource.limit);
  for (unsigned i = 0, n = ops.size(); i < n; ++i) {
    const Operation &op = ops[i];
    int resource = operatorTypes[op.type].resource;
    llvm::StringRef name =
        op.named ? problem->save("op" + std::to_string(i)) : "";
    unsigned uses[] = {static_cast<unsigned>(resource)};
    problem->addOperation(name, op.type,
                          resource == noResource ? llvm::ArrayRef<unsigned>()
                                                 : llvm::ArrayRef(uses));
    problem->operations.back().startTime = op.startTime;
    for (unsigned k = 0; k < op.numOperands; ++k)
      problem->addDependence(op.operands[k].op, i, op.operands[k].distance);
    if (op.hasAuxiliary)
      problem->addDependence(op.auxiliary.op, i, op.auxiliary.distance,
                             /*isAuxiliary=*/true);
  }
  problem->finalize();
  return problem;
}

} // namespace

std::unique_ptr<sched::Problem>
orvane::ssp::bench::generateProblem(const GeneratorOptions &options) {
  SplitMix64 random(options.seed);
  // Structure first: the initiation interval depends on the resource usage of
  // the whole graph.
  std::array<uint64_t, NumResources> usage{};
  std::vector<Operation> ops =
      generateOperations(options.numOperations, random, usage);
  // The resource-constrained lower bound of the initiation interval.
  uint64_t ii = 1;
  for (unsigned r = 0; r < NumResources; ++r)
    ii = std::max<uint64_t>(ii, (usage[r] + resourceTypes[r].limit - 1) /
                                    resourceTypes[r].limit);
  scheduleInOrder(ops, ii);
  return buildKernel(ops, ii);
}

void orvane::ssp::bench::printProblems(
    llvm::raw_ostream &os, llvm::ArrayRef<const sched::Problem *> problems,
    const sched::MaterializeOptions &options) {
  mlir::MLIRContext context;
  context.loadDialect<SSPDialect>();
  mlir::OpBuilder builder(&context);
  mlir::Location loc = builder.getUnknownLoc();
  mlir::OwningOpRef<mlir::ModuleOp> module = mlir::ModuleOp::create(loc);
  builder.setInsertionPointToEnd(module->getBody());
  for (const sched::Problem *problem : problems)
    sched::materializeProblem(builder, loc, *problem, options);
  module->print(os);
}

void orvane::ssp::bench::printInstance(llvm::raw_ostream &os,
                                       const sched::Problem &problem) {
  sched::MaterializeOptions materialize;
  // Loads and arithmetic have a result even when nothing reads it.
  materialize.operationHasResult = [&](unsigned operation) {
    return operatorTypes[problem.operations[operation].operatorType].hasResult;
  };
  printProblems(os, {&problem}, materialize);
}

void orvane::ssp::bench::generateInstance(llvm::raw_ostream &os,
                                          const GeneratorOptions &options) {
  printInstance(os, *generateProblem(options));
}

std::string
orvane::ssp::bench::generateInstance(const GeneratorOptions &options) {
  std::string text;
  text.reserve(size_t(options.numOperations) * 64 + 1024);
  llvm::raw_string_ostream os(text);
  generateInstance(os, options);
  os.flush();
  return text;
}
