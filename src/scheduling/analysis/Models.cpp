//===- Models.cpp - Input checks and solution verification ----------------===//
//
// Both functions stop at the first problem, in a fixed order (the instance,
// then the operations in graph order), so the message a user sees does not
// depend on anything but the input. Everything is one or two linear passes
// over the view.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Models.h"

#include "ssp/Scheduling/DependenceGraph.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"

#include <algorithm>
#include <cstdio>

using namespace orvane::ssp;
using namespace orvane::ssp::sched;

// Checks a problem before it is scheduled and verifies the solution afterwards, returning the
// first violation found or nothing. verifySolution starts with checkInput, which is why the code
// after it reads the kind, the latencies and the operator type indices without testing them again.
// It then goes through the operations once for chaining and dependences, collects their resource
// uses on the way and passes these to checkResources at the end. A violation holds a place as a
// kind and an index, which getOp turns into the IR operation to report at.
mlir::Operation *Violation::getOp(const Problem &problem) const {
  if (op)
    return op;
  mlir::Operation *found = nullptr;
  switch (where) {
  case Where::Instance:
    break;
  case Where::Operation:
    // An index out of range, kNone among them, leaves found null, so the report falls back to the
    // instance.
    if (index < problem.operations.size())
      found = problem.operations[index].op;
    break;
  case Where::OperatorType:
    if (index < problem.operatorTypes.size())
      found = problem.operatorTypes[index].op;
    break;
  case Where::Resource:
    if (index < problem.resources.size())
      found = problem.resources[index].op;
    break;
  }
  return found ? found : problem.instanceOp;
}

//===----------------------------------------------------------------------===//
// Messages
//===----------------------------------------------------------------------===//

namespace {
Violation at(Violation::Where where, unsigned index, std::string message) {
  Violation violation;
  violation.where = where;
  violation.index = index;
  violation.message = std::move(message);
  return violation;
}
Violation atInstance(std::string message) {
  // The instance is the only place without an index, so kNone fills the field.
  return at(Violation::Where::Instance, kNone, std::move(message));
}
Violation atOperation(unsigned index, std::string message) {
  return at(Violation::Where::Operation, index, std::move(message));
}
Violation atOperatorType(unsigned index, std::string message) {
  return at(Violation::Where::OperatorType, index, std::move(message));
}
Violation atResource(unsigned index, std::string message) {
  return at(Violation::Where::Resource, index, std::move(message));
}
} // namespace

/// Shortest form that tells f32 values apart in a message: 0.5, 1, 0.1.
static std::string num(double value) {
  char buffer[32];
  // %g keeps six significant digits, so 0.1 stored as a float and widened to double prints as 0.1
  // and not as 0.100000001.
  std::snprintf(buffer, sizeof(buffer), "%g", value);
  return buffer;
}
static std::string num(uint64_t value) { return std::to_string(value); }

static std::string describeType(const Problem &problem, unsigned type) {
  llvm::StringRef name = problem.operatorTypes[type].name;
  return name.empty() ? "#" + std::to_string(type) : "@" + formatName(name);
}

/// "resource @mem_port", or "operator type @mul" for an operator type with a
/// limit.
static std::string describeResource(const Problem &problem, unsigned index) {
  const Resource &resource = problem.resources[index];
  std::string what =
      resource.operatorType == kNone ? "resource " : "operator type ";
  if (resource.name.empty())
    return what + "#" + std::to_string(index);
  return what + "@" + formatName(resource.name);
}

/// Messages list at most this many operations.
static constexpr unsigned kMaxListed = 10;

//===----------------------------------------------------------------------===//
// Chaining rule
//===----------------------------------------------------------------------===//

ChainingFit sched::checkChainingFit(double start, unsigned latency,
                                    double incomingDelay, double outgoingDelay,
                                    double cycleTime) {
  // Written as a negation so that a NaN start, for which both comparisons are false, is rejected.
  // The tolerance moves both ends down: a start just below 0 is accepted, and one just below the
  // cycle time is refused because it belongs to the next cycle.
  if (!(start >= -kChainingTolerance && start < cycleTime - kChainingTolerance))
    return ChainingFit::OutsideCycle;
  if (start + incomingDelay > cycleTime + kChainingTolerance)
    return ChainingFit::IncomingTooLate;
  // With latency 0 the result follows the start within the same cycle; otherwise it appears in a
  // later cycle and the start no longer matters. For start 2, outgoing delay 2.5 and cycle time 4,
  // latency 0 gives 4.5, too late, while latency 1 gives 2.5, which fits.
  double ready = latency == 0 ? start + outgoingDelay : outgoingDelay;
  if (ready > cycleTime + kChainingTolerance)
    return ChainingFit::ResultTooLate;
  return ChainingFit::Fits;
}

//===----------------------------------------------------------------------===//
// Input check
//===----------------------------------------------------------------------===//

/// A cycle among the dependences that bind without an II: every dependence
/// for the acyclic models, those of distance 0 for the cyclic ones.
static std::optional<Violation> findCycle(const Problem &problem, bool cyclic) {
  std::vector<unsigned> edges;
  if (!graph::findForwardCycle(problem, /*ignoreDistances=*/!cyclic, edges))
    return std::nullopt;
  // Report it from its first operation in graph order.
  std::vector<unsigned> cycle;
  // The source of each edge gives the operations in the order of the cycle.
  for (unsigned e : edges)
    cycle.push_back(problem.dependences[e].source);
  // Rotating keeps that order but makes the message independent of where the search entered the
  // cycle: 5, 2, 7 becomes 2, 7, 5.
  std::rotate(cycle.begin(), llvm::min_element(cycle), cycle.end());

  std::string names;
  for (unsigned i = 0, e = cycle.size(); i < e && i < kMaxListed; ++i)
    names += problem.describeOperation(cycle[i]) + " -> ";
  if (cycle.size() > kMaxListed)
    names += "... (" + std::to_string(cycle.size()) + " operations) -> ";
  // The first operation is named again at the end to close the cycle, also when the list was cut
  // short.
  names += problem.describeOperation(cycle.front());
  std::string message =
      cyclic ? "dependences form a cycle of total distance 0: " + names
             : "dependences form a cycle, which a " +
                   getProblemKindName(*problem.kind).str() +
                   " cannot have: " + names;
  return atOperation(cycle.front(), std::move(message));
}

/// The dialect lets a type give a property twice; a model cannot tell
/// which value is meant.
static std::optional<Violation>
checkRepeatedProperties(const Problem &problem) {
  // An empty repeatedProperty means that nothing was given twice. Operator types and resources are
  // checked here even if no operation uses them.
  for (unsigned t = 0, n = problem.operatorTypes.size(); t < n; ++t)
    if (llvm::StringRef repeated = problem.operatorTypes[t].repeatedProperty;
        !repeated.empty())
      return atOperatorType(t, "operator type " + describeType(problem, t) +
                                   " has more than one " + repeated.str() +
                                   " property; give each property once");
  for (unsigned r = 0, n = problem.resources.size(); r < n; ++r)
    if (llvm::StringRef repeated = problem.resources[r].repeatedProperty;
        !repeated.empty())
      return atResource(r, describeResource(problem, r) +
                               " has more than one " + repeated.str() +
                               " property; give each property once");
  return std::nullopt;
}

/// The resources operation `i` uses: each exists and, at its first use,
/// has a limit above 0; no operation alone needs more units than a limit.
static std::optional<Violation>
checkResourceUses(const Problem &problem, unsigned i, const std::string &model,
                  std::vector<char> &resourceChecked,
                  llvm::SmallVectorImpl<unsigned> &sorted) {
  const Operation &operation = problem.operations[i];
  for (unsigned r : operation.resources) {
    // This test must come before resourceChecked is read, since r is the index into it.
    if (r >= problem.resources.size())
      return atOperation(i, "operation " + problem.describeOperation(i) +
                                " uses resource #" + std::to_string(r) +
                                ", which does not exist");
    if (resourceChecked[r])
      continue;
    // The flags are shared by all operations of one checkInput run, so a message about a limit
    // names the first operation that uses the resource. A resource that is never used may lack a
    // limit or have limit 0.
    resourceChecked[r] = 1;
    const Resource &resource = problem.resources[r];
    if (!resource.limit)
      return atResource(
          r, describeResource(problem, r) + " has no limit, which a " + model +
                 " needs (used by " + problem.describeOperation(i) + ")");
    if (*resource.limit == 0)
      return atResource(r, describeResource(problem, r) +
                               " has limit 0 but is used by " +
                               problem.describeOperation(i));
  }
  // The limits are known to be at least 1 here, so a single use cannot exceed one.
  if (operation.resources.size() < 2)
    return std::nullopt;
  // An operation that alone needs more units than there are can never be
  // scheduled.
  sorted.assign(operation.resources.begin(), operation.resources.end());
  // Sorting brings repeated uses together. Resources 3, 1, 3 become 1, 3, 3, and the run of two 3s
  // fails if resource 3 has limit 1. The buffer belongs to the caller and is reused from one
  // operation to the next.
  llvm::sort(sorted);
  // Each round handles one run of equal indices, from b up to but not including e; e - b is the
  // number of units taken.
  for (size_t b = 0, e; b < sorted.size(); b = e) {
    for (e = b + 1; e < sorted.size() && sorted[e] == sorted[b]; ++e)
      ;
    // The loop above, or an earlier operation, has already made sure that this limit exists.
    unsigned limit = *problem.resources[sorted[b]].limit;
    if (e - b > limit)
      return atOperation(
          i, "operation " + problem.describeOperation(i) + " uses " +
                 describeResource(problem, sorted[b]) + " " +
                 std::to_string(e - b) + " times, more than its limit " +
                 std::to_string(limit));
  }
  return std::nullopt;
}

std::optional<Violation> sched::checkInput(const Problem &problem,
                                           const CheckOptions &options) {
  // The kind decides which of the later checks apply, so an unknown one ends the check at once.
  if (!problem.kind)
    return atInstance("unknown problem name '" + problem.problemName +
                      "'; known names: " + getKnownProblemNames());
  ProblemKind kind = *problem.kind;
  std::string model = getProblemKindName(kind).str();

  // Only the first unresolved reference is reported. Its own op is stored in the violation, and
  // getOp prefers that to the index.
  if (!problem.unresolved.empty()) {
    const UnresolvedReference &reference = problem.unresolved.front();
    Violation violation =
        reference.operation != kNone
            ? atOperation(reference.operation, reference.message)
            : atInstance(reference.message);
    violation.op = reference.op;
    return violation;
  }

  if (std::optional<Violation> violation = checkRepeatedProperties(problem))
    return violation;

  bool chaining = isChaining(kind);
  // The negated comparison also rejects NaN. A missing cycle time is accepted here; verifySolution
  // is stricter for chaining models.
  if (chaining && options.cycleTime && !(*options.cycleTime > 0))
    return atInstance("the cycle time must be positive, not " +
                      num(*options.cycleTime));

  // One pass over the operations: each operator type and resource is
  // checked at the first operation that uses it.
  std::vector<char> typeChecked(problem.operatorTypes.size(), 0);
  auto checkOperatorType = [&](unsigned i) -> std::optional<Violation> {
    unsigned type = problem.operations[i].operatorType;
    // The link is tested for every operation, while the properties of the type behind it are
    // tested only once.
    if (type == kNone)
      return atOperation(i, "operation " + problem.describeOperation(i) +
                                " has no operator type");
    if (type >= problem.operatorTypes.size())
      return atOperation(i, "operation " + problem.describeOperation(i) +
                                " links operator type #" +
                                std::to_string(type) +
                                ", which does not exist");
    if (typeChecked[type])
      return std::nullopt;
    typeChecked[type] = 1;
    const OperatorType &operatorType = problem.operatorTypes[type];
    std::string usedBy = " (used by " + problem.describeOperation(i) + ")";
    if (!operatorType.latency)
      return atOperatorType(type, "operator type " +
                                      describeType(problem, type) +
                                      " has no latency" + usedBy);
    // Delays play no part in the other models, so they may be missing or negative there.
    if (!chaining)
      return std::nullopt;
    // The order of the pair decides which delay is reported when both are wrong.
    for (auto [delay, key] :
         {std::pair(operatorType.incomingDelay, "incDelay"),
          std::pair(operatorType.outgoingDelay, "outDelay")}) {
      if (!delay)
        return atOperatorType(
            type, "operator type " + describeType(problem, type) + " has no " +
                      key + ", which a " + model + " needs" + usedBy);
      if (*delay < 0)
        return atOperatorType(type,
                              "operator type " + describeType(problem, type) +
                                  " has a negative " + key + " " + num(*delay));
      // A longer delay could not fit in a cycle at any start. One equal to the cycle time passes,
      // and without a cycle time there is nothing to compare with.
      if (options.cycleTime && *delay > *options.cycleTime + kChainingTolerance)
        return atOperatorType(
            type, std::string(key) + " " + num(*delay) + " of operator type " +
                      describeType(problem, type) + " exceeds the cycle time " +
                      num(*options.cycleTime));
    }
    return std::nullopt;
  };

  std::vector<char> resourceChecked(problem.resources.size(), 0);
  llvm::SmallVector<unsigned, 8> sorted;
  auto checkResourceTypes = [&](unsigned i) {
    return checkResourceUses(problem, i, model, resourceChecked, sorted);
  };

  bool resources = hasResources(kind);
  for (unsigned i = 0, n = problem.operations.size(); i < n; ++i) {
    if (std::optional<Violation> violation = checkOperatorType(i))
      return violation;
    // Models without resources do not look at the uses at all, not even at an index that does not
    // exist.
    if (resources)
      if (std::optional<Violation> violation = checkResourceTypes(i))
        return violation;
  }

  // The cycle search runs last, so a missing latency or limit is reported before a dependence
  // cycle.
  return findCycle(problem, isCyclic(kind));
}

//===----------------------------------------------------------------------===//
// Solution verification
//===----------------------------------------------------------------------===//

namespace {
/// One unit of a resource in use: by an operation, in a step (or slot).
struct Use {
  unsigned step;
  unsigned resource;
};
} // namespace

/// At most `limit` units of each resource in each step (shared operators) or
/// modulo slot (modulo). The violation reported is the one in the earliest
/// step, for the first resource there, at the operation that goes over the
/// limit. Resources with no more units in total than their limit cannot be
/// over it and are skipped. When the steps are dense, the uses are sorted by
/// step (counting sort) and counted in one sweep; else they are counted in a
/// hash map keyed by (resource, step).
static std::optional<Violation> checkResources(const Problem &problem,
                                               std::optional<uint64_t> ii,
                                               llvm::ArrayRef<Use> uses) {
  size_t numResources = problem.resources.size();
  // An operation that lists a resource twice has two entries in uses and therefore counts as two
  // units.
  std::vector<unsigned> totalUnits(numResources, 0);
  for (Use use : uses)
    ++totalUnits[use.resource];
  std::vector<char> binds(numResources, 0);
  bool anyBinds = false;
  for (unsigned r = 0; r < numResources; ++r)
    if (totalUnits[r] > *problem.resources[r].limit)
      binds[r] = 1, anyBinds = true;
  if (!anyBinds)
    return std::nullopt;
  unsigned maxStep = 0;
  size_t bindingUnits = 0;
  for (Use use : uses)
    if (binds[use.resource]) {
      // Only resources that can exceed their limit count here, so a far-off step of another
      // resource does not force the hash map.
      maxStep = std::max(maxStep, use.step);
      ++bindingUnits;
    }

  // The earliest (step, resource) over its limit.
  constexpr uint64_t kNoStep = ~uint64_t(0);
  uint64_t badStep = kNoStep;
  unsigned badResource = kNone;
  // The arrays below grow with the last step, not with the number of uses. With 100 binding units
  // they serve up to step 1224, which is 2 * 100 + 1024; beyond that the hash map takes over.
  if (maxStep <= 2 * uint64_t(bindingUnits) + 1024) {
    // Counts go one place past their step so that the running sum turns them into start positions.
    // Steps 0, 2, 2 give 0, 1, 0, 2 and then 0, 1, 1, 3: step 2 owns positions 1 and 2, and step 1
    // owns none.
    std::vector<unsigned> offsets(size_t(maxStep) + 2, 0);
    for (Use use : uses)
      if (binds[use.resource])
        ++offsets[use.step + 1];
    for (size_t s = 0; s <= maxStep; ++s)
      offsets[s + 1] += offsets[s];
    std::vector<unsigned> resourceByStep(bindingUnits);
    // A second copy serves as write positions, because the sweep still needs offsets unchanged.
    std::vector<unsigned> next(offsets.begin(), offsets.end() - 1);
    for (Use use : uses)
      if (binds[use.resource])
        resourceByStep[next[use.step]++] = use.resource;
    std::vector<unsigned> used(numResources, 0);
    llvm::SmallVector<unsigned, 16> touched;
    // Steps are visited in rising order, so the first one over a limit is the earliest and ends
    // the sweep.
    for (size_t s = 0; s <= maxStep && badStep == kNoStep; ++s) {
      for (unsigned k = offsets[s], e = offsets[s + 1]; k < e; ++k) {
        unsigned r = resourceByStep[k];
        if (used[r]++ == 0)
          touched.push_back(r);
        // The whole step is still read after a hit, since a resource with a lower index may come
        // later in it.
        if (used[r] > *problem.resources[r].limit &&
            (badStep == kNoStep || r < badResource))
          badStep = s, badResource = r;
      }
      // Clearing only the touched counters keeps the cost of a step at its own uses rather than at
      // the number of resources.
      for (unsigned r : touched)
        used[r] = 0;
      touched.clear();
    }
  } else {
    llvm::DenseMap<uint64_t, unsigned> used;
    used.reserve(bindingUnits);
    // The uses come in graph order and not by step, so all of them are read and the lowest step,
    // then the lowest resource, is kept. The key holds the resource in its upper 32 bits and the
    // step in the lower ones, so different pairs never share a counter.
    for (Use use : uses)
      if (binds[use.resource] &&
          ++used[(uint64_t(use.resource) << 32) | use.step] >
              *problem.resources[use.resource].limit &&
          (use.step < badStep ||
           (use.step == badStep && use.resource < badResource)))
        badStep = use.step, badResource = use.resource;
  }
  if (badStep == kNoStep)
    return std::nullopt;

  // Name every user in that step; report at the one that goes over.
  unsigned r = badResource, limit = *problem.resources[r].limit;
  std::string users;
  unsigned count = 0, numUsers = 0, over = kNone;
  for (unsigned k = 0, n = problem.operations.size(); k < n; ++k) {
    const Operation &other = problem.operations[k];
    // The earlier passes kept only counts, so the users are found again from the operations, with
    // the same modulo rule as when the uses were collected.
    unsigned times = llvm::count(other.resources, r);
    uint64_t t = *other.startTime;
    if (times == 0 || (ii ? t % *ii : t) != badStep)
      continue;
    count += times;
    // The operation whose units first push the sum past the limit is the one reported: with limit
    // 2 and one unit each, the third user.
    if (count > limit && over == kNone)
      over = k;
    // Only the list stops at the maximum; the totals for the message go on counting.
    if (++numUsers > kMaxListed)
      continue;
    if (!users.empty())
      users += ", ";
    users += problem.describeOperation(k);
    if (times > 1)
      users += " (" + std::to_string(times) + " units)";
  }
  if (numUsers > kMaxListed)
    users += ", ... (" + std::to_string(numUsers - kMaxListed) + " more)";
  std::string where = ii ? "in slot " + num(badStep) + " (II " + num(*ii) + ")"
                         : "in step " + num(badStep);
  // Equal numbers mean that each user takes one unit, so the shorter wording is exact.
  std::string usedBy =
      count == numUsers ? "is used by " + std::to_string(count) + " operations "
                        : "is used " + std::to_string(count) + " times by " +
                              std::to_string(numUsers) + " operations ";
  return atOperation(over, describeResource(problem, r) + " " + usedBy + where +
                               " (limit " + std::to_string(limit) +
                               "): " + users);
}

/// When operation i's result is ready within the cycle it appears in.
static double getReadyTime(const Problem &problem, unsigned i) {
  // This follows the same rule as checkChainingFit. For latency 0 the operation must already have
  // its start within the cycle.
  double out = problem.getOutgoingDelay(i);
  return problem.getLatency(i) == 0
             ? *problem.operations[i].startTimeInCycle + out
             : out;
}

/// Does solved operation `j` fit into its cycle (chaining models)?
static std::optional<Violation>
checkChainingStart(const Problem &problem, unsigned j, double cycleTime) {
  // The caller has made sure that this value is present.
  double z = *problem.operations[j].startTimeInCycle;
  double inc = problem.getIncomingDelay(j);
  switch (checkChainingFit(z, problem.getLatency(j), inc,
                           problem.getOutgoingDelay(j), cycleTime)) {
  case ChainingFit::Fits:
    break;
  case ChainingFit::OutsideCycle:
    return atOperation(j, "operation " + problem.describeOperation(j) +
                              " starts at " + num(z) +
                              " within its cycle, outside [0, " +
                              num(cycleTime) + ")");
  case ChainingFit::IncomingTooLate:
    return atOperation(j, "operation " + problem.describeOperation(j) +
                              " starts at " + num(z) +
                              " within its cycle, too late for its "
                              "incoming delay " +
                              num(inc) + " in the cycle time " +
                              num(cycleTime));
  case ChainingFit::ResultTooLate:
    return atOperation(
        j, "the result of operation " + problem.describeOperation(j) +
               " is ready at " + num(getReadyTime(problem, j)) +
               " within its cycle, after the cycle time " + num(cycleTime));
  }
  return std::nullopt;
}

std::optional<Violation> sched::verifySolution(const Problem &problem,
                                               const CheckOptions &options) {
  // A bad input is reported as such before the solution is looked at.
  if (std::optional<Violation> violation = checkInput(problem, options))
    return violation;
  ProblemKind kind = *problem.kind;
  std::string model = getProblemKindName(kind).str();
  bool cyclic = isCyclic(kind);
  bool chaining = isChaining(kind);
  size_t n = problem.operations.size();

  if (chaining && !options.cycleTime)
    return atInstance("verifying a " + model +
                      " needs a cycle time: give the option cycle-time=");
  double cycleTime = options.cycleTime.value_or(0);

  // none_of is true for an empty list, so without the size test an instance with no operations
  // would be reported as unsolved.
  if (n != 0 && llvm::none_of(problem.operations, [](const Operation &op) {
        return op.startTime.has_value();
      }))
    return atInstance("instance has no solution: no operation has a start "
                      "time (t)");
  std::optional<uint64_t> ii;
  if (cyclic) {
    if (!problem.initiationInterval)
      return atInstance("instance has no II, which a solution of a " + model +
                        " needs");
    // An II of 0 would divide by zero when the slots are computed.
    if (*problem.initiationInterval == 0)
      return atInstance("instance has II 0; an II is at least 1");
    ii = *problem.initiationInterval;
  }
  // An operation without its part of the solution, reported at the first
  // one from `from` on; the main loop finds that there is one.
  auto unsolved = [&](const Operation &operation) {
    // For chaining models an operation needs both its step and its start within the cycle to count
    // as solved.
    return !operation.startTime || (chaining && !operation.startTimeInCycle);
  };
  auto firstUnsolved = [&](unsigned from) {
    // The search has no end test, so the caller must know that an unsolved operation exists at or
    // after this position.
    unsigned i = from;
    while (!unsolved(problem.operations[i]))
      ++i;
    if (!problem.operations[i].startTime)
      return atOperation(i, "operation " + problem.describeOperation(i) +
                                " has no start time (t)");
    return atOperation(i, "operation " + problem.describeOperation(i) +
                              " has no start time within its cycle (z)");
  };

  auto readyTime = [&](unsigned i) { return getReadyTime(problem, i); };

  bool resources = hasResources(kind);
  std::vector<Use> uses;
  if (resources)
    uses.reserve(n);
  for (unsigned j = 0; j < n; ++j) {
    const Operation &operation = problem.operations[j];
    if (unsolved(operation))
      return firstUnsolved(j);
    uint64_t tj = *operation.startTime;
    if (resources) {
      // In a modulo schedule the slot counts and not the step: start 7 with II 3 uses slot 1. The
      // uses are only collected here, so a dependence violation is reported before one of a
      // resource limit.
      unsigned step = unsigned(ii ? tj % *ii : tj);
      for (unsigned r : operation.resources)
        uses.push_back({step, r});
    }
    if (chaining)
      if (std::optional<Violation> violation =
              checkChainingStart(problem, j, cycleTime))
        return violation;
    // A predecessor may come later in graph order, for example across a dependence with a
    // distance, so its solution is tested before it is read.
    for (unsigned e : problem.getInEdges(j)) {
      const Dependence &edge = problem.dependences[e];
      unsigned i = edge.source;
      // A later predecessor may not be solved; none before j is unsolved.
      if (unsolved(problem.operations[i]))
        return firstUnsolved(j + 1);
      uint64_t ti = *problem.operations[i].startTime;
      uint64_t latency = problem.getLatency(i);
      // The acyclic models ignore distances.
      uint64_t distance = cyclic ? edge.distance : 0;
      uint64_t earliest = ti + latency;
      // A distance moves the start of the successor on by that many IIs. With a predecessor at 6
      // of latency 3, distance 2 and II 4, a start at 0 counts as 8 and is too early for 9, while
      // a start at 1 is just enough.
      uint64_t shifted = tj + distance * ii.value_or(0);
      auto predecessor = [&] {
        return problem.describeOperation(i) + " (start " + num(ti) +
               ", latency " + num(latency) + ")";
      };
      if (shifted < earliest) {
        std::string message =
            "operation " + problem.describeOperation(j) + " starts at " +
            num(tj) + ", before its predecessor " + predecessor() + " finishes";
        // The subtraction in the message cannot wrap: shifted is below earliest here, so distance
        // * II is as well. In the example above it gives 9 - 8 = 1.
        if (distance != 0)
          message += " at distance " + num(distance) + " with II " + num(*ii) +
                     ": it must start at " + num(earliest - distance * *ii) +
                     " or later";
        return atOperation(j, std::move(message));
      }
      // Only a start in the very step where the result appears can be too early within the cycle;
      // in a later step the result is already there. A predecessor at 1.5 with latency 0 and
      // outgoing delay 2 is ready at 3.5, so a start at 3 is refused.
      if (chaining && distance == 0 && shifted == earliest) {
        double z = *operation.startTimeInCycle;
        double ready = readyTime(i);
        if (z < ready - kChainingTolerance)
          return atOperation(
              j, "operation " + problem.describeOperation(j) + " starts at " +
                     num(z) + " in step " + num(tj) +
                     ", before the result of its predecessor " + predecessor() +
                     " is ready at " + num(ready));
      }
    }
  }

  // By now every operation is known to be solved, which checkResources relies on when it reads the
  // start times again.
  if (resources)
    return checkResources(problem, ii, uses);
  return std::nullopt;
}

// Tests only that a scheduler filled in the start times and, for a cyclic problem, the II; whether
// the values are right is left to verifySolution. It does not run checkInput, so the kind is
// tested before it is used. A problem with no operations passes the first loop but still needs an
// II if it is cyclic.
std::optional<Violation>
orvane::ssp::sched::checkSolutionComplete(const Problem &problem) {
  for (unsigned i = 0, n = problem.size(); i < n; ++i)
    if (!problem.operations[i].startTime)
      return Violation{Violation::Where::Operation, i,
                       "the scheduler left " + problem.describeOperation(i) +
                           " without a start time"};
  if (problem.kind && isCyclic(*problem.kind) && !problem.initiationInterval)
    return Violation{Violation::Where::Instance, kNone,
                     "the scheduler found no initiation interval"};
  return std::nullopt;
}
