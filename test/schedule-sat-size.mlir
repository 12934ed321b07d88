// A formula above the SAT scheduler's size cap is not built: where the
// heuristic has a schedule, the run keeps it and says why the figure was
// not searched, instead of failing.
// RUN: ssp-opt %s --ssp-schedule=scheduler=sat --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s

// @x and @y take the ALU in different steps, so @z ends one step after the
// critical path at best, and @w may start anywhere in the ten million steps
// before: its window is too wide for the formula.
// CHECK: @wide (SharedOperatorsProblem): {{.*}}; solution: latency 10000002 (bound 10000001: not searched: the start-time windows need about {{[0-9]+}} clauses and variables, more than the SAT scheduler's limit of 8000000)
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
