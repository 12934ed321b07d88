//===- Problem.cpp - Typed view of one problem instance -------------------===//

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/ConvertUTF.h"
#include "llvm/Support/raw_ostream.h"

#include <tuple>

using namespace orvane::ssp;
using namespace orvane::ssp::sched;
using llvm::ArrayRef;
using llvm::StringRef;

//===----------------------------------------------------------------------===//
// Problem kinds
//===----------------------------------------------------------------------===//

static constexpr std::pair<ProblemKind, llvm::StringLiteral> kProblemNames[] = {
    {ProblemKind::Basic, "Problem"},
    {ProblemKind::CyclicProblem, "CyclicProblem"},
    {ProblemKind::SharedOperatorsProblem, "SharedOperatorsProblem"},
    {ProblemKind::ModuloProblem, "ModuloProblem"},
    {ProblemKind::ChainingProblem, "ChainingProblem"},
    {ProblemKind::ChainingCyclicProblem, "ChainingCyclicProblem"},
};

// Matches the whole name, case included; an unknown name gives nullopt, so callers must test the
// kind before using it.
std::optional<ProblemKind> sched::parseProblemKind(StringRef name) {
  for (auto [kind, kindName] : kProblemNames)
    if (name == kindName)
      return kind;
  return std::nullopt;
}

StringRef sched::getProblemKindName(ProblemKind kind) {
  for (auto [known, kindName] : kProblemNames)
    if (known == kind)
      return kindName;
  // Reached only by a kind without a row in kProblemNames, so a new enumerator needs a row there
  // as well.
  llvm_unreachable("unknown problem kind");
}

std::string sched::getKnownProblemNames() {
  std::string names;
  for (auto [kind, kindName] : kProblemNames) {
    if (!names.empty())
      names += ", ";
    names += kindName.str();
  }
  return names;
}

// For these kinds a solution also needs an initiation interval; hasSolution and isSolutionComplete
// both rely on this test.
bool sched::isCyclic(ProblemKind kind) {
  return kind == ProblemKind::CyclicProblem ||
         kind == ProblemKind::ModuloProblem ||
         kind == ProblemKind::ChainingCyclicProblem;
}

bool sched::hasResources(ProblemKind kind) {
  return kind == ProblemKind::SharedOperatorsProblem ||
         kind == ProblemKind::ModuloProblem;
}

bool sched::isChaining(ProblemKind kind) {
  return kind == ProblemKind::ChainingProblem ||
         kind == ProblemKind::ChainingCyclicProblem;
}

//===----------------------------------------------------------------------===//
// Problem
//===----------------------------------------------------------------------===//

unsigned Problem::addOperatorType(StringRef name,
                                  std::optional<unsigned> latency,
                                  std::optional<double> incomingDelay,
                                  std::optional<double> outgoingDelay) {
  OperatorType type;
  type.name = save(name);
  type.latency = latency;
  type.incomingDelay = incomingDelay;
  type.outgoingDelay = outgoingDelay;
  operatorTypes.push_back(type);
  // The position in the list is the number addOperation expects as `operatorType`.
  return operatorTypes.size() - 1;
}

unsigned Problem::addResource(StringRef name, std::optional<unsigned> limit) {
  Resource resource;
  resource.name = save(name);
  resource.limit = limit;
  resources.push_back(resource);
  return resources.size() - 1;
}

unsigned Problem::addOperation(StringRef name, unsigned operatorType,
                               ArrayRef<unsigned> usedResources) {
  Operation operation;
  // An unnamed operation keeps an empty name, which makes describeOperation fall back to its
  // index.
  operation.name = name.empty() ? StringRef() : save(name);
  operation.operatorType = operatorType;
  operation.resources.assign(usedResources.begin(), usedResources.end());
  operations.push_back(std::move(operation));
  return operations.size() - 1;
}

void Problem::addDependence(unsigned source, unsigned target, unsigned distance,
                            bool isAuxiliary) {
  // The adjacency lists are not updated here; they match the dependences only once finalize has
  // run afterwards.
  dependences.push_back({source, target, distance, isAuxiliary});
}

double Problem::getIncomingDelay(unsigned operation) const {
  unsigned type = operations[operation].operatorType;
  // An operation without an operator type and a type without a delay both count as 0.0.
  return type == kNone ? 0.0 : operatorTypes[type].incomingDelay.value_or(0.0);
}

double Problem::getOutgoingDelay(unsigned operation) const {
  unsigned type = operations[operation].operatorType;
  return type == kNone ? 0.0 : operatorTypes[type].outgoingDelay.value_or(0.0);
}

// Returns the name unchanged when it is legal UTF-8 without control characters or a leading quote,
// and otherwise a quoted, escaped form.
std::string orvane::ssp::sched::formatName(StringRef name) {
  const auto *bytes = reinterpret_cast<const llvm::UTF8 *>(name.data());
  // Only a quoted name starts with a quote, so the two forms never meet.
  bool plain = llvm::isLegalUTF8String(&bytes, bytes + name.size()) &&
               !name.starts_with("\"") && llvm::none_of(name, [](char c) {
                 // The cast matters where char is signed: bytes from 0x80 up would be negative,
                 // pass as below 0x20 and force quotes on every non-ASCII name.
                 return (unsigned char)c < 0x20 || c == 0x7F;
               });
  if (plain)
    return name.str();
  std::string text = "\"";
  llvm::raw_string_ostream os(text);
  // Unprintable bytes, quotes and backslashes are escaped, so a newline inside the name comes out
  // as \0A.
  llvm::printEscapedString(name, os);
  os << '"';
  return text;
}

// Named operations read "@name"; an unnamed one at index 3 reads "#3".
std::string Problem::describeOperation(unsigned operation) const {
  StringRef name = operations[operation].name;
  if (!name.empty())
    return "@" + formatName(name);
  return "#" + std::to_string(operation);
}

// Drops the start times and the interval but keeps the instance, so another scheduler can run on
// the same problem.
void Problem::clearSolution() {
  for (Operation &operation : operations) {
    operation.startTime.reset();
    operation.startTimeInCycle.reset();
  }
  initiationInterval.reset();
}

/// Counting sort of edge indices by `key`: offsets[v]..offsets[v+1] hold the
/// edges of v, in edge order.
template <typename KeyFn>
static void buildAdjacency(size_t numNodes, ArrayRef<Dependence> edges,
                           KeyFn key, std::vector<unsigned> &offsets,
                           std::vector<unsigned> &lists) {
  // Counts go one place to the right, so the running sum turns offsets[v] into the start of v's
  // edges. With two nodes and edge keys 1, 0, 1 the counts are 0, 1, 2, the offsets 0, 1, 3 and
  // the lists 1, 0, 2. Each key must be below numNodes.
  offsets.assign(numNodes + 1, 0);
  for (const Dependence &edge : edges)
    ++offsets[key(edge) + 1];
  for (size_t i = 0; i < numNodes; ++i)
    offsets[i + 1] += offsets[i];
  lists.resize(edges.size());
  // A separate cursor per node moves as its edges are placed, leaving `offsets` intact.
  std::vector<unsigned> next(offsets.begin(), offsets.end() - 1);
  for (unsigned e = 0, n = edges.size(); e < n; ++e)
    lists[next[key(edges[e])]++] = e;
}

// Gives each operator type with a limit a resource of its own, once, and rebuilds the adjacency on
// every call. Operator types, their limits and the operations must be in place before the first
// call, since the flag keeps later calls from adding more resources.
void Problem::finalize() {
  if (!operatorResourcesAdded) {
    operatorResourcesAdded = true;
    // Maps a type to its new resource, with kNone for a type without a limit.
    std::vector<unsigned> resourceOfType(operatorTypes.size(), kNone);
    for (unsigned t = 0, n = operatorTypes.size(); t < n; ++t) {
      if (!operatorTypes[t].limit)
        continue;
      Resource resource;
      resource.name = operatorTypes[t].name;
      resource.limit = operatorTypes[t].limit;
      resource.operatorType = t;
      resource.op = operatorTypes[t].op;
      // Appending keeps the resource indices already held by operations valid.
      resources.push_back(resource);
      resourceOfType[t] = resources.size() - 1;
    }
    for (Operation &operation : operations)
      if (operation.operatorType != kNone &&
          operation.operatorType < resourceOfType.size() &&
          resourceOfType[operation.operatorType] != kNone)
        operation.resources.push_back(resourceOfType[operation.operatorType]);
  }
  size_t n = operations.size();
  buildAdjacency(
      n, dependences, [](const Dependence &e) { return e.target; }, inOffsets,
      inEdges);
  buildAdjacency(
      n, dependences, [](const Dependence &e) { return e.source; }, outOffsets,
      outEdges);
}

// Writes this instance to `out` with operation order[i] at position i, leaving the start times
// behind. `order` must list every operation exactly once, because each dependence endpoint is
// looked up in its inverse.
void Problem::copyRenumbered(ArrayRef<unsigned> order, Problem &out) const {
  out.instanceName = instanceName;
  out.problemName = problemName;
  out.kind = kind;
  out.instanceOp = instanceOp;
  out.operatorTypes = operatorTypes;
  // The copied entries still refer to strings saved by this problem, so each is saved again
  // through `out`.
  for (OperatorType &type : out.operatorTypes) {
    type.name = out.save(type.name);
    type.repeatedProperty = out.save(type.repeatedProperty);
  }
  out.resources = resources;
  for (Resource &resource : out.resources) {
    resource.name = out.save(resource.name);
    resource.repeatedProperty = out.save(resource.repeatedProperty);
  }
  // The inverse of `order`: for 2, 0, 1 the positions are 1, 2, 0, so an edge from 2 to 1 becomes
  // one from 0 to 2.
  std::vector<unsigned> position(order.size());
  for (unsigned i = 0; i < order.size(); ++i)
    position[order[i]] = i;
  out.operations.clear();
  for (unsigned v : order) {
    Operation operation = operations[v];
    operation.name =
        operation.name.empty() ? StringRef() : out.save(operation.name);
    operation.startTime.reset();
    operation.startTimeInCycle.reset();
    out.operations.push_back(std::move(operation));
  }
  out.dependences = dependences;
  for (Dependence &edge : out.dependences) {
    edge.source = position[edge.source];
    edge.target = position[edge.target];
  }
  // Sorting on all four fields makes the edge order follow the new numbering rather than the order
  // of insertion.
  llvm::sort(out.dependences, [](const Dependence &a, const Dependence &b) {
    return std::tie(a.source, a.target, a.distance, a.isAuxiliary) <
           std::tie(b.source, b.target, b.distance, b.isAuxiliary);
  });
  // The resources of the operator types are there already.
  out.operatorResourcesAdded = operatorResourcesAdded;
  // Comes last because the adjacency stores edge indices, which the sort has just changed. The
  // flag copied before it prevents a second set of operator resources.
  out.finalize();
}

// For a cyclic problem the interval alone counts as a solution, even with no operation scheduled;
// otherwise one start time is enough.
bool sched::hasSolution(const Problem &problem) {
  if (problem.initiationInterval && problem.kind && isCyclic(*problem.kind))
    return true;
  return llvm::any_of(problem.operations,
                      [](const sched::Operation &operation) {
                        return operation.startTime.has_value();
                      });
}

bool sched::isSolutionComplete(const Problem &problem) {
  if (problem.kind && isCyclic(*problem.kind) && !problem.initiationInterval)
    return false;
  // True for an empty list, so a non-cyclic problem without operations is complete although
  // hasSolution denies it a solution.
  return llvm::all_of(problem.operations,
                      [](const sched::Operation &operation) {
                        return operation.startTime.has_value();
                      });
}

// Counts start times only; a cyclic problem can have all of them and still be incomplete for lack
// of an interval.
unsigned sched::getNumScheduled(const Problem &problem) {
  return llvm::count_if(problem.operations,
                        [](const sched::Operation &operation) {
                          return operation.startTime.has_value();
                        });
}

// Only a count of exactly 1 takes the singular, as in "1 operation, 0 dependences".
std::string sched::describeSize(const Problem &problem) {
  size_t numOperations = problem.operations.size();
  size_t numDependences = problem.dependences.size();
  return std::to_string(numOperations) +
         (numOperations == 1 ? " operation, " : " operations, ") +
         std::to_string(numDependences) +
         (numDependences == 1 ? " dependence" : " dependences");
}
