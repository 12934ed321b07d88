//===- CbcIntegerProgram.cpp - Mixed-integer programs on CBC --------------===//
//
// The program goes to CBC's standalone driver (presolve, cuts, heuristics,
// branch and bound) with its log switched off, a fixed seed and the thread
// count asked for, in CBC's repeatable mode. The driver keeps some state
// outside the model, so solves are serialised. Each solve runs in a child
// process (IsolatedRun.h): a failed assertion in CBC or CLP fails that solve
// only, and a step that does not watch the time is stopped at the deadline.
//
//===----------------------------------------------------------------------===//

#include "IsolatedRun.h"
#include "ssp/Scheduling/SolverAdapters.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CbcSolver.hpp>
#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

using namespace orvane::ssp::sched::solver;

static int noCallback(CbcModel *, int) { return 0; }

namespace {
/// Stops the branch and cut at the deadline, at the next event: a node, a
/// solution, a heuristic or cut pass.
class CbcDeadline : public CbcEventHandler {
public:
  explicit CbcDeadline(Deadline deadline) : deadline(deadline) {}
  CbcAction event(CbcEvent) override {
    return std::chrono::steady_clock::now() >= deadline ? stop : noAction;
  }
  CbcEventHandler *clone() const override { return new CbcDeadline(*this); }

private:
  Deadline deadline;
};

/// Stops a simplex run (the root LP and every re-solve) at the deadline,
/// checked after each iteration; CBC's own seconds are only looked at
/// between nodes. CBC takes a simplex run cut short for an infeasible node and
/// prunes it, so once this has fired, the search proves neither optimality nor
/// infeasibility, and its bound is void; `fired` records that (shared by the
/// clones CBC makes).
class ClpDeadline : public ClpEventHandler {
public:
  ClpDeadline(Deadline deadline, std::shared_ptr<std::atomic<bool>> fired)
      : deadline(deadline), fired(std::move(fired)) {}
  int event(Event which) override {
    if (which != endOfIteration && which != endOfFactorization)
      return -1;
    if (std::chrono::steady_clock::now() < deadline)
      return -1;
    // A non-negative answer ends the run as stopped on a limit.
    *fired = true;
    return 3;
  }
  ClpEventHandler *clone() const override { return new ClpDeadline(*this); }

private:
  Deadline deadline;
  std::shared_ptr<std::atomic<bool>> fired;
};
} // namespace

static std::mutex cbcMutex;

/// The solve itself, in the child; `seconds` is CBC's own limit.
/// Loads `program` into `solver`, infinite bounds as CLP's.
static void loadProgram(const LinearProgram &program,
                        OsiClpSolverInterface &solver) {
  int numColumns = static_cast<int>(program.numColumns());
  int numRows = static_cast<int>(program.numRows());
  std::vector<CoinBigIndex> starts(program.rowStart.begin(),
                                   program.rowStart.end());
  std::vector<int> lengths(numRows);
  for (int r = 0; r < numRows; ++r)
    lengths[r] = static_cast<int>(starts[r + 1] - starts[r]);
  CoinPackedMatrix matrix(/*colordered=*/false, numColumns, numRows,
                          static_cast<CoinBigIndex>(program.numEntries()),
                          program.value.data(), program.index.data(),
                          starts.data(), lengths.data());
  auto finite = [](std::vector<double> bounds) {
    for (double &bound : bounds)
      if (std::isinf(bound))
        bound = bound > 0 ? COIN_DBL_MAX : -COIN_DBL_MAX;
    return bounds;
  };
  std::vector<double> colLower = finite(program.colLower),
                      colUpper = finite(program.colUpper),
                      rowLower = finite(program.rowLower),
                      rowUpper = finite(program.rowUpper);

  solver.messageHandler()->setLogLevel(0);
  solver.getModelPtr()->setLogLevel(0);
  solver.loadProblem(matrix, colLower.data(), colUpper.data(),
                     program.objective.data(), rowLower.data(),
                     rowUpper.data());
  for (int c = 0; c < numColumns; ++c)
    if (program.isInteger[c])
      solver.setInteger(c);
}

/// The search through CBC's driver (presolve, preprocessing, cuts, the
/// same search on every run).
static void runDriver(CbcModel &model, CbcSolverUsefulData &data,
                      const MipOptions &options, double seconds) {
  CbcMain0(model, data);
  model.setLogLevel(0);

  std::string secondsText = std::to_string(seconds);
  // 100 + n: n threads in CBC's repeatable mode, the same search on
  // every run.
  std::string threads = std::to_string(
      options.threads > 1 ? 100 + options.threads : options.threads);
  std::vector<const char *> args = {"ssp",
                                    "-log",
                                    "0",
                                    "-slog",
                                    "0",
                                    "-seconds",
                                    secondsText.c_str(),
                                    "-threads",
                                    threads.c_str(),
                                    "-randomSeed",
                                    "1",
                                    "-randomCbcSeed",
                                    "1"};
  if (options.firstSolution) {
    args.push_back("-maxSolutions");
    args.push_back("1");
  }
  args.push_back("-solve");
  args.push_back("-quit");
  CbcMain1(static_cast<int>(args.size()), args.data(), model, noCallback, data);
}

static MipSolution solveHere(const LinearProgram &program,
                             const MipOptions &options, double seconds) {
  int numColumns = static_cast<int>(program.numColumns());
  OsiClpSolverInterface solver;
  loadProgram(program, solver);

  auto lpCutShort = std::make_shared<std::atomic<bool>>(false);
  std::optional<ClpDeadline> lpDeadline;
  if (options.deadline) {
    lpDeadline.emplace(*options.deadline, lpCutShort);
    solver.getModelPtr()->passInEventHandler(&*lpDeadline);
  }

  // A large program skips the driver: its presolve, preprocessing and the
  // crash of its first LP run to their end whatever the time. The root LP
  // is solved here by the dual simplex, which watches the deadline, and
  // the search starts from its basis.
  if (options.light) {
    ClpSimplex *lp = solver.getModelPtr();
    lp->setMaximumSeconds(seconds);
    lp->dual();
    bool stopped = options.deadline &&
                   std::chrono::steady_clock::now() >= *options.deadline;
    if (stopped || lp->status() != 0) {
      MipSolution result;
      result.timeLimitReached = stopped;
      bool infeasible = !stopped && lp->status() == 1;
      result.status = infeasible ? MipSolution::Status::Infeasible
                                 : MipSolution::Status::NoSolution;
      result.solverStatus =
          infeasible ? "CBC: the LP relaxation is infeasible"
                     : "CBC: no solution, " +
                           std::string(stopped ? "time limit reached"
                                               : "the root LP stopped") +
                           " (CLP status " + std::to_string(lp->status()) + ")";
      return result;
    }
  }

  CbcModel model(solver);
  if (options.deadline) {
    CbcDeadline deadline(*options.deadline);
    model.passInEventHandler(&deadline);
  }
  model.setLogLevel(0);
  model.messageHandler()->setLogLevel(0);
  CbcSolverUsefulData data;
  data.noPrinting_ = true;
  data.useSignalHandler_ = false;
  if (options.light) {
    model.setMaximumSeconds(seconds);
    model.setNumberThreads(static_cast<int>(options.threads));
    if (options.threads > 1)
      model.setThreadMode(1);
    model.setRandomSeed(1);
    if (options.firstSolution)
      model.setMaximumSolutions(1);
    model.branchAndBound();
  } else {
    runDriver(model, data, options, seconds);
  }

  MipSolution result;
  result.timeLimitReached =
      model.isSecondsLimitReached() ||
      (options.deadline &&
       std::chrono::steady_clock::now() >= *options.deadline);
  const double *best = model.bestSolution();
  // The driver solves a preprocessed copy and puts the solution back without
  // counting it, so the objective tells whether there is one.
  bool haveSolution = best && model.getMinimizationObjValue() < 1e50;
  if (haveSolution) {
    result.values.assign(best, best + numColumns);
    result.objective = model.getObjValue();
  }
  bool proofsHold = !*lpCutShort;
  result.bound = proofsHold ? model.getBestPossibleObjValue()
                            : -std::numeric_limits<double>::infinity();
  std::string detail = "CBC status " + std::to_string(model.status()) +
                       ", secondary " + std::to_string(model.secondaryStatus());
  // A search stopped at the deadline proves nothing, whatever status CBC
  // leaves.
  if (model.isProvenInfeasible() && !haveSolution && !result.timeLimitReached) {
    result.status = MipSolution::Status::Infeasible;
    result.solverStatus = "CBC: proven infeasible (" + detail + ")";
  } else if (proofsHold && haveSolution && model.isProvenOptimal()) {
    result.status = MipSolution::Status::Optimal;
    result.bound = result.objective;
    result.solverStatus = "CBC: optimal (" + detail + ")";
  } else if (haveSolution) {
    result.status = MipSolution::Status::Feasible;
    result.solverStatus =
        std::string("CBC: feasible, ") +
        (result.timeLimitReached ? "time limit reached" : "stopped") + " (" +
        detail + ")";
  } else if (model.status() == 1 || result.timeLimitReached) {
    result.status = MipSolution::Status::NoSolution;
    result.solverStatus =
        std::string("CBC: no solution, ") +
        (result.timeLimitReached ? "time limit reached" : "stopped") + " (" +
        detail + ")";
  } else if (model.status() == 0) {
    // Finished without a solution: the search space is empty.
    result.status = MipSolution::Status::Infeasible;
    result.solverStatus = "CBC: infeasible (" + detail + ")";
  } else {
    result.status = MipSolution::Status::Error;
    result.solverStatus = "CBC: failed (" + detail + ")";
  }
  return result;
}

namespace {
/// What the child hands back, before the values of the columns.
struct SharedResult {
  MipSolution::Status status;
  bool timeLimitReached;
  bool haveValues;
  double objective;
  double bound;
  char solverStatus[512];
};
} // namespace

/// A child still running this long after the deadline is killed: CBC stops
/// at its next event once the deadline has passed, which is soon unless it
/// is in a step that does not look at the time.
constexpr std::chrono::milliseconds kKillGrace{40};

MipSolution
orvane::ssp::sched::solver::solveWithCbc(const LinearProgram &program,
                                         const MipOptions &options) {
  std::lock_guard<std::mutex> lock(cbcMutex);
  // CBC's own clock gets at most 10^12 s (as for no limit): a larger
  // one limits nothing more, and its text would run to hundreds of digits.
  double seconds =
      options.timeLimit > 0 ? std::min(options.timeLimit, 1e12) : 1e12;
  if (options.deadline) {
    std::chrono::duration<double> left =
        *options.deadline - std::chrono::steady_clock::now();
    if (left.count() <= 0) {
      MipSolution result;
      result.status = MipSolution::Status::NoSolution;
      result.timeLimitReached = true;
      result.solverStatus = "CBC: not started, time limit reached";
      return result;
    }
    seconds = std::min(seconds, left.count());
  }

  size_t numColumns = program.numColumns();
  SharedBuffer shared(sizeof(SharedResult) + numColumns * sizeof(double));
  MipSolution result;
  if (!shared.data()) {
    result.solverStatus = "CBC: not started, no memory to share with it";
    return result;
  }
  auto *header = static_cast<SharedResult *>(shared.data());
  auto *values = reinterpret_cast<double *>(header + 1);
  std::optional<Deadline> killAt;
  if (options.deadline)
    killAt = *options.deadline + kKillGrace;
  IsolatedRun run = runIsolated(
      [&] {
        MipSolution solution = solveHere(program, options, seconds);
        header->status = solution.status;
        header->timeLimitReached = solution.timeLimitReached;
        header->haveValues = solution.values.size() == numColumns;
        header->objective = solution.objective;
        header->bound = solution.bound;
        size_t length = std::min(solution.solverStatus.size(),
                                 sizeof(header->solverStatus) - 1);
        std::memcpy(header->solverStatus, solution.solverStatus.data(), length);
        header->solverStatus[length] = 0;
        if (header->haveValues)
          std::copy(solution.values.begin(), solution.values.end(), values);
      },
      killAt);

  switch (run.end) {
  case IsolatedRun::End::Finished:
    result.status = header->status;
    result.timeLimitReached = header->timeLimitReached;
    result.objective = header->objective;
    result.bound = header->bound;
    result.solverStatus = header->solverStatus;
    if (header->haveValues)
      result.values.assign(values, values + numColumns);
    return result;
  case IsolatedRun::End::Killed:
    result.status = MipSolution::Status::NoSolution;
    result.timeLimitReached = true;
    result.solverStatus = "CBC: stopped at the time limit";
    return result;
  case IsolatedRun::End::Crashed:
    result.solverStatus = "CBC failed (" + run.detail + ")";
    return result;
  case IsolatedRun::End::NotStarted:
    result.solverStatus = "CBC: not started, " + run.detail;
    return result;
  }
  return result;
}
