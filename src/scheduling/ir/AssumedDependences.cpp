//===- AssumedDependences.cpp - What the instance says of its ops ---------===//
//
// The assumed dependences and source locations recorded on the operation ops
// a view was read from.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/ProblemIR.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Location.h"
#include "mlir/IR/Operation.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/Path.h"

using namespace orvane::ssp::sched;

// Turns the reasons recorded on operation ops into a list of dependences of the view. Each op may
// hold a dictionary from source operation name to reason; readAssumedDependences matches each name
// against the in-edges of that op and describes the op's place with describeLocation. That gives
// "file:line" or "file:line:column" without directories, or an empty string when the operation has
// no op or no usable line.
std::string orvane::ssp::sched::describeLocation(const Problem &problem,
                                                 unsigned operation,
                                                 bool column) {
  mlir::Operation *op = problem.operations[operation].op;
  if (!op)
    return "";
  auto loc = op->getLoc()->findInstanceOf<mlir::FileLineColLoc>();
  if (!loc || loc.getLine() == 0)
    return "";
  std::string text = (llvm::sys::path::filename(loc.getFilename().strref()) +
                      ":" + llvm::Twine(loc.getLine()))
                         .str();
  if (column)
    text += ":" + std::to_string(loc.getColumn());
  return text;
}

std::vector<AssumedDependence>
orvane::ssp::sched::readAssumedDependences(const Problem &problem) {
  std::vector<AssumedDependence> assumed;
  for (unsigned v = 0, n = problem.size(); v < n; ++v) {
    mlir::Operation *op = problem.operations[v].op;
    if (!op)
      continue;
    auto entries =
        op->getAttrOfType<mlir::DictionaryAttr>(kAssumedDependencesAttr);
    if (!entries)
      continue;
    for (mlir::NamedAttribute entry : entries) {
      auto reason = llvm::dyn_cast<mlir::StringAttr>(entry.getValue());
      if (!reason)
        continue;
      // Memory dependences are auxiliary: prefer those over an SSA operand
      // from the same source.
      unsigned found = kNone;
      for (unsigned e : problem.getInEdges(v)) {
        const Dependence &edge = problem.dependences[e];
        if (problem.operations[edge.source].name != entry.getName().strref())
          continue;
        // The first auxiliary edge wins, else the first operand edge: with operand edge 2 and
        // auxiliary edges 5 and 7 from one source, found goes from 2 to 5 and stays there.
        if (found == kNone ||
            (edge.isAuxiliary && !problem.dependences[found].isAuxiliary))
          found = e;
      }
      if (found != kNone)
        assumed.push_back({found, reason.getValue().str(),
                           describeLocation(problem, v, /*column=*/false)});
    }
  }
  // Entries were gathered by target and name, not by edge number. No two share an edge, so the
  // unstable sort still gives one fixed order.
  llvm::sort(assumed,
             [](const AssumedDependence &a, const AssumedDependence &b) {
               return a.dependence < b.dependence;
             });
  return assumed;
}
