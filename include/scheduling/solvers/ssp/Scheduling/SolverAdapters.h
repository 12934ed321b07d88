//===- SolverAdapters.h - The solvers of the exact schedulers ---*- C++ -*-===//
//
// The schedulers build a model in these plain structures and hand it to one
// adapter per solver: build the solver's model, solve, read back. A second
// solver for the same model is one more adapter file.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SOLVERADAPTERS_H
#define SSP_SCHEDULING_SOLVERADAPTERS_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/Support/Error.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::sched::solver {

//===----------------------------------------------------------------------===//
// Systems of difference constraints
//===----------------------------------------------------------------------===//

/// Minimise sum(cost[v] * t[v]) subject to t[to] - t[from] >= weight for every
/// constraint and t[v] >= 0. Costs and weights are integers, so the optimum
/// is integral (the constraint matrix is totally unimodular); the scheduler
/// chooses costs that make the optimum unique.
struct DifferenceSystem {
  struct Constraint {
    unsigned from, to;
    int64_t weight;
  };
  unsigned numVariables = 0;
  std::vector<int64_t> cost;
  std::vector<Constraint> constraints;

  unsigned addVariable(int64_t variableCost = 0) {
    cost.push_back(variableCost);
    return numVariables++;
  }
  void require(unsigned from, unsigned to, int64_t weight) {
    constraints.push_back({from, to, weight});
  }
};

/// What an SDC solver found: the optimal values, or why there are none.
struct DifferenceSolution {
  enum class Status { Optimal, Infeasible, Unbounded, Error };
  Status status = Status::Error;
  std::vector<int64_t> values;
  /// The solver's own words, for messages.
  std::string solverStatus;
};

/// The primal LP on COIN-OR CLP.
DifferenceSolution solveWithClp(const DifferenceSystem &system);
/// The dual min-cost-flow problem on LEMON's network simplex; the node
/// potentials are the start times.
DifferenceSolution solveWithLemon(const DifferenceSystem &system);

/// A network of arcs with capacities from `source` to `sink`.
struct FlowNetwork {
  struct Arc {
    unsigned from, to;
    int64_t capacity;
  };
  unsigned numNodes = 0;
  unsigned source = 0, sink = 0;
  std::vector<Arc> arcs;

  unsigned addNode() { return numNodes++; }
  void addArc(unsigned from, unsigned to, int64_t capacity) {
    arcs.push_back({from, to, capacity});
  }
};

/// The value of a maximum flow, on LEMON's preflow algorithm.
int64_t maxFlowWithLemon(const FlowNetwork &network);

//===----------------------------------------------------------------------===//
// Mixed-integer linear programs
//===----------------------------------------------------------------------===//

constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// min c^T x subject to rowLower <= A x <= rowUpper, colLower <= x <=
/// colUpper, x integer where marked. Rows are added one at a time.
struct LinearProgram {
  std::vector<double> colLower, colUpper, objective;
  std::vector<char> isInteger;
  /// Rows in compressed form: row r has entries rowStart[r]..rowStart[r+1].
  std::vector<int64_t> rowStart{0};
  std::vector<int> index;
  std::vector<double> value;
  std::vector<double> rowLower, rowUpper;

  int addColumn(double lower, double upper, double cost, bool integer) {
    colLower.push_back(lower);
    colUpper.push_back(upper);
    objective.push_back(cost);
    isInteger.push_back(integer);
    return static_cast<int>(colLower.size() - 1);
  }
  /// Entries added with `addEntry` since the last row form the new row.
  void addEntry(int column, double coefficient) {
    index.push_back(column);
    value.push_back(coefficient);
  }
  void addRow(double lower, double upper) {
    rowStart.push_back(static_cast<int64_t>(index.size()));
    rowLower.push_back(lower);
    rowUpper.push_back(upper);
  }
  size_t numColumns() const { return colLower.size(); }
  size_t numRows() const { return rowLower.size(); }
  size_t numEntries() const { return index.size(); }
};

using Deadline = std::chrono::steady_clock::time_point;

struct MipOptions {
  /// Seconds; 0 for no limit.
  double timeLimit = 0;
  /// The solve stops here at the latest, in presolve, the root LP, cuts or
  /// the search alike.
  std::optional<Deadline> deadline;
  /// Large programs: no preprocessing and few cut passes at the root, so
  /// that the time goes to finding solutions.
  bool light = false;
  unsigned threads = 1;
  /// Stop at the first solution found (the objective is only a tie-break).
  bool firstSolution = false;
};

struct MipSolution {
  enum class Status {
    /// Proven optimal.
    Optimal,
    /// A solution, not proven optimal (a limit stopped the search).
    Feasible,
    /// Proven to have no solution.
    Infeasible,
    /// A limit stopped the search before any solution was found.
    NoSolution,
    Error,
  };
  Status status = Status::Error;
  std::vector<double> values;
  double objective = 0;
  /// The best lower bound on the objective the solver proved.
  double bound = -kInfinity;
  bool timeLimitReached = false;
  std::string solverStatus;
};

/// Branch and cut on COIN-OR CBC, deterministic for one thread, silent.
MipSolution solveWithCbc(const LinearProgram &program,
                         const MipOptions &options);

//===----------------------------------------------------------------------===//
// Propositional satisfiability
//===----------------------------------------------------------------------===//

/// A literal: variable v >= 1 as v, its negation as -v.
using Literal = int;

/// An incremental SAT solver on CaDiCaL: clauses are added for good,
/// assumptions hold for one solve, and the solver keeps what it learnt
/// between solves. Deterministic: the same calls give the same models.
class SatSolver {
public:
  enum class Result { Satisfiable, Unsatisfiable, Unknown };

  SatSolver();
  ~SatSolver();
  SatSolver(const SatSolver &) = delete;
  SatSolver &operator=(const SatSolver &) = delete;

  Literal newVariable() { return ++numVariables; }
  /// A literal fixed to true, for constants in encodings.
  Literal getTrue();

  void addClause(llvm::ArrayRef<Literal> literals);
  void addClause(std::initializer_list<Literal> literals) {
    addClause(llvm::ArrayRef<Literal>(literals.begin(), literals.size()));
  }

  /// At most `bound` of `literals` are true; a literal listed k times counts
  /// k times. A sequential counter (Sinz, CP 2005): O(n * bound) clauses and
  /// auxiliary variables, and unit propagation keeps it arc consistent.
  void addAtMost(llvm::ArrayRef<Literal> literals, unsigned bound);

  /// Solves under `assumptions`; Unknown when `deadline` passed first.
  Result solve(llvm::ArrayRef<Literal> assumptions = {},
               std::optional<Deadline> deadline = std::nullopt);

  /// The literal's value in the model of the last satisfiable solve.
  bool isTrue(Literal literal) const;
  /// After an unsatisfiable solve: was this assumption part of the reason?
  bool isFailedAssumption(Literal literal) const;

  /// The value the search tries first for the literal's variable: the
  /// literal's sign.
  void setPhase(Literal literal);

  int getNumVariables() const { return numVariables; }
  uint64_t getNumClauses() const { return numClauses; }

  /// Frees the solver on a thread of its own, leaving this one unusable: a
  /// formula of millions of clauses takes a good part of a second to free,
  /// which a run at its deadline cannot wait for.
  void releaseInBackground();

private:
  struct Impl;
  std::unique_ptr<Impl> impl;
  int numVariables = 0;
  uint64_t numClauses = 0;
  Literal trueLiteral = 0;
};

} // namespace orvane::ssp::sched::solver

#endif // SSP_SCHEDULING_SOLVERADAPTERS_H
