// The chaining models are verified against a cycle time, which has to be
// given and positive; the other models do not need one.
// RUN: not ssp-opt %s --ssp-verify-schedule --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=NONE
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=-1 --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=NEGATIVE
// RUN: ssp-opt %s --ssp-verify-schedule=cycle-time=2.5 -o /dev/null
// A value that is not a number is named when the pipeline is built.
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=abc -o /dev/null 2>&1 | FileCheck %s --check-prefix=TEXT
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=2.5x -o /dev/null 2>&1 | FileCheck %s --check-prefix=SUFFIX

// NONE-NOT: error
// NONE: error: verifying a ChainingProblem needs a cycle time: give the option cycle-time=
// NONE-NOT: error
// NEGATIVE-NOT: error
// TEXT: error: option 'cycle-time=abc': expected a number
// SUFFIX: error: option 'cycle-time=2.5x': expected a number
// NEGATIVE: error: the cycle time must be positive, not -1
// NEGATIVE-NOT: error

ssp.instance @chained of "ChainingProblem" {
  library {
    operator_type @mul [latency<1>, incDelay<0.5 : f32>, outDelay<2.0 : f32>]
  }
  graph {
    operation<@mul> @a() [t<0>, z<1.5 : f32>]
  }
}

ssp.instance @plain of "Problem" {
  library {
    operator_type @mul [latency<1>]
  }
  graph {
    operation<@mul> @a() [t<0>]
  }
}
