// The SAT scheduler proves an II above MII optimal by refuting the smaller
// ones, and keeps the best schedule with its bound when the time limit
// stops it. The cases shared with the ILP scheduler are in schedule-ilp.mlir.
// RUN: ssp-opt %s --ssp-schedule=scheduler=sat --ssp-verify-schedule --ssp-print-bounds | FileCheck %s
// A limit that has passed before the first solve leaves MII undecided.
// RUN: ssp-opt %s --ssp-schedule="scheduler=sat time-limit=0.000001" --ssp-verify-schedule --ssp-print-bounds | FileCheck %s --check-prefix=LIMIT
// The same result without the pass's threads.
// RUN: ssp-opt %s --ssp-schedule=scheduler=sat --ssp-verify-schedule > %t.one
// RUN: ssp-opt %s --ssp-schedule=scheduler=sat --ssp-verify-schedule --mlir-disable-threading > %t.two
// RUN: diff %t.one %t.two

// @a and @b form a recurrence of latency 4 over distance 2 and share the one
// port: ResMII 2, RecMII 2. At II 2 the recurrence has no slack, so @b
// starts 2 steps after @a, in the same slot: the reduced formula of the
// component {@a, @b} is unsatisfiable. At II 3, @b may start 2 to 4 steps
// after @a, and 2 is a free slot.
// CHECK: @recurrence (ModuloProblem): 3 operations, 3 dependences; bounds: critical path 5, ResMII 2, RecMII 2, MII 2; solution: II 3 (optimal), latency 5 (optimal),
// CHECK-LABEL: ssp.instance @recurrence of "ModuloProblem" [II<3>]
// CHECK:       } {ssp.bound = 3 : i64, ssp.latency_bound = 5 : i64, ssp.latency_optimal = true, ssp.optimal = true}
// LIMIT: @recurrence (ModuloProblem): 3 operations, 3 dependences; bounds: critical path 5, ResMII 2, RecMII 2, MII 2; solution: II 3 (feasible, bound 2, time limit reached), latency 5 (optimal),
// LIMIT-LABEL: ssp.instance @recurrence of "ModuloProblem" [II<3>]
// The heuristic's length meets the lower bound at its II: proven all the
// same.
// LIMIT:       } {ssp.bound = 2 : i64, ssp.latency_bound = 5 : i64, ssp.latency_optimal = true, ssp.optimal = false, ssp.time_limit_reached}
ssp.instance @recurrence of "ModuloProblem" {
  library {
    operator_type @ld [latency<2>]
    operator_type @add [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %a = operation<@ld> @a(@b [dist<2>]) uses[@port]
    %b = operation<@ld> @b(%a) uses[@port]
    operation<@add> @c(%b)
  }
}
