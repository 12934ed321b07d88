// What the pass reports when it cannot schedule: one error at the instance,
// and a note at the op the reason is about.
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule %s
// RUN: not ssp-opt -split-input-file --ssp-schedule=scheduler=list --mlir-print-op-on-diagnostic=false %s 2>&1 | FileCheck %s --check-prefix=LIST

// LIST: error: cannot schedule: scheduler 'list' does not apply to ModuloProblem; it schedules SharedOperatorsProblem, Problem

// Option values are checked when the pipeline is built, for both passes that
// schedule: one error naming the option, the value and what is accepted.
// One case per RUN line.
// RUN: not ssp-opt --ssp-schedule=scheduler=fast %s 2>&1 | FileCheck %s --check-prefix=UNKNOWN
// RUN: not ssp-opt --ssp-schedule=budget=abc %s 2>&1 | FileCheck %s --check-prefix=BUDGET
// RUN: not ssp-opt --ssp-schedule=time-limit=-1 %s 2>&1 | FileCheck %s --check-prefix=NEGATIVE
// RUN: not ssp-opt --ssp-schedule=time-limit=nan %s 2>&1 | FileCheck %s --check-prefix=NAN
// RUN: not ssp-opt --ssp-schedule=cycle-time=0 %s 2>&1 | FileCheck %s --check-prefix=ZERO
// RUN: not ssp-opt --ssp-schedule="scheduler=sdc objective=fast" %s 2>&1 | FileCheck %s --check-prefix=OBJECTIVE
// RUN: not ssp-opt --ssp-schedule="scheduler=sdc solver=simplex" %s 2>&1 | FileCheck %s --check-prefix=SOLVER
// RUN: not ssp-opt --ssp-schedule="scheduler=sdc solver=cbc" %s 2>&1 | FileCheck %s --check-prefix=SDC-CBC
// RUN: not ssp-opt --ssp-schedule="scheduler=ims objective=sum" %s 2>&1 | FileCheck %s --check-prefix=UNREAD
// RUN: not ssp-opt --ssp-schedule=time-limit=5 %s 2>&1 | FileCheck %s --check-prefix=NO-DEFAULT
// RUN: not ssp-opt --ssp-annotate-loops=scheduler=asap %s 2>&1 | FileCheck %s --check-prefix=ANNOTATE
// RUN: not ssp-opt --ssp-annotate-loops=cycle-time=2 %s 2>&1 | FileCheck %s --check-prefix=ANNOTATE-UNREAD
// RUN: not ssp-opt --pass-pipeline="builtin.module(ssp-schedule{threads=0})" %s 2>&1 | FileCheck %s --check-prefix=PIPELINE
// An empty value is an error, not "not given"; so are an entry without a
// name and a name given twice (MLIR skips the one and lets the last win).
// RUN: not ssp-opt --ssp-schedule=time-limit= %s 2>&1 | FileCheck %s --check-prefix=EMPTY-TIME
// RUN: not ssp-opt --ssp-schedule=scheduler= %s 2>&1 | FileCheck %s --check-prefix=EMPTY-SCHEDULER
// RUN: not ssp-opt --ssp-schedule="scheduler=sdc objective=" %s 2>&1 | FileCheck %s --check-prefix=EMPTY-OBJECTIVE
// RUN: not ssp-opt --ssp-schedule=max-registers= %s 2>&1 | FileCheck %s --check-prefix=EMPTY-REGISTERS
// RUN: not ssp-opt --ssp-schedule=budget={} %s 2>&1 | FileCheck %s --check-prefix=EMPTY-BUDGET
// RUN: not ssp-opt --ssp-annotate-loops=budget= %s 2>&1 | FileCheck %s --check-prefix=EMPTY-BUDGET
// RUN: not ssp-opt --ssp-schedule== %s 2>&1 | FileCheck %s --check-prefix=NAMELESS -DENTRY==
// RUN: not ssp-opt --ssp-schedule=== %s 2>&1 | FileCheck %s --check-prefix=NAMELESS -DENTRY===
// RUN: not ssp-opt --ssp-schedule="budget=3 =1" %s 2>&1 | FileCheck %s --check-prefix=NAMELESS -DENTRY==1
// RUN: not ssp-opt --ssp-schedule="scheduler=ilp scheduler=sat" %s 2>&1 | FileCheck %s --check-prefix=TWICE
// RUN: not ssp-opt --pass-pipeline="builtin.module(ssp-schedule{scheduler=ims budget={1 2} budget=3})" %s 2>&1 | FileCheck %s --check-prefix=TWICE-BRACES

// UNKNOWN: error: option 'scheduler=fast': unknown scheduler; known schedulers: asap, list, ims, sdc, ilp, sat, exact
// BUDGET-NOT: value invalid
// BUDGET: error: option 'budget=abc': expected a non-negative integer
// NEGATIVE: error: option 'time-limit=-1': expected seconds, a number >= 0 (0 for no limit)
// NAN: error: option 'time-limit=nan': expected seconds, a number >= 0 (0 for no limit)
// ZERO: error: option 'cycle-time=0': the cycle time must be a positive number
// OBJECTIVE: error: option 'objective=fast': unknown objective; known objectives: latency, sum, asap
// SOLVER: error: option 'solver=simplex': unknown solver; known solvers: clp, lemon, cbc, cadical
// SDC-CBC: error: option 'solver=cbc': scheduler 'sdc' runs on clp, lemon
// UNREAD: error: option 'objective=sum': scheduler 'ims' does not read it; it is read by sdc
// NO-DEFAULT: error: option 'time-limit=5': no default scheduler (asap, list, ims) reads it; it is read by ilp, sat, exact, chosen with scheduler=
// ANNOTATE: error: option 'scheduler=asap': scheduler 'asap' does not apply to ModuloProblem; the schedulers of ModuloProblem: ims, ilp, sat, exact
// ANNOTATE-UNREAD: error: option 'cycle-time=2': 'ims', the default scheduler of ModuloProblem, does not read it; it is read by asap, sdc
// PIPELINE: error: option 'threads=0': expected a positive integer
// PIPELINE-NEXT: failed to add `ssp-schedule` with options `threads=0`
// EMPTY-TIME: error: option 'time-limit=': expected seconds, a number >= 0 (0 for no limit)
// EMPTY-SCHEDULER: error: option 'scheduler=': unknown scheduler; known schedulers: asap, list, ims, sdc, ilp, sat, exact
// EMPTY-OBJECTIVE: error: option 'objective=': unknown objective; known objectives: latency, sum, asap, registers
// EMPTY-REGISTERS: error: option 'max-registers=': expected a non-negative integer
// EMPTY-BUDGET: error: option 'budget=': expected a non-negative integer
// NAMELESS: error: option '[[ENTRY]]': expected name=value, the name is missing
// TWICE: error: option 'scheduler=sat': 'scheduler' is given twice (first 'scheduler=ilp'); give each option once
// TWICE-BRACES: error: option 'budget=3': 'budget' is given twice (first 'budget={1 2}'); give each option once

// The input check's finding, at the instance, with a note at the resource.
// expected-error @+1 {{cannot schedule: resource @r has limit 0 but is used by @a}}
ssp.instance @zero_limit of "ModuloProblem" {
  library {
    operator_type @op [latency<1>]
  }
  resource {
    // expected-note @+1 {{see ssp.resource_type}}
    resource_type @r [limit<0>]
  }
  graph {
    operation<@op> @a() uses[@r]
  }
}

// -----

// expected-error @+1 {{cannot schedule: resource @r has limit 0 but is used by @a}}
ssp.instance @zero_limit_list of "SharedOperatorsProblem" {
  library {
    operator_type @op [latency<1>]
  }
  resource {
    // expected-note @+1 {{see ssp.resource_type}}
    resource_type @r [limit<0>]
  }
  graph {
    operation<@op> @a() uses[@r]
  }
}

// -----

// expected-error @+1 {{cannot schedule: dependences form a cycle of total distance 0: @a -> @b -> @a}}
ssp.instance @zero_distance of "ModuloProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    // expected-note @+1 {{see ssp.operation}}
    %a = operation<@op> @a(@b)
    operation<@op> @b(%a)
  }
}

// -----

// The name of the problem is not a model.
// expected-error @+1 {{cannot schedule: unknown problem name 'FancyProblem'}}
ssp.instance @unknown of "FancyProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    operation<@op> @a()
  }
}

// -----

// A valid loop, for the scheduler names above.
ssp.instance @valid of "ModuloProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    operation<@op> @a()
  }
}
