// Chaining needs a cycle time that every operator fits into, and an II
// that holds once chained operations move to later cycles.
// RUN: ssp-opt %s -split-input-file --ssp-schedule=cycle-time=5 -verify-diagnostics
// RUN: not ssp-opt %s -split-input-file --ssp-schedule --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=NONE

// NONE: error: cannot schedule: chaining needs a cycle time (option cycle-time)

// expected-error @below {{exceeds the cycle time 5}}
ssp.instance @slow_operator of "ChainingProblem" {
  library {
    // expected-note @below {{see ssp.operator_type}}
    operator_type @mul [latency<1>, incDelay<7.5 : f32>, outDelay<1.0 : f32>]
  }
  graph {
    operation<@mul> @m()
  }
}

// -----

// The latencies allow II 1, but @x -> @y -> @z take a step each (3 + 3 > 5).
// expected-error @below {{cannot schedule: II 1 is too small for chaining at cycle time 5: operations moved to the next cycle lengthen a recurrence beyond it}}
ssp.instance @recurrence of "ChainingCyclicProblem" [II<1>] {
  library {
    operator_type @op [latency<0>, incDelay<3.0 : f32>, outDelay<3.0 : f32>]
  }
  graph {
    %x = operation<@op> @x(@z [dist<1>])
    %y = operation<@op> @y(%x)
    operation<@op> @z(%y)
  }
}
