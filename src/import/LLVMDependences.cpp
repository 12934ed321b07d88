//===- LLVMDependences.cpp - Memory dependences of LLVM loops -------------===//

#include "LLVMDependences.h"
#include "PolyhedralDependences.h"

#include "llvm/Analysis/DependenceAnalysis.h"
#include "llvm/Analysis/ScalarEvolutionExpressions.h"
#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/Metadata.h"

#include <chrono>

using namespace orvane::ssp;
using namespace orvane::ssp::import;

import::MemoryDependenceSource::~MemoryDependenceSource() = default;

namespace {

using Clock = std::chrono::steady_clock;

/// LLVM's DependenceAnalysis: a distance where it proves one, the shortest
/// distance each possible direction allows where it proves only directions,
/// and the conservative pair (distance 0 in program order, 1 back) where it
/// cannot tell.
class DependenceAnalysisSource : public MemoryDependenceSource {
public:
  DependenceAnalysisSource(llvm::DependenceInfo &info,
                           DependenceQueryCount &count)
      : info(info), count(count) {}

  PairDependences depends(llvm::Instruction &first, llvm::Instruction &second,
                          const llvm::Loop *loop) override;

private:
  // Held by reference: the analysis manager owns this result when the source comes from
  // createMemoryDependenceSources, so the source must not outlive it or an invalidation of the
  // function's analyses.
  llvm::DependenceInfo &info;
  // Shared with the other source of the same function, so a pair that both are asked about counts
  // as two queries. The caller's counter must outlive the source.
  DependenceQueryCount &count;
};

// Looks only at plain loads and stores; every other instruction counts as not volatile.
bool isVolatileAccess(const llvm::Instruction &inst) {
  if (auto *load = llvm::dyn_cast<llvm::LoadInst>(&inst))
    return load->isVolatile();
  if (auto *store = llvm::dyn_cast<llvm::StoreInst>(&inst))
    return store->isVolatile();
  return false;
}

/// Polly's polyhedral model, where a loop lies in a static control part:
/// exact ranges of distances, including the pairs it proves independent.
/// It cannot tell for bodies, for volatile accesses (their order is kept
/// whatever the addresses) and outside static control parts.
class PolyhedralSource : public MemoryDependenceSource {
public:
  PolyhedralSource(llvm::Function &function,
                   llvm::FunctionAnalysisManager &analyses,
                   DependenceQueryCount &count)
      : polyhedral(function, analyses), count(count) {}

  PairDependences depends(llvm::Instruction &first, llvm::Instruction &second,
                          const llvm::Loop *loop) override;

private:
  // Built once with the source and reused for each pair, so one source serves one function only.
  PolyhedralDependences polyhedral;
  DependenceQueryCount &count;
};

} // namespace

PairDependences PolyhedralSource::depends(llvm::Instruction &first,
                                          llvm::Instruction &second,
                                          const llvm::Loop *loop) {
  PairDependences answer;
  // These cases return before the clock starts, so they add neither time nor a query to the count.
  if (!loop || isVolatileAccess(first) || isVolatileAccess(second))
    return answer;
  Clock::time_point start = Clock::now();
  PolyhedralAnswer exact = polyhedral.query(loop, &first, &second);
  count.seconds += std::chrono::duration<double>(Clock::now() - start).count();
  ++count.queries;
  if (!exact) {
    // The model's own reason travels with the unknown answer, so a caller can report why it had to
    // ask another source.
    answer.whyUnknown = std::move(exact.reason);
    return answer;
  }
  // From here the answer is final, even if both ranges below are absent: known with an empty list
  // means the pair is proven independent.
  answer.known = true;
  answer.origin = DependenceOrigin::Polyhedral;
  auto add = [&](bool forward, const std::optional<PolyhedralDependence> &in) {
    if (!in)
      return;
    MemoryDependence dependence;
    dependence.forward = forward;
    // Clamping keeps distances within kMaxDistance. A range without a largest distance leaves
    // maxDistance as default-constructed, so an open range is not mistaken for an exact one.
    dependence.minDistance = std::min<int64_t>(in->smallest, kMaxDistance);
    if (in->largest)
      dependence.maxDistance = std::min<int64_t>(*in->largest, kMaxDistance);
    dependence.origin = DependenceOrigin::Polyhedral;
    answer.dependences.push_back(std::move(dependence));
  };
  add(true, exact.dependences->forward);
  add(false, exact.dependences->backward);
  return answer;
}

PairDependences DependenceAnalysisSource::depends(llvm::Instruction &first,
                                                  llvm::Instruction &second,
                                                  const llvm::Loop *loop) {
  PairDependences answer;
  // Set before any analysis, since each path below returns an answer that counts as known, be it
  // proven, assumed or empty.
  answer.known = true;
  answer.origin = DependenceOrigin::DependenceAnalysis;
  bool same = &first == &second;
  // An empty `assumed` marks a proven distance, stored as both minimum and maximum. Otherwise the
  // distance is only a lower bound: the origin becomes Assumed, the reason is kept and maxDistance
  // is not set.
  auto add = [&](bool forward, int64_t distance, llvm::StringRef assumed) {
    MemoryDependence dependence;
    dependence.forward = forward;
    dependence.minDistance = distance;
    if (assumed.empty()) {
      dependence.origin = DependenceOrigin::DependenceAnalysis;
      dependence.maxDistance = distance;
    } else {
      dependence.origin = DependenceOrigin::Assumed;
      dependence.reason = assumed.str();
    }
    answer.dependences.push_back(std::move(dependence));
  };

  // Volatile accesses keep their order, whatever the analysis says.
  if (isVolatileAccess(first) && isVolatileAccess(second)) {
    // Two different volatile accesses in a loop get forward 0, forward 1 and backward 1, which
    // pins their order within and across iterations. A store paired with itself gets forward 1
    // alone, since it cannot depend on itself within one iteration.
    if (!same)
      add(true, 0, reason::kVolatile);
    if (loop) {
      add(true, 1, reason::kVolatile);
      if (!same)
        add(false, 1, reason::kVolatile);
    }
    return answer;
  }

  Clock::time_point start = Clock::now();
  std::unique_ptr<llvm::Dependence> dependence = info.depends(&first, &second);
  count.seconds += std::chrono::duration<double>(Clock::now() - start).count();
  ++count.queries;
  // A null result is LLVM's proof of independence, so the empty list is returned as known.
  if (!dependence)
    return answer;

  // A confused answer: alias analysis could not tell the arrays apart, or
  // the accesses are beyond the analysis.
  llvm::StringRef confused;
  // Only one of the two can be volatile here, as a volatile pair has already returned. Accesses
  // with the same underlying object surely share their base, so the subscripts defeated the
  // analysis; with different objects, aliasing is the stated reason.
  if (dependence->isConfused()) {
    if (isVolatileAccess(first) || isVolatileAccess(second))
      confused = reason::kVolatile;
    else if (llvm::getUnderlyingObject(
                 llvm::getLoadStorePointerOperand(&first)) ==
             llvm::getUnderlyingObject(
                 llvm::getLoadStorePointerOperand(&second)))
      confused = reason::kNotAnalyzed;
    else
      confused = reason::kMayAlias;
  }

  if (!loop) {
    // One pass through the body: program order is all there is.
    if (!same)
      add(true, 0, confused);
    return answer;
  }

  unsigned depth = loop->getLoopDepth();
  // Stays at ALL when the answer is confused or does not cover this loop's level, which leads to
  // the conservative dependences at the end.
  unsigned direction = llvm::Dependence::DVEntry::ALL;
  const llvm::SCEV *distance = nullptr;
  // Levels count from 1 at the outermost loop, as getLoopDepth does, so the depth indexes the
  // direction vector directly. For a loop at depth 2, a level 1 direction without EQ means the
  // accesses meet only in different outer iterations, and the answer is empty.
  if (!dependence->isConfused() && dependence->getLevels() >= depth) {
    // Carried only by an outer loop: between runs of this one.
    for (unsigned level = 1; level < depth; ++level)
      if (!(dependence->getDirection(level) & llvm::Dependence::DVEntry::EQ))
        return answer;
    direction = dependence->getDirection(depth);
    distance = dependence->getDistance(depth);
  }

  // The distance is null when LLVM found none and may be symbolic; both cases fall through to the
  // directions.
  if (auto *constant = llvm::dyn_cast_or_null<llvm::SCEVConstant>(distance)) {
    const llvm::APInt &exact = constant->getAPInt();
    // getSExtValue asserts on values needing more than 64 bits, so wider ones saturate by sign.
    int64_t value = exact.getSignificantBits() <= 64
                        ? exact.getSExtValue()
                        : (exact.isNegative() ? -kMaxDistance : kMaxDistance);
    // After this clamp, negating the value below cannot overflow.
    value = std::clamp<int64_t>(value, -kMaxDistance, kMaxDistance);
    // The sign gives the direction. A store to A[i+2] followed by a load of A[i] has distance 2
    // and becomes forward 2; a load of A[i] followed by a store to A[i+2] has distance -2 and
    // becomes backward 2. Zero means the same iteration, where an access has no dependence on
    // itself.
    if (value > 0)
      add(true, value, {});
    else if (value < 0)
      add(false, -value, {});
    else if (!same)
      add(true, 0, {});
    return answer;
  }
  // A direction without a distance: the shortest distance each direction
  // allows.
  llvm::StringRef assumed =
      confused.empty() ? llvm::StringRef(reason::kUnknownDistance) : confused;
  // The direction is a bit set, so several of these tests can hold: LT with EQ gives two different
  // accesses forward 0 and forward 1, but nothing backward.
  if (direction & llvm::Dependence::DVEntry::EQ && !same)
    add(true, 0, assumed);
  if (direction & llvm::Dependence::DVEntry::LT)
    add(true, 1, assumed);
  if (direction & llvm::Dependence::DVEntry::GT)
    add(false, 1, assumed);
  return answer;
}

std::unique_ptr<MemoryDependenceSource>
import::createDependenceAnalysisSource(llvm::DependenceInfo &info,
                                       DependenceQueryCount &count) {
  return std::make_unique<DependenceAnalysisSource>(info, count);
}

std::vector<std::unique_ptr<MemoryDependenceSource>>
import::createMemoryDependenceSources(llvm::Function &function,
                                      llvm::FunctionAnalysisManager &analyses,
                                      DependenceQueryCount &count,
                                      bool polyhedral) {
  std::vector<std::unique_ptr<MemoryDependenceSource>> sources;
  if (polyhedral)
    sources.push_back(
        std::make_unique<PolyhedralSource>(function, analyses, count));
  // Must stay last: it always answers, so a source placed after it would never be reached by a
  // caller that stops at the first known answer.
  sources.push_back(createDependenceAnalysisSource(
      analyses.getResult<llvm::DependenceAnalysis>(function), count));
  return sources;
}

/// The access groups an instruction belongs to: its `llvm.access.group`, a
/// group itself or a list of groups.
static void
collectAccessGroups(const llvm::Instruction &inst,
                    llvm::SmallPtrSetImpl<const llvm::MDNode *> &groups) {
  const llvm::MDNode *node =
      inst.getMetadata(llvm::LLVMContext::MD_access_group);
  if (!node)
    return;
  // A node without operands is itself a group; one with operands is a list of groups.
  if (node->getNumOperands() == 0) {
    groups.insert(node);
    return;
  }
  for (const llvm::MDOperand &operand : node->operands())
    if (auto *group = llvm::dyn_cast<llvm::MDNode>(operand.get()))
      groups.insert(group);
}

std::vector<bool> import::getDeclaredParallelAccesses(
    const llvm::Loop &loop, llvm::ArrayRef<llvm::Instruction *> accesses) {
  std::vector<bool> declared(accesses.size(), false);
  const llvm::MDNode *loopID = loop.getLoopID();
  if (!loopID)
    return declared;
  llvm::SmallPtrSet<const llvm::MDNode *, 4> parallel;
  for (const llvm::MDOperand &operand : loopID->operands()) {
    auto *property = llvm::dyn_cast_or_null<llvm::MDNode>(operand.get());
    if (!property || property->getNumOperands() == 0)
      continue;
    // A loop ID's first operand is the loop ID itself. Its own first operand is a node and not a
    // string, so this test skips it.
    auto *name = llvm::dyn_cast<llvm::MDString>(property->getOperand(0));
    if (!name || name->getString() != "llvm.loop.parallel_accesses")
      continue;
    // The first operand is the property's name; the groups follow it.
    for (const llvm::MDOperand &group : property->operands().drop_front())
      if (auto *node = llvm::dyn_cast<llvm::MDNode>(group.get()))
        parallel.insert(node);
  }
  if (parallel.empty())
    return declared;
  llvm::SmallPtrSet<const llvm::MDNode *, 4> groups;
  // Although bound by value, isDeclared is the proxy reference of std::vector<bool>, so assigning
  // to it writes into `declared`.
  for (auto [access, isDeclared] : llvm::zip(accesses, declared)) {
    groups.clear();
    collectAccessGroups(*access, groups);
    // One common group is enough: an access in groups A and B is declared parallel by a loop that
    // lists only B. An access without groups stays false.
    isDeclared = llvm::any_of(groups, [&](const llvm::MDNode *group) {
      return parallel.contains(group);
    });
  }
  return declared;
}
