// Instances the exact scheduler cannot schedule: one error at the instance
// each, with the solver's status where the solver decided.
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule="scheduler=ilp max-ii=4" %s

// At II 4, @u and @v would share the one slot that @x, @y and @z leave free
// on @A and @B, and collide on @C; the solver proves it.
// expected-error-re @+1 {{cannot schedule: no modulo schedule exists with II from 4 to 4: CBC: proven infeasible ({{.*}})}}
ssp.instance @pairs of "ModuloProblem" {
  library {
    operator_type @op [latency<1>]
  }
  resource {
    resource_type @A [limit<1>]
    resource_type @B [limit<1>]
    resource_type @C [limit<1>]
  }
  graph {
    operation<@op> @x() uses[@A, @B]
    operation<@op> @y() uses[@A, @B]
    operation<@op> @z() uses[@A, @B]
    operation<@op> @u() uses[@A, @C]
    operation<@op> @v() uses[@B, @C]
  }
}

// -----

// Five multiplications on one multiplier need II >= 5.
// expected-error @+1 {{cannot schedule: the largest II allowed, 4, is below the lower bound MII = 5}}
ssp.instance @res_mii of "ModuloProblem" {
  library {
    operator_type @mul [latency<3>, limit<1>]
  }
  graph {
    operation<@mul> @m0()
    operation<@mul> @m1()
    operation<@mul> @m2()
    operation<@mul> @m3()
    operation<@mul> @m4()
  }
}

// -----

// expected-error @+1 {{cannot schedule: scheduler 'ilp' does not apply to ChainingProblem}}
ssp.instance @chain of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<2.0 : f32>, outDelay<2.0 : f32>]
  }
  graph {
    operation<@and> @a()
  }
}

// -----

// Latencies near 2^32 would need start times beyond 32 bits and a time
// index of billions of steps: refused up front instead of running out of
// memory or writing wrapped start times.
// expected-error @+1 {{cannot schedule: the latencies sum to a horizon of 12884901888 steps, more than the exact scheduler indexes (4194304)}}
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
