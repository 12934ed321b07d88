// Instances that list scheduling cannot schedule; each one error at the
// instance, which is left as it was.
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule %s

// Start times are 32-bit: with a limit of 1, the third operation would
// start in step 2 * (2^32 - 1).
// expected-error @+1 {{cannot schedule: the schedule would start @c at 8589934590, beyond 2^32-1}}
ssp.instance @too_late of "SharedOperatorsProblem" {
  library {
    operator_type @slow [latency<4294967295>]
  }
  graph {
    %a = operation<@slow> @a()
    %b = operation<@slow> @b(%a)
    operation<@slow> @c(%b)
  }
}

// -----

// The same limit on a resource used by many: the last one is too late only
// because of the resource.
// expected-error @+1 {{cannot schedule: the schedule would start @z at 4294967296}}
ssp.instance @too_late_resource of "SharedOperatorsProblem" {
  library {
    operator_type @slow [latency<4294967295>]
    operator_type @quick [latency<1>]
  }
  resource {
    resource_type @r [limit<1>]
  }
  graph {
    %a = operation<@slow> @a() uses[@r]
    %b = operation<@quick> @b(%a) uses[@r]
    operation<@quick> @z(%a) uses[@r]
  }
}
