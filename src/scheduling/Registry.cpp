//===- Schedule.cpp - Choosing a scheduler by name and model --------------===//

#include "ssp/Scheduling/Schedulers.h"

#include "llvm/ADT/STLExtras.h"

using namespace orvane::ssp::sched;

namespace {
using SchedulerFn =
    llvm::Expected<ScheduleOutcome> (*)(Problem &, const SchedulerOptions &);

struct SchedulerEntry {
  llvm::StringLiteral name;
  ProblemKind kind;
  SchedulerFn run;
};
} // namespace

/// Which scheduler serves which model. The first entry of a model is its
/// default.
static const SchedulerEntry kSchedulers[] = {
    {"asap", ProblemKind::Problem, scheduleASAP},
    {"asap", ProblemKind::CyclicProblem, scheduleASAP},
    {"list", ProblemKind::SharedOperatorsProblem, scheduleList},
    {"ims", ProblemKind::ModuloProblem, scheduleIterativeModulo},
    {"asap", ProblemKind::ChainingProblem, scheduleChainingASAP},
    {"asap", ProblemKind::ChainingCyclicProblem, scheduleChainingASAP},
    {"list", ProblemKind::Problem, scheduleList},
    {"ims", ProblemKind::CyclicProblem, scheduleIterativeModulo},
    {"sdc", ProblemKind::Problem, scheduleSDC},
    {"sdc", ProblemKind::CyclicProblem, scheduleSDC},
    {"sdc", ProblemKind::ChainingProblem, scheduleSDC},
    {"sdc", ProblemKind::ChainingCyclicProblem, scheduleSDC},
    {"ilp", ProblemKind::SharedOperatorsProblem, scheduleILP},
    {"ilp", ProblemKind::ModuloProblem, scheduleILP},
    {"ilp", ProblemKind::Problem, scheduleILP},
    {"ilp", ProblemKind::CyclicProblem, scheduleILP},
};

llvm::StringRef orvane::ssp::sched::getDefaultScheduler(ProblemKind kind) {
  for (const SchedulerEntry &entry : kSchedulers)
    if (entry.kind == kind)
      return entry.name;
  llvm_unreachable("every model has a scheduler");
}

llvm::SmallVector<llvm::StringRef, 4>
orvane::ssp::sched::getApplicableSchedulers(ProblemKind kind) {
  llvm::SmallVector<llvm::StringRef, 4> names;
  for (const SchedulerEntry &entry : kSchedulers)
    if (entry.kind == kind)
      names.push_back(entry.name);
  return names;
}

llvm::Expected<ScheduleOutcome>
orvane::ssp::sched::schedule(Problem &problem,
                             const SchedulerOptions &options) {
  if (!problem.kind)
    return llvm::createStringError("unknown problem name '" +
                                   problem.problemName +
                                   "'; known names: " + getKnownProblemNames());
  ProblemKind kind = *problem.kind;
  llvm::StringRef name =
      options.scheduler.empty() ? getDefaultScheduler(kind) : options.scheduler;
  bool known = false;
  std::string models;
  for (const SchedulerEntry &entry : kSchedulers) {
    if (entry.name != name)
      continue;
    known = true;
    if (entry.kind == kind)
      return entry.run(problem, options);
    if (!models.empty())
      models += ", ";
    models += getProblemKindName(entry.kind).str();
  }
  if (!known)
    return llvm::createStringError(
        "unknown scheduler '" + name.str() +
        "'; known schedulers: asap, list, ims, sdc, ilp");
  return llvm::createStringError(
      "scheduler '" + name.str() + "' does not apply to " +
      getProblemKindName(kind).str() + "; it schedules " + models);
}
