//===- PolyhedralDependences.cpp - Exact memory dependences of loops ------===//
//
// For a pair of accesses A (in statement S) and B (in statement T) of the
// same array, the instance pairs that touch one element are
//   { S[i] -> T[j] : i in dom S, j in dom T, A(i) = B(j) },
// a relation Polly's access relations give by composition. Its deltas
// j - i, restricted to equal outer dimensions and projected onto the loop's
// dimension (parameters existentially quantified), are the distances: those
// at 0 or more run from A to B, those below 0 from B back to A.
//
//===----------------------------------------------------------------------===//

#include "PolyhedralDependences.h"

#include "polly/ScopDetection.h"
#include "polly/ScopDetectionDiagnostic.h"
#include "polly/ScopInfo.h"
#include "polly/Support/GICHelper.h"

#include "llvm/ADT/StringExtras.h"
#include "llvm/Analysis/AliasAnalysis.h"
#include "llvm/Analysis/AssumptionCache.h"
#include "llvm/Analysis/LoopInfo.h"
#include "llvm/Analysis/OptimizationRemarkEmitter.h"
#include "llvm/Analysis/RegionInfo.h"
#include "llvm/Analysis/ScalarEvolution.h"
#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/Dominators.h"
#include "llvm/IR/Instructions.h"

#include "isl/ctx.h"
#include "isl/options.h"

#include <climits>

using namespace orvane::ssp::import;

llvm::AnalysisKey PolyhedralDependenceAnalysis::Key;

const char *
orvane::ssp::import::getMemoryDependenceKindName(MemoryDependenceKind kind) {
  switch (kind) {
  case MemoryDependenceKind::ReadAfterWrite:
    return "RAW";
  case MemoryDependenceKind::WriteAfterRead:
    return "WAR";
  case MemoryDependenceKind::WriteAfterWrite:
    return "WAW";
  }
  return "";
}

namespace {

/// Polly reads process-wide options. While this analysis uses Polly they
/// say: analyse single loops too (they are what gets pipelined), accept no
/// SCoP whose arrays are distinct only by a run-time alias check, hoist no
/// loads on assumptions, and keep the reasons of rejected regions.
class PollyOptionScope {
public:
  PollyOptionScope()
      : processUnprofitable(polly::PollyProcessUnprofitable),
        runtimeAliasChecks(polly::PollyUseRuntimeAliasChecks),
        invariantLoadHoisting(polly::PollyInvariantLoadHoisting),
        trackFailures(polly::PollyTrackFailures),
        fullFunction(polly::PollyAllowFullFunction) {
    polly::PollyProcessUnprofitable = true;
    polly::PollyUseRuntimeAliasChecks = false;
    polly::PollyInvariantLoadHoisting = false;
    polly::PollyTrackFailures = true;
    polly::PollyAllowFullFunction = false;
  }
  ~PollyOptionScope() {
    polly::PollyProcessUnprofitable = processUnprofitable;
    polly::PollyUseRuntimeAliasChecks = runtimeAliasChecks;
    polly::PollyInvariantLoadHoisting = invariantLoadHoisting;
    polly::PollyTrackFailures = trackFailures;
    polly::PollyAllowFullFunction = fullFunction;
  }

private:
  bool processUnprofitable, runtimeAliasChecks, invariantLoadHoisting,
      trackFailures, fullFunction;
};

/// Bounds the isl work of one query; a query over the bound (or any isl
/// error) is answered with "not analysed", never with a guess.
constexpr unsigned long kMaxIslOperations = 1000000;

class IslQueryScope {
public:
  explicit IslQueryScope(isl_ctx *ctx)
      : ctx(ctx), onError(isl_options_get_on_error(ctx)) {
    isl_options_set_on_error(ctx, ISL_ON_ERROR_CONTINUE);
    isl_ctx_reset_error(ctx);
    isl_ctx_reset_operations(ctx);
    isl_ctx_set_max_operations(ctx, kMaxIslOperations);
  }
  ~IslQueryScope() {
    isl_ctx_set_max_operations(ctx, 0);
    isl_ctx_reset_error(ctx);
    isl_options_set_on_error(ctx, onError);
  }
  bool failed() const { return isl_ctx_last_error(ctx) != isl_error_none; }

private:
  isl_ctx *ctx;
  int onError;
};

/// The integer of an isl value, clamped to the int64 range; none when it is
/// not a finite integer.
std::optional<int64_t> takeInteger(isl_val *value) {
  std::optional<int64_t> result;
  if (value && isl_val_is_int(value) == isl_bool_true) {
    if (isl_val_cmp_si(value, LONG_MAX) >= 0)
      result = LONG_MAX;
    else if (isl_val_cmp_si(value, LONG_MIN + 1) <= 0)
      result = LONG_MIN + 1;
    else
      result = isl_val_get_num_si(value);
  }
  isl_val_free(value);
  return result;
}

/// The smallest and largest element of a one-dimensional set (taken), or
/// none when it is empty or isl failed.
std::optional<PolyhedralDependence> takeDistances(isl_set *distances,
                                                  MemoryDependenceKind kind) {
  if (!distances)
    return std::nullopt;
  if (isl_set_is_empty(distances) != isl_bool_false) {
    isl_set_free(distances);
    return std::nullopt;
  }
  std::optional<int64_t> smallest =
      takeInteger(isl_set_dim_min_val(isl_set_copy(distances), 0));
  std::optional<int64_t> largest =
      takeInteger(isl_set_dim_max_val(distances, 0));
  if (!smallest)
    return std::nullopt;
  return PolyhedralDependence{kind, *smallest, largest};
}

constexpr const char *kMayAlias = "the arrays may alias";

/// A rejection message of Polly's as a reason: its first clause, without
/// the IR it quotes ("Non affine access function: (4 * ...)").
std::string describeRejection(llvm::StringRef message) {
  std::string text = message.split('\n').first.split(':').first.trim().str();
  if (!text.empty())
    text[0] = llvm::toLower(text[0]);
  return text;
}

} // namespace

struct PolyhedralDependences::Model {
  std::unique_ptr<polly::ScopDetection> detection;
  std::unique_ptr<polly::ScopInfo> info;
  llvm::AAResults *aliases = nullptr;
  llvm::RegionInfo *regions = nullptr;
  llvm::DominatorTree *dominators = nullptr;
  llvm::ScalarEvolution *evolution = nullptr;
  /// Per loop: its SCoP and the parameters it runs with, or why there is
  /// none to use.
  struct LoopEntry {
    polly::Scop *scop = nullptr;
    isl::set parameters;
    std::string reason;
  };
  llvm::DenseMap<const llvm::Loop *, LoopEntry> loops;

  const LoopEntry &getLoop(const llvm::Loop *loop);
  /// The parameters for which the branches before its region lead into it.
  isl::set getEntryConditions(polly::Scop &scop);
};

PolyhedralDependences::PolyhedralDependences(
    llvm::Function &function, llvm::FunctionAnalysisManager &analyses)
    : function(&function), analyses(&analyses) {}
PolyhedralDependences::PolyhedralDependences(PolyhedralDependences &&) =
    default;
PolyhedralDependences::~PolyhedralDependences() = default;

PolyhedralDependences
PolyhedralDependenceAnalysis::run(llvm::Function &function,
                                  llvm::FunctionAnalysisManager &analyses) {
  return PolyhedralDependences(function, analyses);
}

const PolyhedralDependences::Model::LoopEntry &
PolyhedralDependences::Model::getLoop(const llvm::Loop *loop) {
  auto [it, inserted] = loops.try_emplace(loop);
  LoopEntry &entry = it->second;
  if (!inserted)
    return entry;

  const llvm::Region *region = nullptr;
  for (const llvm::Region *candidate : *detection)
    if (candidate->contains(loop))
      region = candidate;
  if (!region) {
    // The reason of the smallest rejected region around the loop.
    std::string why;
    for (llvm::Region *around = regions->getRegionFor(loop->getHeader());
         around && why.empty(); around = around->getParent()) {
      if (!around->contains(loop))
        continue;
      if (const polly::RejectLog *log = detection->lookupRejectionLog(around))
        for (const polly::RejectReasonPtr &reject : *log)
          if (why.empty())
            why = describeRejection(reject->getMessage());
    }
    entry.reason = "not a static control part: " +
                   (why.empty() ? std::string("no region around the loop "
                                              "has affine control")
                                : why);
    return entry;
  }

  polly::Scop *scop = info->getScop(region);
  if (!scop) {
    entry.reason = "not a static control part: Polly could not build the "
                   "model of its region";
    return entry;
  }
  // Dependences are only exact for every call when the model needs no
  // run-time check: all of the context must be assumed and none invalid,
  // for the parameters the region is entered with.
  isl::set entered = getEntryConditions(*scop);
  isl::set context = scop->getContext();
  if (!context.is_null())
    context = context.intersect(entered);
  bool unconditional =
      !context.is_null() &&
      isl_set_is_subset(context.get(), scop->getAssumedContext().get()) ==
          isl_bool_true &&
      isl_set_is_disjoint(context.get(), scop->getInvalidContext().get()) ==
          isl_bool_true;
  if (!unconditional) {
    entry.reason = "not a static control part: Polly's model holds only "
                   "under run-time assumptions";
    return entry;
  }
  entry.scop = scop;
  // Not the context itself: it bounds the parameters by their types, which
  // would bound a distance that grows with one.
  entry.parameters = entered;
  return entry;
}

namespace {
/// An affine function of the SCoP's parameters that equals `scev` (a
/// constant, a parameter, and sums and constant multiples of those that do
/// not wrap); null otherwise.
isl_aff *toParameterAff(polly::Scop &scop, isl_space *space,
                        const llvm::SCEV *scev) {
  if (auto *constant = llvm::dyn_cast<llvm::SCEVConstant>(scev)) {
    if (constant->getAPInt().getSignificantBits() > 62)
      return nullptr;
    return isl_aff_val_on_domain_space(
        isl_space_copy(space),
        isl_val_int_from_si(isl_space_get_ctx(space),
                            constant->getAPInt().getSExtValue()));
  }
  if (llvm::isa<llvm::SCEVUnknown>(scev)) {
    if (!scop.isParam(scev))
      return nullptr;
    isl::id id = scop.getIdForParam(scev);
    int position = isl_space_find_dim_by_id(space, isl_dim_param, id.get());
    if (position < 0)
      return nullptr;
    return isl_aff_var_on_domain(
        isl_local_space_from_space(isl_space_copy(space)), isl_dim_param,
        position);
  }
  auto *nary = llvm::dyn_cast<llvm::SCEVNAryExpr>(scev);
  if (!nary || !nary->hasNoSignedWrap() ||
      !llvm::isa<llvm::SCEVAddExpr, llvm::SCEVMulExpr>(nary))
    return nullptr;
  bool sum = llvm::isa<llvm::SCEVAddExpr>(nary);
  isl_aff *result = nullptr;
  for (const llvm::SCEV *operand : nary->operands()) {
    isl_aff *term = toParameterAff(scop, space, operand);
    if (!term) {
      isl_aff_free(result);
      return nullptr;
    }
    if (!result) {
      result = term;
    } else if (sum) {
      result = isl_aff_add(result, term);
    } else if (isl_aff_is_cst(result) == isl_bool_true ||
               isl_aff_is_cst(term) == isl_bool_true) {
      result = isl_aff_mul(result, term);
    } else {
      isl_aff_free(result);
      isl_aff_free(term);
      return nullptr;
    }
  }
  return result;
}
} // namespace

isl::set PolyhedralDependences::Model::getEntryConditions(polly::Scop &scop) {
  // Polly models a region as if it were entered; the branches around it
  // that lead there hold whenever it is. A rotated loop's guard (`n > 1`)
  // is what keeps the parameters where its model is invalid from running it.
  isl::space params = scop.getParamSpace();
  isl::set conditions = isl::set::universe(params);
  llvm::BasicBlock *entry = scop.getEntry();
  for (llvm::DomTreeNode *node = dominators->getNode(entry);
       node && node->getIDom(); node = node->getIDom()) {
    llvm::BasicBlock *block = node->getIDom()->getBlock();
    auto *branch = llvm::dyn_cast<llvm::BranchInst>(block->getTerminator());
    if (!branch || !branch->isConditional() ||
        branch->getSuccessor(0) == branch->getSuccessor(1))
      continue;
    auto *compare = llvm::dyn_cast<llvm::ICmpInst>(branch->getCondition());
    if (!compare)
      continue;
    for (unsigned taken = 0; taken < 2; ++taken) {
      if (!dominators->dominates(
              llvm::BasicBlockEdge(block, branch->getSuccessor(taken)), entry))
        continue;
      llvm::CmpInst::Predicate predicate =
          taken == 0 ? compare->getPredicate() : compare->getInversePredicate();
      // Signed comparisons only, or unsigned ones of operands with the same
      // sign.
      if (llvm::ICmpInst::isUnsigned(predicate)) {
        if (!compare->hasSameSign())
          continue;
        predicate = llvm::ICmpInst::getSignedPredicate(predicate);
      }
      isl_aff *lhs = toParameterAff(scop, params.get(),
                                    evolution->getSCEV(compare->getOperand(0)));
      isl_aff *rhs = toParameterAff(scop, params.get(),
                                    evolution->getSCEV(compare->getOperand(1)));
      if (!lhs || !rhs) {
        isl_aff_free(lhs);
        isl_aff_free(rhs);
        continue;
      }
      isl_set *holds = nullptr;
      switch (predicate) {
      case llvm::ICmpInst::ICMP_EQ:
        holds = isl_aff_eq_set(lhs, rhs);
        break;
      case llvm::ICmpInst::ICMP_NE:
        holds = isl_aff_ne_set(lhs, rhs);
        break;
      case llvm::ICmpInst::ICMP_SGT:
        holds = isl_aff_gt_set(lhs, rhs);
        break;
      case llvm::ICmpInst::ICMP_SGE:
        holds = isl_aff_ge_set(lhs, rhs);
        break;
      case llvm::ICmpInst::ICMP_SLT:
        holds = isl_aff_lt_set(lhs, rhs);
        break;
      case llvm::ICmpInst::ICMP_SLE:
        holds = isl_aff_le_set(lhs, rhs);
        break;
      default:
        isl_aff_free(lhs);
        isl_aff_free(rhs);
        break;
      }
      if (holds)
        conditions = conditions.intersect(isl::manage(holds));
    }
  }
  return conditions;
}

std::optional<std::string>
PolyhedralDependences::whyNotAnalyzed(const llvm::Loop *loop) {
  // Polly reads its options while it builds the model and while it hands
  // out a region's SCoP.
  PollyOptionScope options;
  if (!model) {
    model = std::make_unique<Model>();
    llvm::FunctionAnalysisManager &am = *analyses;
    auto &dominators = am.getResult<llvm::DominatorTreeAnalysis>(*function);
    auto &evolution = am.getResult<llvm::ScalarEvolutionAnalysis>(*function);
    auto &loopInfo = am.getResult<llvm::LoopAnalysis>(*function);
    auto &regionInfo = am.getResult<llvm::RegionInfoAnalysis>(*function);
    auto &aliases = am.getResult<llvm::AAManager>(*function);
    auto &assumptions = am.getResult<llvm::AssumptionAnalysis>(*function);
    auto &remarks =
        am.getResult<llvm::OptimizationRemarkEmitterAnalysis>(*function);
    model->aliases = &aliases;
    model->regions = &regionInfo;
    model->dominators = &dominators;
    model->evolution = &evolution;
    model->detection = std::make_unique<polly::ScopDetection>(
        dominators, evolution, loopInfo, regionInfo, aliases, remarks);
    model->detection->detect(*function);
    model->info = std::make_unique<polly::ScopInfo>(
        function->getDataLayout(), *model->detection, evolution, loopInfo,
        aliases, dominators, assumptions, remarks);
  }
  const Model::LoopEntry &entry = model->getLoop(loop);
  if (entry.scop)
    return std::nullopt;
  return entry.reason;
}

namespace {
/// Whether alias analysis cannot tell the arrays based at `a` and `b` apart.
bool mayAlias(llvm::AAResults &aliases, const llvm::Value *a,
              const llvm::Value *b) {
  return aliases.alias(llvm::MemoryLocation::getBeforeOrAfter(a),
                       llvm::MemoryLocation::getBeforeOrAfter(b)) !=
         llvm::AliasResult::NoAlias;
}

/// Whether two loads or stores have distinct bases that may alias. Polly
/// accepts no region with such arrays: the pair needs no model to say so.
bool basesMayAlias(llvm::Function &function,
                   llvm::FunctionAnalysisManager &analyses,
                   llvm::Instruction *first, llvm::Instruction *second) {
  if (!llvm::isa<llvm::LoadInst, llvm::StoreInst>(first) ||
      !llvm::isa<llvm::LoadInst, llvm::StoreInst>(second))
    return false;
  const llvm::Value *baseA =
      llvm::getUnderlyingObject(llvm::getLoadStorePointerOperand(first));
  const llvm::Value *baseB =
      llvm::getUnderlyingObject(llvm::getLoadStorePointerOperand(second));
  return baseA != baseB &&
         mayAlias(analyses.getResult<llvm::AAManager>(function), baseA, baseB);
}

/// An access in the model: its statement and the number of the statement's
/// dimensions, the innermost of which is the loop's.
struct ModelledAccess {
  polly::ScopStmt *statement = nullptr;
  polly::MemoryAccess *access = nullptr;
  unsigned dimensions = 0;
  bool writes = false;
};

/// Finds `instruction` in the model of `loop`; null, or what of it the
/// model leaves out.
const char *lookUpAccess(polly::Scop &scop, const llvm::Loop *loop,
                         llvm::Instruction *instruction,
                         ModelledAccess &result) {
  if (!llvm::isa<llvm::LoadInst, llvm::StoreInst>(instruction))
    return "only loads and stores are compared";
  if (!loop->contains(instruction))
    return "the access is not in the loop";
  result.statement = scop.getStmtFor(instruction);
  if (!result.statement)
    return "Polly's model leaves the access out";
  result.access = result.statement->getArrayAccessOrNULLFor(instruction);
  if (!result.access || !result.access->isLatestArrayKind())
    return "Polly's model leaves the access out";
  result.dimensions = result.statement->getNumIterators();
  if (result.dimensions == 0 ||
      result.statement->getLoopForDimension(result.dimensions - 1) != loop)
    return "the access is in a part of the loop Polly models as a whole";
  result.writes = result.access->isWrite();
  return nullptr;
}

/// The loop distances from instances of `a` to instances of `b` that touch
/// one element, within one run of the loop, for the `parameters` (taken)
/// the region runs with.
isl_set *takeElementDistances(const ModelledAccess &a, const ModelledAccess &b,
                              isl_set *parameters) {
  // Instance pairs that touch one element, within the domains. Parameters
  // range over all integers, so that a distance that grows with one is
  // unbounded rather than bounded by its type.
  isl_map *accessA =
      isl_map_intersect_domain(a.access->getLatestAccessRelation().release(),
                               a.statement->getDomain().release());
  isl_map *accessB =
      isl_map_intersect_domain(b.access->getLatestAccessRelation().release(),
                               b.statement->getDomain().release());
  isl_map *pairs = isl_map_apply_range(accessA, isl_map_reverse(accessB));
  // Only the parameters the region runs with: elsewhere the model need not
  // hold.
  pairs = isl_map_intersect_params(pairs, parameters);
  // One space for both ends, so that the differences can be taken.
  pairs = isl_map_reset_tuple_id(pairs, isl_dim_in);
  pairs = isl_map_reset_tuple_id(pairs, isl_dim_out);
  isl_set *deltas = isl_map_deltas(pairs);
  unsigned level = a.dimensions - 1;
  // One run of the loop: the same iteration of every outer loop.
  for (unsigned outer = 0; outer < level; ++outer)
    deltas = isl_set_fix_si(deltas, isl_dim_set, outer, 0);
  deltas = isl_set_project_out(deltas, isl_dim_set, 0, level);
  return isl_set_project_out_all_params(deltas);
}

/// The distances (taken) from `a` to `b` split into those from `a` forward
/// and those from `b` back to a later iteration of `a`; an access with
/// itself (`same`) has forward ones only, from 1 up.
AccessPairDependences splitDistances(isl_set *deltas, const ModelledAccess &a,
                                     const ModelledAccess &b, bool same) {
  using Kind = MemoryDependenceKind;
  auto kindOf = [](bool sourceWrites, bool targetWrites) {
    if (sourceWrites && targetWrites)
      return Kind::WriteAfterWrite;
    return sourceWrites ? Kind::ReadAfterWrite : Kind::WriteAfterRead;
  };
  AccessPairDependences dependences;
  isl_set *ahead = isl_set_lower_bound_si(isl_set_copy(deltas), isl_dim_set, 0,
                                          same ? 1 : 0);
  dependences.forward = takeDistances(ahead, kindOf(a.writes, b.writes));
  if (!same) {
    isl_set *behind = isl_set_neg(
        isl_set_upper_bound_si(isl_set_copy(deltas), isl_dim_set, 0, -1));
    dependences.backward = takeDistances(behind, kindOf(b.writes, a.writes));
  }
  isl_set_free(deltas);
  return dependences;
}
} // namespace

PolyhedralAnswer PolyhedralDependences::query(const llvm::Loop *loop,
                                              llvm::Instruction *first,
                                              llvm::Instruction *second) {
  PolyhedralAnswer answer;
  if (basesMayAlias(*function, *analyses, first, second)) {
    answer.reason = kMayAlias;
    return answer;
  }
  if (std::optional<std::string> why = whyNotAnalyzed(loop)) {
    answer.reason = std::move(*why);
    return answer;
  }
  polly::Scop &scop = *model->getLoop(loop).scop;
  ModelledAccess a, b;
  const char *missing = lookUpAccess(scop, loop, first, a);
  if (!missing)
    missing = lookUpAccess(scop, loop, second, b);
  if (missing) {
    answer.reason = missing;
    return answer;
  }
  if (a.dimensions != b.dimensions) {
    answer.reason = "the accesses are at different loop depths";
    return answer;
  }
  if (!a.writes && !b.writes) {
    answer.dependences = AccessPairDependences();
    return answer;
  }

  const polly::ScopArrayInfo *arrayA = a.access->getLatestScopArrayInfo();
  const polly::ScopArrayInfo *arrayB = b.access->getLatestScopArrayInfo();
  if (arrayA != arrayB) {
    // Polly takes distinct base pointers as distinct arrays; that holds
    // only where alias analysis agrees.
    llvm::Value *baseA = arrayA->getBasePtr();
    llvm::Value *baseB = arrayB->getBasePtr();
    if (!baseA || !baseB || mayAlias(*model->aliases, baseA, baseB)) {
      answer.reason = kMayAlias;
      return answer;
    }
    answer.dependences = AccessPairDependences();
    return answer;
  }

  IslQueryScope quota(scop.getIslCtx().get());
  isl_set *deltas =
      takeElementDistances(a, b, model->getLoop(loop).parameters.copy());
  AccessPairDependences dependences =
      splitDistances(deltas, a, b, first == second);
  if (quota.failed()) {
    answer.reason = "the polyhedral computation exceeded its bound";
    return answer;
  }
  answer.dependences = dependences;
  return answer;
}
