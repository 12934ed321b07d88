//===- LLVMNaming.cpp - Names of LLVM values as the user knows them -------===//

#include "LLVMNaming.h"

#include "llvm/Analysis/ScalarEvolution.h"
#include "llvm/Analysis/ScalarEvolutionExpressions.h"
#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/DebugInfo.h"
#include "llvm/IR/DebugProgramInstruction.h"
#include "llvm/IR/Function.h"
#include "llvm/IR/GlobalVariable.h"
#include "llvm/IR/Instructions.h"
#include "llvm/Support/raw_ostream.h"

using namespace orvane::ssp;
using namespace orvane::ssp::import;

// Gives IR values, blocks and loops the names a C programmer would know, and works out how often
// loops run. Names come from debug info first, then from the IR, then from a made-up fallback.
// getLoopIdentity joins the label, line and trip count helpers and applies them again to each
// enclosing loop. getTripCount takes ScalarEvolution's back edge count plus one, passes it through
// GuardedMinMaxFolder and, unless a constant results, has TripCountPrinter spell it in arguments
// named by getArrayName.
const llvm::Value *import::getAccessedObject(const llvm::Instruction &access) {
  const llvm::Value *pointer = llvm::getLoadStorePointerOperand(&access);
  if (!pointer)
    return nullptr;
  const llvm::Value *object = llvm::getUnderlyingObject(pointer);
  if (llvm::isa<llvm::Argument, llvm::GlobalVariable, llvm::AllocaInst>(object))
    return object;
  return nullptr;
}

/// The source name of a value from its debug records, if it has any.
static llvm::StringRef getDebugName(const llvm::Value &value) {
  // The lookup functions take a non-const pointer; the value is only read here.
  auto *mutableValue = const_cast<llvm::Value *>(&value);
  for (llvm::DbgVariableRecord *record : llvm::findDVRDeclares(mutableValue))
    if (record->getVariable())
      return record->getVariable()->getName();
  // An argument is its parameter, not a local that starts out as its copy
  // (`for (int i = m; ...)` describes `i` with the value of `m`).
  auto *argument = llvm::dyn_cast<llvm::Argument>(&value);
  // Only an empty expression says that the variable is the value itself. With a non-empty one, the
  // variable is something computed from the value, so its name would mislead.
  for (llvm::DbgVariableRecord *record : llvm::findDVRValues(mutableValue)) {
    llvm::DILocalVariable *variable = record->getVariable();
    // getArg counts parameters from 1 and is 0 for locals, while getArgNo counts from 0: the
    // argument with number 2 matches only a variable whose getArg is 3.
    if (variable && record->getExpression() &&
        record->getExpression()->getNumElements() == 0 &&
        (!argument || variable->getArg() == argument->getArgNo() + 1))
      return variable->getName();
  }
  return {};
}

// Globals carry their debug info as attached metadata, not as records in a function, hence the
// separate overload.
static llvm::StringRef getDebugName(const llvm::GlobalVariable &global) {
  llvm::SmallVector<llvm::DIGlobalVariableExpression *, 1> expressions;
  global.getDebugInfo(expressions);
  for (llvm::DIGlobalVariableExpression *expression : expressions)
    if (llvm::DIGlobalVariable *variable = expression->getVariable())
      return variable->getName();
  return {};
}

// Names are not made unique here: two allocas without debug or IR names both come out as "array".
std::string import::getArrayName(const llvm::Value &object) {
  llvm::StringRef name;
  // The overload is picked by static type, so without this cast a global would go to the record
  // lookup for plain values.
  if (auto *global = llvm::dyn_cast<llvm::GlobalVariable>(&object))
    name = getDebugName(*global);
  else
    name = getDebugName(object);
  if (name.empty())
    name = object.getName();
  if (!name.empty())
    return sanitizeName(name);
  if (auto *argument = llvm::dyn_cast<llvm::Argument>(&object))
    return "arg" + std::to_string(argument->getArgNo());
  return "array";
}

std::string import::getBlockName(const llvm::BasicBlock &block) {
  if (block.hasName())
    return sanitizeName(block.getName());
  // An unnamed block prints as its slot, such as "%3"; dropping the percent sign gives "bb3". The
  // string stream is unbuffered, so the slot can be read without a flush.
  std::string slot;
  llvm::raw_string_ostream os(slot);
  block.printAsOperand(os, /*PrintType=*/false);
  return "bb" + llvm::StringRef(slot).drop_front().str();
}

unsigned import::getLoopLine(const llvm::Loop &loop) {
  if (llvm::DebugLoc start = loop.getStartLoc(); start && start.getLine())
    return start.getLine();
  for (const llvm::Instruction &inst : *loop.getHeader())
    if (const llvm::DebugLoc &loc = inst.getDebugLoc(); loc && loc.getLine())
      return loc.getLine();
  return 0;
}

/// The C label on a loop at `line`: a label record in the blocks that lead
/// to its header, on that line or the one before.
static std::string findLoopLabel(const llvm::Loop &loop, unsigned line) {
  if (line == 0)
    return {};
  const llvm::BasicBlock *block = loop.getLoopPreheader();
  if (!block)
    block = loop.getHeader()->getSinglePredecessor();
  // The nearest block with a matching label wins. The walk ends after four blocks, or earlier
  // where a block has no single predecessor, since beyond a merge the label need not belong to
  // this loop.
  for (unsigned steps = 0; block && steps < 4; ++steps) {
    for (const llvm::Instruction &inst : *block)
      for (const llvm::DbgRecord &record : inst.getDbgRecordRange())
        if (auto *label = llvm::dyn_cast<llvm::DbgLabelRecord>(&record))
          if (llvm::DILabel *info = label->getLabel();
              info && info->getLine() + 1 >= line && info->getLine() <= line)
            return sanitizeName(info->getName());
    block = block->getSinglePredecessor();
  }
  return {};
}

LoopIdentity import::getLoopIdentity(const llvm::Loop &loop,
                                     const llvm::Function &function,
                                     llvm::StringRef fallback,
                                     llvm::ScalarEvolution &scalarEvolution) {
  // An empty result means neither label nor line was found, and leaves the choice of fallback to
  // the caller: the loop itself takes `fallback`, an outer loop the name of its header block.
  auto nameOf = [&](const llvm::Loop &of, unsigned line) {
    if (std::string label = findLoopLabel(of, line); !label.empty())
      return label;
    if (line)
      return (function.getName() + ":" + llvm::Twine(line)).str();
    return std::string();
  };
  LoopIdentity identity;
  identity.function = function.getName().str();
  identity.line = getLoopLine(loop);
  identity.name = nameOf(loop, identity.line);
  if (identity.name.empty())
    identity.name = fallback.str();
  // LLVM counts an outermost loop as depth 1.
  identity.depth = loop.getLoopDepth();
  // Walks from the inside out, so the first entry is the direct parent; the parent name below
  // relies on this order.
  for (const llvm::Loop *outer = loop.getParentLoop(); outer;
       outer = outer->getParentLoop()) {
    LoopIdentity::OuterLoop entry;
    entry.line = getLoopLine(*outer);
    entry.name = nameOf(*outer, entry.line);
    if (entry.name.empty())
      entry.name =
          (function.getName() + ":" + getBlockName(*outer->getHeader())).str();
    entry.tripCount = getTripCount(*outer, scalarEvolution);
    identity.outer.push_back(std::move(entry));
  }
  if (!identity.outer.empty())
    identity.parent = identity.outer.front().name;
  return identity;
}

namespace {
/// Prints a SCEV in C-like terms of the function's arguments; fails on
/// anything else (a value loaded or computed in the function).
class TripCountPrinter {
  /// The terms of a sum through nested sums and casts, its constants added
  /// up.
  static void collectTerms(const llvm::SCEV *scev,
                           llvm::SmallVectorImpl<const llvm::SCEV *> &terms,
                           int64_t &constant) {
    // Casts are dropped, so widths do not show: 1 + zext(-1 + n) yields the term n and the
    // constants 1 and -1, and prints as "n".
    while (auto *cast = llvm::dyn_cast<llvm::SCEVCastExpr>(scev))
      scev = cast->getOperand(0);
    if (auto *add = llvm::dyn_cast<llvm::SCEVAddExpr>(scev)) {
      for (const llvm::SCEV *operand : add->operands())
        collectTerms(operand, terms, constant);
      return;
    }
    // Wider constants stay as terms of their own, which keeps getSExtValue within its 64-bit limit
    // and leaves the sum ample room.
    if (auto *value = llvm::dyn_cast<llvm::SCEVConstant>(scev);
        value && value->getAPInt().getSignificantBits() <= 32) {
      constant += value->getAPInt().getSExtValue();
      return;
    }
    terms.push_back(scev);
  }

public:
  // Writes as it descends, so after a false result the stream may hold half an expression that the
  // caller must discard. `inner` asks for parentheses around a sum that is an operand of something
  // else.
  bool print(const llvm::SCEV *scev, llvm::raw_ostream &os, bool inner) {
    if (auto *constant = llvm::dyn_cast<llvm::SCEVConstant>(scev)) {
      constant->getAPInt().print(os, /*isSigned=*/true);
      return true;
    }
    // An unknown is a value ScalarEvolution does not look into. Only an argument has a meaning
    // outside the function body.
    if (auto *unknown = llvm::dyn_cast<llvm::SCEVUnknown>(scev)) {
      auto *argument = llvm::dyn_cast<llvm::Argument>(unknown->getValue());
      if (!argument)
        return false;
      os << getArrayName(*argument);
      return true;
    }
    if (auto *cast = llvm::dyn_cast<llvm::SCEVCastExpr>(scev))
      return print(cast->getOperand(0), os, inner);
    if (llvm::isa<llvm::SCEVAddExpr>(scev)) {
      // One sum, its constants folded, terms with a variable first: "n - 2",
      // not "(-1 + (-1 + n))".
      llvm::SmallVector<const llvm::SCEV *, 4> terms;
      int64_t constant = 0;
      collectTerms(scev, terms, constant);
      if (inner)
        os << "(";
      for (auto [i, term] : llvm::enumerate(terms)) {
        // A term with a negative factor is subtracted: "n - m".
        auto *product = llvm::dyn_cast<llvm::SCEVMulExpr>(term);
        // ScalarEvolution keeps the constant of a product as its first operand, so looking there
        // is enough.
        auto *factor =
            product ? llvm::dyn_cast<llvm::SCEVConstant>(product->getOperand(0))
                    : nullptr;
        // The first term has nothing to be subtracted from, so it keeps its factor: "-1 * m".
        // Later ones turn into " - m", or " - 2 * m" for a factor of -2. The width limit lets the
        // negation fit in 64 bits.
        if (i && factor && factor->getAPInt().isNegative() &&
            factor->getAPInt().getSignificantBits() <= 32) {
          os << " - ";
          int64_t magnitude = -factor->getAPInt().getSExtValue();
          if (magnitude != 1)
            os << magnitude << " * ";
          for (auto [k, operand] :
               llvm::enumerate(product->operands().drop_front())) {
            if (k)
              os << " * ";
            if (!print(operand, os, true))
              return false;
          }
          continue;
        }
        if (i)
          os << " + ";
        if (!print(term, os, true))
          return false;
      }
      // The sign of the constant becomes the operator: n with -2 prints "n - 2". With no terms
      // left the constant stands alone, and a zero is printed only then, so that the text is not
      // empty.
      if (constant > 0)
        os << (terms.empty() ? "" : " + ") << constant;
      else if (constant < 0)
        os << (terms.empty() ? "-" : " - ") << -constant;
      else if (terms.empty())
        os << "0";
      if (inner)
        os << ")";
      return true;
    }
    if (auto *mul = llvm::dyn_cast<llvm::SCEVMulExpr>(scev)) {
      for (auto [i, term] : llvm::enumerate(mul->operands())) {
        if (i)
          os << " * ";
        if (!print(term, os, true))
          return false;
      }
      return true;
    }
    if (auto *div = llvm::dyn_cast<llvm::SCEVUDivExpr>(scev)) {
      if (!print(div->getLHS(), os, true))
        return false;
      os << " / ";
      return print(div->getRHS(), os, true);
    }
    if (auto *minMax = llvm::dyn_cast<llvm::SCEVMinMaxExpr>(scev)) {
      bool isMax = llvm::isa<llvm::SCEVSMaxExpr, llvm::SCEVUMaxExpr>(minMax);
      os << (isMax ? "max(" : "min(");
      // The commas already separate the operands, so sums inside need no parentheses.
      for (auto [i, term] : llvm::enumerate(minMax->operands())) {
        if (i)
          os << ", ";
        if (!print(term, os, false))
          return false;
      }
      os << ")";
      return true;
    }
    // Recurrences end here, such as a bound that depends on an outer loop's induction variable,
    // and make the whole count unknown.
    return false;
  }
};
} // namespace

namespace {
/// Drops the operands of a min or max that the conditions guarding the
/// loop's entry decide: `min(1, n - 2)` is 1 where the loop runs only for
/// `n > 2`.
class GuardedMinMaxFolder
    : public llvm::SCEVRewriteVisitor<GuardedMinMaxFolder> {
public:
  // The guards are collected once, because every fold of a visit concerns the same loop entry.
  GuardedMinMaxFolder(llvm::ScalarEvolution &scalarEvolution,
                      const llvm::Loop &loop)
      : SCEVRewriteVisitor(scalarEvolution), loop(loop),
        guards(llvm::ScalarEvolution::LoopGuards::collect(&loop,
                                                          scalarEvolution)) {}

  // The base visitor rewrites the operands first, so nested mins and maxes are folded before this
  // one is judged. The predicate is non-strict, so a tie still lets an operand win.
  const llvm::SCEV *visitSMinExpr(const llvm::SCEVSMinExpr *expr) {
    return fold(SCEVRewriteVisitor::visitSMinExpr(expr),
                llvm::ICmpInst::ICMP_SLE);
  }
  const llvm::SCEV *visitUMinExpr(const llvm::SCEVUMinExpr *expr) {
    return fold(SCEVRewriteVisitor::visitUMinExpr(expr),
                llvm::ICmpInst::ICMP_ULE);
  }
  const llvm::SCEV *visitSMaxExpr(const llvm::SCEVSMaxExpr *expr) {
    return fold(SCEVRewriteVisitor::visitSMaxExpr(expr),
                llvm::ICmpInst::ICMP_SGE);
  }
  const llvm::SCEV *visitUMaxExpr(const llvm::SCEVUMaxExpr *expr) {
    return fold(SCEVRewriteVisitor::visitUMaxExpr(expr),
                llvm::ICmpInst::ICMP_UGE);
  }

private:
  /// The operand that is, on entry, at most (min) or at least (max) every
  /// other; else `rebuilt` as it is.
  const llvm::SCEV *fold(const llvm::SCEV *rebuilt,
                         llvm::ICmpInst::Predicate wins) {
    // After its operands are rewritten, the expression may have simplified to something that is no
    // longer a min or max.
    auto *minMax = llvm::dyn_cast<llvm::SCEVMinMaxExpr>(rebuilt);
    if (!minMax)
      return rebuilt;
    // For max(1, n) in a loop entered only if n > 0, the candidate 1 fails because 1 >= n is not
    // known, then n wins because n >= 1 is.
    for (const llvm::SCEV *candidate : minMax->operands())
      if (llvm::all_of(minMax->operands(), [&](const llvm::SCEV *other) {
            // An operand need not beat itself. For the others, the conditions on the way into the
            // loop are tried first, then a comparison with the collected guards substituted into
            // both sides.
            return other == candidate ||
                   SE.isLoopEntryGuardedByCond(&loop, wins, candidate, other) ||
                   SE.isKnownPredicate(wins,
                                       SE.applyLoopGuards(candidate, guards),
                                       SE.applyLoopGuards(other, guards));
          }))
        return candidate;
    return rebuilt;
  }

  const llvm::Loop &loop;
  llvm::ScalarEvolution::LoopGuards guards;
};
} // namespace

TripCount import::getTripCount(const llvm::Loop &loop,
                               llvm::ScalarEvolution &scalarEvolution) {
  TripCount count;
  // Back edges are one fewer than runs of the header: a loop that runs 10 times takes 9.
  const llvm::SCEV *taken = scalarEvolution.getBackedgeTakenCount(&loop);
  if (llvm::isa<llvm::SCEVCouldNotCompute>(taken))
    return count;
  // In the count's own type, so that `n - 1` taken back edges fold to `n`;
  // the conditions that guard the loop decide its mins and maxes.
  const llvm::SCEV *trips =
      GuardedMinMaxFolder(scalarEvolution, loop)
          .visit(scalarEvolution.getAddExpr(
              taken, scalarEvolution.getOne(taken->getType())));
  if (auto *constant = llvm::dyn_cast<llvm::SCEVConstant>(trips)) {
    // A trip count that wraps to 0 is 2^n iterations: no useful constant.
    if (constant->getAPInt().isZero() ||
        constant->getAPInt().getActiveBits() > 63)
      return count;
    count.kind = TripCount::Kind::Constant;
    count.constant = constant->getAPInt().getZExtValue();
    return count;
  }
  std::string text;
  llvm::raw_string_ostream os(text);
  // The partial text is dropped here, and the count is returned as it was built.
  if (!TripCountPrinter().print(trips, os, false))
    return count;
  count.kind = TripCount::Kind::Expression;
  count.expression = std::move(text);
  return count;
}
