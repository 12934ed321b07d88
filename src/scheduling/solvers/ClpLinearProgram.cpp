//===- ClpLinearProgram.cpp - SDC as a linear program on CLP --------------===//
//
// One column per variable (t >= 0), one row t[to] - t[from] >= w per
// constraint. The matrix is totally unimodular, so the simplex optimum is
// integral; rounding only removes floating-point noise.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/SolverAdapters.h"

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <ClpSolve.hpp>
#include <cmath>

using namespace orvane::ssp::sched::solver;

DifferenceSolution
orvane::ssp::sched::solver::solveWithClp(const DifferenceSystem &system) {
  int n = static_cast<int>(system.numVariables);
  // A constraint on one variable with itself is 0 >= w: no row.
  std::vector<DifferenceSystem::Constraint> constraints;
  constraints.reserve(system.constraints.size());
  for (const DifferenceSystem::Constraint &c : system.constraints) {
    if (c.from != c.to) {
      constraints.push_back(c);
      continue;
    }
    if (c.weight > 0) {
      DifferenceSolution solution;
      solution.status = DifferenceSolution::Status::Infeasible;
      solution.solverStatus = "CLP: primal infeasible (a self-loop of "
                              "positive weight)";
      return solution;
    }
  }
  size_t m = constraints.size();
  std::vector<int> rows(2 * m), columns(2 * m);
  std::vector<double> elements(2 * m), rowLower(m), rowUpper(m, COIN_DBL_MAX);
  for (size_t r = 0; r < m; ++r) {
    const DifferenceSystem::Constraint &c = constraints[r];
    rows[2 * r] = rows[2 * r + 1] = static_cast<int>(r);
    columns[2 * r] = static_cast<int>(c.to);
    elements[2 * r] = 1.0;
    columns[2 * r + 1] = static_cast<int>(c.from);
    elements[2 * r + 1] = -1.0;
    rowLower[r] = static_cast<double>(c.weight);
  }
  CoinPackedMatrix matrix(/*colordered=*/true, rows.data(), columns.data(),
                          elements.data(),
                          static_cast<CoinBigIndex>(elements.size()));
  // A variable in no constraint still needs its column.
  if (matrix.getNumCols() < n)
    matrix.setDimensions(static_cast<int>(m), n);
  std::vector<double> colLower(n, 0.0), colUpper(n, COIN_DBL_MAX), objective(n);
  for (int v = 0; v < n; ++v)
    objective[v] = static_cast<double>(system.cost[v]);

  ClpSimplex model;
  model.setLogLevel(0);
  model.loadProblem(matrix, colLower.data(), colUpper.data(), objective.data(),
                    rowLower.data(), rowUpper.data());
  // The dual simplex without presolve: on 10^4 operations 2.5 times faster
  // than with presolve, 3 to 5 times faster than the primal simplex.
  {
    ClpSolve how;
    how.setPresolveType(ClpSolve::presolveOff);
    how.setSolveType(ClpSolve::useDual);
    model.initialSolve(how);
  }

  DifferenceSolution solution;
  switch (model.status()) {
  case 0:
    solution.status = DifferenceSolution::Status::Optimal;
    solution.solverStatus = "CLP: optimal";
    break;
  case 1:
    solution.status = DifferenceSolution::Status::Infeasible;
    solution.solverStatus = "CLP: primal infeasible";
    return solution;
  case 2:
    solution.status = DifferenceSolution::Status::Unbounded;
    solution.solverStatus = "CLP: dual infeasible (unbounded)";
    return solution;
  default:
    solution.status = DifferenceSolution::Status::Error;
    solution.solverStatus = "CLP: stopped with status " +
                            std::to_string(model.status()) + " (secondary " +
                            std::to_string(model.secondaryStatus()) + ")";
    return solution;
  }
  const double *values = model.getColSolution();
  solution.values.resize(n);
  for (int v = 0; v < n; ++v)
    solution.values[v] = static_cast<int64_t>(std::llround(values[v]));
  return solution;
}
