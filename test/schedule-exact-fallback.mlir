// An exact scheduler stopped by its time limit keeps the heuristic's
// schedule, which hurries to one past the deadline: not the serial list
// schedule (II 12 on @chain), and, under a register limit, one that meets
// it (the list schedule of @registers needs 2 registers at II 9).
// RUN: ssp-opt %s --ssp-schedule="scheduler=ilp time-limit=0.000001" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=ILP
// RUN: ssp-opt %s --ssp-schedule="scheduler=sat time-limit=0.000001" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=SAT
// RUN: ssp-opt %s --ssp-schedule="scheduler=ilp max-registers=1 time-limit=0.000001" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=REGISTERS
// Without a limit, ilp proves II 4 within the register limit.
// RUN: ssp-opt %s --ssp-schedule="scheduler=ilp max-registers=1 time-limit=0" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=PROVEN

// ILP: @chain (ModuloProblem): {{.*}}MII 6; solution: II 6 (optimal)
// SAT: @chain (ModuloProblem): {{.*}}MII 6; solution: II 6 (optimal)
// REGISTERS: @registers (ModuloProblem): {{.*}}MII 3; solution: II 10 (feasible, bound 3, time limit reached), {{.*}}registers 1 of max-registers=1
// PROVEN: @registers (ModuloProblem): {{.*}}MII 3; solution: II 4 (optimal), {{.*}}registers 1 of max-registers=1

ssp.instance @chain of "ModuloProblem" {
  library { operator_type @mul [latency<3>] }
  resource { resource_type @dsp [limit<1>] }
  graph {
    %a = operation<@mul> @a(@b [dist<1>]) uses[@dsp]
    %b = operation<@mul> @b(%a)
    %c = operation<@mul> @c(%b)
    %d = operation<@mul> @d(%c) uses[@dsp]
  }
}

ssp.instance @registers of "ModuloProblem" {
  library {
    operator_type @t0 [latency<4>]
    operator_type @t2 [latency<2>]
    operator_type @t3 [latency<3>]
  }
  resource {
    resource_type @r0 [limit<1>]
    resource_type @r1 [limit<2>]
  }
  graph {
    %0 = operation<@t3> @o0(@o4 [dist<3>]) uses[@r0, @r1, @r1]
    operation<@t2> @o1(@o4 [dist<2>])
    %1 = operation<@t2> @o2(%0)
    operation<@t3> @o3(%1, %0) uses[@r0]
    operation<@t0> @o4(%1) uses[@r0, @r1]
  }
}
