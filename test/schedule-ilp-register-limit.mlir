// ilp under a register limit. At max-registers=1 every II up to the list
// schedule's is infeasible; its feasibility programs once had no objective,
// on which CLP's primal simplex failed an assertion and aborted the process.
// No time limit: the proofs must not depend on how loaded the machine is.
// RUN: not ssp-opt %s --ssp-schedule="scheduler=ilp max-registers=1 time-limit=0" --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=ONE
// RUN: ssp-opt %s --ssp-schedule="scheduler=ilp max-registers=2 time-limit=0" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=TWO
// RUN: ssp-opt %s --ssp-schedule="scheduler=ilp max-registers=2 threads=4 time-limit=0" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=TWO

// ONE: error: cannot schedule: no modulo schedule exists within max-registers=1 with II from 4 to 7: CBC: proven infeasible
// ONE-NOT: Assertion
// TWO: @s (ModuloProblem): {{.*}}; solution: II 4 (optimal), latency 7 (optimal), stages 2, registers 2 of max-registers=2

ssp.instance @s of "ModuloProblem" {
  library { operator_type @ot0 [latency<1>]  operator_type @ot1 [latency<3>]  operator_type @ot2 [latency<2>] }
  resource { resource_type @r0 [limit<1>] }
  graph {
    %v0 = operation<@ot0> @o0(@o5 [dist<2>])
    %v1 = operation<@ot1> @o1() uses[@r0]
    %v2 = operation<@ot2> @o2(%v0, @o1) uses[@r0]
    %v3 = operation<@ot0> @o3(@o5 [dist<1>])
    %v4 = operation<@ot1> @o4(%v0, %v1, @o5 [dist<1>])
    %v5 = operation<@ot0> @o5(%v0, %v1, %v3, %v4) uses[@r0]
  }
}
