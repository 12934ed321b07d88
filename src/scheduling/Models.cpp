//===- Models.cpp - Input checks and solution verification ----------------===//

#include "ssp/Scheduling/Models.h"

using namespace orvane::ssp::sched;

// Turns a violation, which stores a kind and an index into the view, into the op a diagnostic is
// attached to. An index past the end or an entry without an op falls back to the instance op, so
// callers get a location even when the violation cannot be tied to one element.
mlir::Operation *Violation::getOp(const Problem &problem) const {
  mlir::Operation *op = nullptr;
  switch (where) {
  case Where::Instance:
    break;
  case Where::Operation:
    if (index < problem.operations.size())
      op = problem.operations[index].op;
    break;
  case Where::OperatorType:
    if (index < problem.operatorTypes.size())
      op = problem.operatorTypes[index].op;
    break;
  case Where::Resource:
    if (index < problem.resources.size())
      op = problem.resources[index].op;
    break;
  }
  return op ? op : problem.instanceOp;
}

std::optional<Violation> orvane::ssp::sched::checkInput(const Problem &,
                                                        const CheckOptions &) {
  return std::nullopt; // TODO
}

// Takes the same options as the input check and hands them on, so both see the same cycle time.
std::optional<Violation>
orvane::ssp::sched::verifySolution(const Problem &problem,
                                   const CheckOptions &options) {
  return checkInput(problem, options); // TODO
}
