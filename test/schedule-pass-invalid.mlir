// What the pass reports when it cannot schedule: one error at the instance,
// and a note at the op the reason is about.
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule %s
// RUN: not ssp-opt -split-input-file --ssp-schedule=scheduler=fast %s 2>&1 | FileCheck %s --check-prefix=UNKNOWN
// RUN: not ssp-opt -split-input-file --ssp-schedule=scheduler=list --mlir-print-op-on-diagnostic=false %s 2>&1 | FileCheck %s --check-prefix=LIST

// UNKNOWN: error: cannot schedule: unknown scheduler 'fast'; known schedulers: asap, list, ims, sdc, ilp, sat, exact
// LIST: error: cannot schedule: scheduler 'list' does not apply to ModuloProblem; it schedules SharedOperatorsProblem, Problem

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
