//===- SourceLoopAttribute.cpp - The source loop of an instance -----------===//

#include "ssp/Scheduling/ProblemIR.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Operation.h"

using namespace orvane::ssp::sched;

namespace {

/// A trip count as `ssp.loop` writes it: an integer, an expression, or
/// "unknown".
LoopCount readTrip(mlir::Attribute attr) {
  // An empty trip, with neither a value nor an expression, is how "unknown" comes out; a missing
  // attribute or one of another type gives the same.
  LoopCount trip;
  if (auto integer = llvm::dyn_cast_or_null<mlir::IntegerAttr>(attr)) {
    // `getZExtValue` asserts above 64 active bits, so the width is tested first; a negative or
    // wider integer leaves the trip empty.
    if (integer.getValue().isNonNegative() &&
        integer.getValue().getActiveBits() <= 64)
      trip.value = integer.getValue().getZExtValue();
  } else if (auto text = llvm::dyn_cast_or_null<mlir::StringAttr>(attr)) {
    if (text.getValue() != "unknown")
      trip.expression = text.getValue().str();
  }
  return trip;
}

unsigned readLine(mlir::DictionaryAttr dict, llvm::StringRef key) {
  auto integer = dict.getAs<mlir::IntegerAttr>(key);
  // 0 stands for a missing, negative or wider than 32-bit number, so the cast below never
  // truncates.
  if (!integer || integer.getValue().isNegative() ||
      integer.getValue().getActiveBits() > 32)
    return 0;
  return unsigned(integer.getValue().getZExtValue());
}

std::string readString(mlir::DictionaryAttr dict, llvm::StringRef key) {
  auto text = dict.getAs<mlir::StringAttr>(key);
  return text ? text.getValue().str() : std::string();
}

} // namespace

std::optional<SourceLoop>
orvane::ssp::sched::readSourceLoop(const Problem &problem) {
  if (!problem.instanceOp)
    return std::nullopt;
  auto dict =
      problem.instanceOp->getAttrOfType<mlir::DictionaryAttr>(kLoopAttr);
  if (!dict)
    return std::nullopt;
  SourceLoop loop;
  loop.function = readString(dict, "function");
  loop.name = readString(dict, "name");
  // A loop without both its function and its name is dropped as a whole; the fields below may be
  // missing.
  if (loop.function.empty() || loop.name.empty())
    return std::nullopt;
  loop.line = readLine(dict, "line");
  // `readLine` gives 0 for a missing depth, which becomes 1, so depth is at least 1.
  loop.depth = std::max(readLine(dict, "depth"), 1u);
  loop.parent = readString(dict, "parent");
  loop.trip = readTrip(dict.get("trip"));
  if (auto outer = dict.getAs<mlir::ArrayAttr>("outer"))
    for (mlir::Attribute entry : outer) {
      // Entries that are no dictionary or have no name are skipped and the others keep their
      // order, so `outer` can be shorter than the attribute.
      auto around = llvm::dyn_cast<mlir::DictionaryAttr>(entry);
      if (!around)
        continue;
      SourceLoop::Outer item;
      item.name = readString(around, "name");
      if (item.name.empty())
        continue;
      item.line = readLine(around, "line");
      item.trip = readTrip(around.get("trip"));
      loop.outer.push_back(std::move(item));
    }
  return loop;
}
