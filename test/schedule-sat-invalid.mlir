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

// @x and @y take the ALU in different steps, so @z ends one step after the
// critical path at best, and @w may start anywhere in the ten million steps
// before: its window is too wide for the formula.
// expected-error-re @+1 {{cannot schedule: the start-time windows need about {{[0-9]+}} clauses and variables, more than the SAT scheduler's limit of 20000000}}
ssp.instance @wide of "SharedOperatorsProblem" {
  library {
    operator_type @long [latency<10000000>]
    operator_type @short [latency<1>]
  }
  resource {
    resource_type @alu [limit<1>]
  }
  graph {
    %x = operation<@long> @x() uses[@alu]
    %y = operation<@long> @y() uses[@alu]
    operation<@short> @z(%x, %y)
    operation<@short> @w() uses[@alu]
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
