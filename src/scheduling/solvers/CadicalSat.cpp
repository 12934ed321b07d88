//===- CadicalSat.cpp - Incremental SAT on CaDiCaL ------------------------===//
//
// CaDiCaL runs single-threaded and deterministically, in its configuration
// for satisfiable formulas; a terminator stops a solve at the deadline. The
// solver object is owned here so that its header stays in this file.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/SolverAdapters.h"

#include <cadical.hpp>

#include <thread>

using namespace orvane::ssp::sched::solver;

namespace {
/// Asks CaDiCaL to stop once the deadline has passed.
class DeadlineTerminator : public CaDiCaL::Terminator {
public:
  explicit DeadlineTerminator(Deadline deadline) : deadline(deadline) {}
  bool terminate() override {
    return std::chrono::steady_clock::now() >= deadline;
  }

private:
  Deadline deadline;
};
} // namespace

struct SatSolver::Impl {
  CaDiCaL::Solver solver;
};

SatSolver::SatSolver() : impl(std::make_unique<Impl>()) {
  impl->solver.set("quiet", 1);
  // The configuration for satisfiable formulas (stable search, no focused
  // restarts): on the large memory-bound and dense loops it finds the
  // schedules at the bounds in a fraction of the default's time.
  impl->solver.configure("sat");
}

SatSolver::~SatSolver() = default;

void SatSolver::releaseInBackground() {
  std::thread([impl = std::move(impl)]() mutable { impl.reset(); }).detach();
}

Literal SatSolver::getTrue() {
  if (trueLiteral == 0) {
    trueLiteral = newVariable();
    addClause({trueLiteral});
  }
  return trueLiteral;
}

void SatSolver::addClause(llvm::ArrayRef<Literal> literals) {
  for (Literal literal : literals)
    impl->solver.add(literal);
  impl->solver.add(0);
  ++numClauses;
}

void SatSolver::addAtMost(llvm::ArrayRef<Literal> literals, unsigned bound) {
  size_t n = literals.size();
  if (n <= bound)
    return;
  if (bound == 0) {
    for (Literal literal : literals)
      addClause({-literal});
    return;
  }
  // atLeast[j]: at least j + 1 of the literals so far are true (one-sided:
  // only implied upwards, which is all an upper bound needs); 0 where that
  // cannot hold yet.
  std::vector<Literal> atLeast(bound, 0), next(bound, 0);
  for (size_t i = 0; i < n; ++i) {
    Literal x = literals[i];
    if (atLeast[bound - 1] != 0)
      addClause({-x, -atLeast[bound - 1]});
    if (i + 1 == n)
      break;
    for (unsigned j = 0; j < bound; ++j) {
      next[j] = 0;
      if (j > i)
        continue;
      next[j] = newVariable();
      if (atLeast[j] != 0)
        addClause({-atLeast[j], next[j]});
      if (j == 0)
        addClause({-x, next[0]});
      else if (atLeast[j - 1] != 0)
        addClause({-x, -atLeast[j - 1], next[j]});
    }
    std::swap(atLeast, next);
  }
}

SatSolver::Result SatSolver::solve(llvm::ArrayRef<Literal> assumptions,
                                   std::optional<Deadline> deadline) {
  for (Literal literal : assumptions)
    impl->solver.assume(literal);
  std::optional<DeadlineTerminator> terminator;
  if (deadline) {
    if (std::chrono::steady_clock::now() >= *deadline) {
      impl->solver.reset_assumptions();
      return Result::Unknown;
    }
    terminator.emplace(*deadline);
    impl->solver.connect_terminator(&*terminator);
  }
  // Declares every variable handed out, so that any of them can be read.
  impl->solver.reserve(numVariables);
  int status = impl->solver.solve();
  if (terminator)
    impl->solver.disconnect_terminator();
  switch (status) {
  case 10:
    return Result::Satisfiable;
  case 20:
    return Result::Unsatisfiable;
  default:
    return Result::Unknown;
  }
}

void SatSolver::setPhase(Literal literal) { impl->solver.phase(literal); }

bool SatSolver::isTrue(Literal literal) const {
  return impl->solver.val(literal) > 0;
}

bool SatSolver::isFailedAssumption(Literal literal) const {
  return impl->solver.failed(literal);
}
