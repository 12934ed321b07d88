//===- ExactSchedulers.h - The schedulers on a solver -----------*- C++ -*-===//
//
// Every scheduler takes a view that passed the input check for its model and
// either writes a solution into it (start times, in-cycle starts, II) or
// fails with a reason, leaving the view's solution unspecified. None of them
// touches MLIR.
//
// These build a model for a solver (SolverAdapters.h) and start from the
// schedule of the heuristic they are handed, where it verifies.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_EXACTSCHEDULERS_H
#define SSP_SCHEDULING_EXACTSCHEDULERS_H

#include "ssp/Scheduling/InstanceAnalysis.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/SchedulerOptions.h"

#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/Support/Error.h"

namespace orvane::ssp::sched {

/// The heuristic an exact scheduler starts from, as the registry hands it
/// over (the seed its entry names for the model; null for none): it
/// schedules the view with the run's options, its deadline set, and reads
/// what it needs of the instance from `analysis`, the exact scheduler's
/// bundle.
using SeedScheduler = llvm::function_ref<llvm::Expected<ScheduleOutcome>(
    Problem &problem, const SchedulerOptions &options,
    const InstanceAnalysis &analysis)>;

/// SDC scheduling on an LP or min-cost-flow solver.
llvm::Expected<ScheduleOutcome> scheduleSDC(Problem &problem,
                                            const SchedulerOptions &options);

/// Exact resource-constrained and modulo scheduling on a MILP solver. The
/// model, solver and objective are the registry's to check (`schedule`).
llvm::Expected<ScheduleOutcome> scheduleILP(Problem &problem,
                                            const SchedulerOptions &options,
                                            SeedScheduler seed);

/// Exact modulo scheduling (ModuloProblem, CyclicProblem) and
/// resource-constrained scheduling (SharedOperatorsProblem, Problem) on a SAT
/// solver: the optimal II, then the shortest schedule at it. The acyclic
/// models need a seed.
llvm::Expected<ScheduleOutcome> scheduleSAT(Problem &problem,
                                            const SchedulerOptions &options,
                                            SeedScheduler seed);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_EXACTSCHEDULERS_H
