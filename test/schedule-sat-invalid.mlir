// Instances the SAT scheduler cannot schedule: one error at the instance
// each, the instance left as it was.
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule=scheduler=sat %s

// One use of the port already needs more units than it has.
// expected-error @+1 {{cannot schedule: operation @a uses resource @port 2 times, more than its limit 1}}
ssp.instance @twice of "ModuloProblem" {
  library {
    operator_type @ld [latency<2>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    // expected-note @+1 {{see ssp.operation}}
    operation<@ld> @a() uses[@port, @port]
  }
}

// -----

// expected-error @+1 {{cannot schedule: scheduler 'sat' does not apply to ChainingProblem}}
ssp.instance @chain of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<2.0 : f32>, outDelay<2.0 : f32>]
  }
  graph {
    operation<@and> @a()
  }
}
