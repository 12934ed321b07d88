// Register limits that no schedule meets, or that do not apply: one error at
// each instance, which is left as it was.
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule="max-registers=1 max-ii=2" %s
// RUN: not ssp-opt -split-input-file --ssp-schedule="max-registers=0" --mlir-print-op-on-diagnostic=false %s 2>&1 | FileCheck %s --check-prefix=ZERO
// ZERO-COUNT-2: error: cannot schedule: option 'max-registers=0': the limit must be at least 1 register
// ZERO: error: cannot schedule: option 'max-registers=0': register limits apply to the cyclic models

// @wait's value lives 3 steps: II 3 at least for one register.
// expected-error @+1 {{cannot schedule: no modulo schedule found within max-registers=1 with II from 1 to 2; the fewest registers found: 2 at II 2 (raise max-registers or max-ii)}}
ssp.instance @chain of "ModuloProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %wait = operation<@op> @wait()
    %c0 = operation<@op> @c0(%wait)
    %c1 = operation<@op> @c1(%c0)
    %c2 = operation<@op> @c2(%c1)
    operation<@op> @use(%wait, %c2)
  }
}

// -----

// The default scheduler of CyclicProblem, ASAP, keeps the instance's own II.
// expected-error @+1 {{cannot schedule: the schedule of scheduler 'asap' needs 3 registers, more than max-registers=1; it does not look for schedules that need fewer (ims, ilp do)}}
ssp.instance @at_ii of "CyclicProblem" [II<1>] {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %wait = operation<@op> @wait()
    %c0 = operation<@op> @c0(%wait)
    %c1 = operation<@op> @c1(%c0)
    %c2 = operation<@op> @c2(%c1)
    operation<@op> @use(%wait, %c2)
  }
}

// -----

// expected-error @+1 {{cannot schedule: option 'max-registers=1': register limits apply to the cyclic models (CyclicProblem, ModuloProblem, ChainingCyclicProblem), not to SharedOperatorsProblem}}
ssp.instance @acyclic of "SharedOperatorsProblem" {
  library {
    operator_type @op [latency<1>, limit<1>]
  }
  graph {
    operation<@op> @a()
  }
}
