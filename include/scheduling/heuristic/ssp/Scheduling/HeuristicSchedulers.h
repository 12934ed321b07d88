//===- HeuristicSchedulers.h - The heuristic schedulers ---------*- C++ -*-===//
//
// Every scheduler takes a view that passed the input check for its model and
// either writes a solution into it (start times, in-cycle starts, II) or
// fails with a reason, leaving the view's solution unspecified. None of them
// touches MLIR.
//
// The heuristics run on the view alone.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_HEURISTICSCHEDULERS_H
#define SSP_SCHEDULING_HEURISTICSCHEDULERS_H

#include "ssp/Scheduling/InstanceAnalysis.h"
#include "ssp/Scheduling/Outcome.h"
#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/SchedulerOptions.h"

#include "llvm/Support/Error.h"

namespace orvane::ssp::sched {

/// ASAP for Problem and CyclicProblem (at the instance's II, else RecMII).
llvm::Expected<ScheduleOutcome> scheduleASAP(Problem &problem,
                                             const SchedulerOptions &options);

/// ASAP that chains combinational operators within a cycle of
/// `options.cycleTime`, for ChainingProblem and ChainingCyclicProblem.
llvm::Expected<ScheduleOutcome>
scheduleChainingASAP(Problem &problem, const SchedulerOptions &options);

/// Resource-constrained list scheduling for SharedOperatorsProblem.
llvm::Expected<ScheduleOutcome> scheduleList(Problem &problem,
                                             const SchedulerOptions &options);

/// Iterative modulo scheduling for ModuloProblem (and CyclicProblem).
llvm::Expected<ScheduleOutcome>
scheduleIterativeModulo(Problem &problem, const SchedulerOptions &options);
/// The same reading RecMII from `analysis`, the instance's bundle (an exact
/// scheduler that seeds with it has one already).
llvm::Expected<ScheduleOutcome>
scheduleIterativeModulo(Problem &problem, const SchedulerOptions &options,
                        const InstanceAnalysis &analysis);

/// Moves operations of the view's modulo schedule (cyclic models; it must
/// verify) to shorten it and then the lifetimes of its values, at the same
/// II and within every dependence and limit: the result is never longer,
/// at the same length its lifetime sum is never larger, and its earliest
/// start is 0. Iterative modulo scheduling ends with it.
void compactModuloSchedule(Problem &problem);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_HEURISTICSCHEDULERS_H
