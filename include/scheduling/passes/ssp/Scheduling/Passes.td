//===- Passes.td - Scheduling passes -----------------------*- tablegen -*-===//

#ifndef SSP_SCHEDULING_PASSES_TD
#define SSP_SCHEDULING_PASSES_TD

include "mlir/Pass/PassBase.td"

def SSPVerifySchedule : Pass<"ssp-verify-schedule"> {
  let summary = "Check an instance against its model and verify its solution";
  let description = [{
    Reads the instance's model from its `problemName`, checks that the
    instance has every property the model needs, and verifies that the
    solution (`t`, `z`, `II`) meets every constraint. The first problem found
    is reported as an error at the op it concerns, naming both ends of a
    broken dependence and the numbers involved. The IR is never changed.
    Every `ssp.instance` under the op it runs on is verified, in parallel,
    and each gets its own first violation.

    Its option `cycle-time` (required for the chaining models) is declared
    from the scheduler registry's entry, as `--ssp-schedule`'s is.
  }];
}

def SSPPrintBounds : Pass<"ssp-print-bounds"> {
  let summary = "Print each instance's kind, size, lower bounds and solution";
  let description = [{
    For every `ssp.instance` under the op it runs on, in order: the model,
    the number of operations and dependences, the critical-path length
    (acyclic models) or ResMII, RecMII and MII (cyclic models), and, when the
    instance holds a solution, its latency and II next to the bounds, and
    for a complete solution of a cyclic model its stages, MaxLive and
    lifetime sum (the registers its values need). Writes
    text or JSON to a file or to stdout, never into the IR.
  }];
  let options = [
    Option<"format", "format", "std::string", "\"text\"",
           "Output format: text or json">,
    Option<"output", "output", "std::string", "\"-\"",
           "File to write to ('-' for stdout)">,
  ];
}

def SSPSchedule : Pass<"ssp-schedule"> {
  let summary = "Schedule each instance and write the solution into it";
  let description = [{
    Checks the instance against its model, runs the chosen scheduler and
    writes the solution back: `t` (and `z` for the chaining models) on the
    operations, `II` on cyclic instances, replacing an earlier solution and
    keeping every other property in place. An instance that cannot be
    scheduled gets one error and is left unchanged; the other instances are
    still scheduled. Instances are scheduled in parallel on the context's
    thread pool. The pass runs on the op that holds the instances (any op,
    usually the module), not on each instance: MLIR stops handing out
    instances once one of them fails, so an instance pass could not schedule
    the others.

    The options are declared from the scheduler registry, which also checks
    them: a value that does not parse, or an option the chosen scheduler
    does not read, is an error when the pipeline is built.
  }];
}

def SSPExtractLoops : Pass<"ssp-extract-loops", "::mlir::ModuleOp"> {
  let summary = "Turn each innermost affine.for and scf.for into a ModuloProblem";
  let description = [{
    For every innermost `affine.for` and `scf.for`, builds an `ssp.instance`
    of "ModuloProblem" named `@<function>_loop<k>` (the k-th innermost loop
    of the function, counted from 0 in program order). The
    importers' core builds it, as for LLVM IR: an operator and a resource
    library with copies of the types it uses, and one operation per op of
    the loop body:

    * the operator type comes from a table of op names (`arith`, `math`,
      `affine.apply`/`min`/`max`, `affine`/`memref` loads and stores);
      multipliers use `dsp` when the target defines it; constants are
      wires, not operations; the terminator and the loop's counter are not
      operations either;
    * each memref (through views and casts: the memref they view) is a
      memory of its own, `@mem_<name>`: a `memref.get_global`'s symbol,
      `arg<N>` for a function argument, else the op that makes it
      (`alloc`, ...); its ports are the target's `@mem_<name>` limit, else
      `@mem_port`'s, else 2. `memory-ports=NAME:N,...` overrides them,
      `memory=shared` puts every access on `@mem_port`;
    * SSA values of the same iteration are def-use dependences;
    * a value carried through `iter_args` is an auxiliary dependence from
      the op that yields it to each user, with distance 1;
    * memory: pairs of affine accesses to one memref get the dependences
      MLIR's affine analysis finds at the loop's depth, with the smallest
      distance it proves (in iterations), none where it proves
      independence, and where it fails distance 0 in program order and 1
      both ways across iterations. Distinct memrefs are independent for
      affine accesses, as for that analysis; `memref.load`/`store` and
      accesses in `scf.for` pair up with every access the local alias
      analysis cannot separate, conservatively. A dependence the analysis
      does not prove is recorded as assumed, with the reason, in
      `ssp.assumed` on the operation it leads to;
    * an `affine.if` is if-converted: its condition is a `cmp` operation on
      which the loads, stores and nested conditions inside it depend, each
      of its results a `select` (named `merge_<i>`); other ops of its
      branches run speculatively.

    A loop whose body holds a call, another op with regions or an op the
    target has no operator type for is skipped with a remark naming the op,
    and so is one whose body has no op to schedule.
    With `into=module` (the default) the module's contents are replaced by
    the instances; with `into=beside` each instance is inserted after the
    function (or other top-level op) that holds its loop, and the program
    stays as it was.
  }];
  let options = [
    Option<"target", "target", "std::string", "\"\"",
           "Target library file (default: the shipped target)">,
    Option<"memory", "memory", "std::string", "\"array\"",
           "array: a memory per memref; shared: one pool, @mem_port">,
    Option<"memoryPorts", "memory-ports", "std::string", "\"\"",
           "Ports of the named memrefs' memories, NAME:N,...">,
    Option<"into", "into", "std::string", "\"module\"",
           "module: replace the module's contents by the instances; "
           "beside: insert each instance after the op holding its loop">,
  ];
  let dependentDialects = ["::orvane::ssp::SSPDialect"];
}

def SSPAnnotateLoops : Pass<"ssp-annotate-loops"> {
  let summary = "Modulo-schedule each innermost loop and annotate it";
  let description = [{
    Builds the problem of every innermost `affine.for` and `scf.for` as
    `--ssp-extract-loops` does, schedules it, verifies the schedule and
    writes it onto the loop as discardable attributes:

    * on the loop: `ssp.II` (i64), `ssp.latency` (i64, the steps from the
      start of an iteration to the end of its last operation) and
      `ssp.optimal` (bool: the II is proven smallest, by the exact
      scheduler or because it equals the lower bound max(ResMII, RecMII));
    * on each body op that is an operation of the problem: `ssp.t` (i64),
      its start step within the iteration; on an if-converted `affine.if`,
      `ssp.t` is the step of its condition and `ssp.merge_t` (array of i64)
      the steps of the selects that merge its results.

    Earlier `ssp.*` attributes of these names are replaced, so running the
    pass twice gives the same IR. A loop that cannot be modelled is left
    unchanged with a remark; one that cannot be scheduled gets a warning.
    Loops are scheduled in parallel. Besides `target=`, `memory=` and
    `memory-ports=` (as for `--ssp-extract-loops`), the options are
    `--ssp-schedule`'s, for the schedulers of ModuloProblem.
  }];
  let options = [
    Option<"target", "target", "std::string", "\"\"",
           "Target library file (default: the shipped target)">,
    Option<"memory", "memory", "std::string", "\"array\"",
           "array: a memory per memref; shared: one pool, @mem_port">,
    Option<"memoryPorts", "memory-ports", "std::string", "\"\"",
           "Ports of the named memrefs' memories, NAME:N,...">,
  ];
  let dependentDialects = ["::orvane::ssp::SSPDialect"];
}

#endif // SSP_SCHEDULING_PASSES_TD
