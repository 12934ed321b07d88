//===- Passes.td - Scheduling passes -----------------------*- tablegen -*-===//

#ifndef SSP_SCHEDULING_PASSES_TD
#define SSP_SCHEDULING_PASSES_TD

include "mlir/Pass/PassBase.td"

def SSPVerifySchedule : Pass<"ssp-verify-schedule", "::orvane::ssp::InstanceOp"> {
  let summary = "Check an instance against its model and verify its solution";
  let description = [{
    Reads the instance's model from its `problemName`, checks that the
    instance has every property the model needs, and verifies that the
    solution (`t`, `z`, `II`) meets every constraint. The first problem found
    is reported as an error at the op it concerns, naming both ends of a
    broken dependence and the numbers involved. The IR is never changed.
  }];
  let options = [
    Option<"cycleTime", "cycle-time", "double", "0.0",
           "Cycle time of the chaining models (required for them)">,
  ];
}

def SSPPrintBounds : Pass<"ssp-print-bounds"> {
  let summary = "Print each instance's kind, size, lower bounds and solution";
  let description = [{
    For every `ssp.instance` under the op it runs on, in order: the model,
    the number of operations and dependences, the critical-path length
    (acyclic models) or ResMII, RecMII and MII (cyclic models), and, when the
    instance holds a solution, its latency and II next to the bounds. Writes
    text or JSON to a file or to stdout, never into the IR.
  }];
  let options = [
    Option<"format", "format", "std::string", "\"text\"",
           "Output format: text or json">,
    Option<"output", "output", "std::string", "\"-\"",
           "File to write to ('-' for stdout)">,
  ];
}

def SSPSchedule : Pass<"ssp-schedule", "::orvane::ssp::InstanceOp"> {
  let summary = "Schedule each instance and write the solution into it";
  let description = [{
    Checks the instance against its model, runs the chosen scheduler and
    writes the solution back: `t` (and `z` for the chaining models) on the
    operations, `II` on cyclic instances, replacing an earlier solution and
    keeping every other property in place. An instance that cannot be
    scheduled gets one error and is left unchanged; the other instances are
    still scheduled. Instances are scheduled in parallel.
  }];
  let options = [
    Option<"scheduler", "scheduler", "std::string", "\"\"",
           "asap, list, ims, sdc or ilp (default: the model's own)">,
    Option<"cycleTime", "cycle-time", "double", "0.0",
           "Cycle time of the chaining models">,
    Option<"budget", "budget", "unsigned", "6",
           "Iterative modulo scheduling: steps per operation and II">,
    Option<"maxII", "max-ii", "unsigned", "0",
           "Largest II to try (0: no limit beyond the trivial one)">,
    Option<"objective", "objective", "std::string", "\"latency\"",
           "SDC objective: latency, sum or asap">,
    Option<"solver", "solver", "std::string", "\"\"",
           "SDC solver: clp or lemon (default: the faster)">,
    Option<"timeLimit", "time-limit", "double", "10.0",
           "Exact schedulers: seconds per solve (0: no limit)">,
    Option<"threads", "threads", "unsigned", "1",
           "Exact schedulers: solver threads">,
  ];
}

#endif // SSP_SCHEDULING_PASSES_TD
