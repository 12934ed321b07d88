// Exact scheduling on CBC and on SAT: the smallest makespan under resource limits, and
// the smallest II (then the shortest schedule at it) for modulo problems,
// each proven optimal. The heuristics' results are checked beside them.
// RUN: ssp-opt -split-input-file %s --ssp-schedule=scheduler=ilp --ssp-verify-schedule | FileCheck %s
// RUN: ssp-opt -split-input-file %s --ssp-schedule=scheduler=ilp --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=EXACT
// The SAT scheduler proves the same optima:
// RUN: ssp-opt -split-input-file %s --ssp-schedule=scheduler=sat --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=EXACT
// RUN: ssp-opt -split-input-file %s --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=HEURISTIC
// More threads, or none of the default time limit, give the same result.
// RUN: ssp-opt -split-input-file %s --ssp-schedule=scheduler=ilp > %t.one
// RUN: ssp-opt -split-input-file %s --ssp-schedule="scheduler=ilp threads=2 time-limit=0" > %t.two
// RUN: diff %t.one %t.two

// @a and @b both head paths of length 4 and share the ALU; list scheduling
// breaks the tie by order and starts @a first, so @b's two successors queue
// for the memory port in steps 3 and 4 and end at 6. Starting @b first lets
// them use the port in steps 2 and 3; @a in step 1 and @c in step 3 end at
// 5 too. 5 is optimal: @b starts at 0 or later, and @d and @e start apart
// from step 2 on, so one of them ends at 5 or later.
// HEURISTIC: @tie (SharedOperatorsProblem): 5 operations, 3 dependences; bounds: critical path 4, ResMII 3; solution: latency 6
// EXACT: @tie (SharedOperatorsProblem): 5 operations, 3 dependences; bounds: critical path 4, ResMII 3; solution: latency 5 (optimal)
// CHECK-LABEL: ssp.instance @tie of "SharedOperatorsProblem"
// CHECK:         @a() uses[@alu] [t<1>]
// CHECK-NEXT:    @b() uses[@alu] [t<0>]
// CHECK-NEXT:    @c(%{{.+}}) uses[@alu] [t<3>]
// CHECK-NEXT:    @d(%{{.+}}) uses[@mem] [t<3>]
// CHECK-NEXT:    @e(%{{.+}}) uses[@mem] [t<2>]
// CHECK:       } {ssp.bound = 5 : i64, ssp.latency_bound = 5 : i64, ssp.latency_optimal = true, ssp.optimal = true}
ssp.instance @tie of "SharedOperatorsProblem" {
  library {
    operator_type @op2 [latency<2>]
  }
  resource {
    resource_type @alu [limit<1>]
    resource_type @mem [limit<1>]
  }
  graph {
    %a = operation<@op2> @a() uses[@alu]
    %b = operation<@op2> @b() uses[@alu]
    %c = operation<@op2> @c(%a) uses[@alu]
    %d = operation<@op2> @d(%b) uses[@mem]
    %e = operation<@op2> @e(%b) uses[@mem]
  }
}

// -----

// The accumulator's recurrence and the three port users both give MII 3.
// The schedule length cannot be below the path @acc -> @st, 3 + 1 = 4, which
// needs @st in step 3, port slot 0; the loads then take slots 1 and 2.
// Iterative modulo scheduling puts @ld0 in slot 0 first and ends at 5; its
// compaction frees slot 0 for @st by moving @ld0 to another row.
// HEURISTIC: @accumulate (ModuloProblem): 4 operations, 2 dependences; bounds: critical path 4, ResMII 3, RecMII 3, MII 3; solution: II 3, latency 4
// EXACT: @accumulate (ModuloProblem): 4 operations, 2 dependences; bounds: critical path 4, ResMII 3, RecMII 3, MII 3; solution: II 3 (optimal), latency 4 (optimal),
// CHECK-LABEL: ssp.instance @accumulate of "ModuloProblem" [II<3>]
// CHECK:         @ld0() uses[@port] [t<{{[12]}}>]
// CHECK-NEXT:    @acc(@acc [dist<1>]) [t<0>]
// CHECK-NEXT:    @st(%{{.+}}) uses[@port] [t<3>]
// CHECK-NEXT:    @ld1() uses[@port] [t<{{[12]}}>]
// CHECK:       } {ssp.bound = 3 : i64, ssp.latency_bound = 4 : i64, ssp.latency_optimal = true, ssp.optimal = true}
ssp.instance @accumulate of "ModuloProblem" {
  library {
    operator_type @mac [latency<3>]
    operator_type @op [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    operation<@op> @ld0() uses[@port]
    %acc = operation<@mac> @acc(@acc [dist<1>])
    operation<@op> @st(%acc) uses[@port]
    operation<@op> @ld1() uses[@port]
  }
}

// -----

// Every resource is used 4 times or less: MII 4. At II 4, @x, @y and @z
// take three slots of both @A and @B, so @u and @v both need the fourth and
// collide on @C: the smallest II is 5, which the solver proves.
// EXACT: @pairs (ModuloProblem): 5 operations, 0 dependences; bounds: critical path 1, ResMII 4, RecMII 1, MII 4; solution: II 5 (optimal), latency 5 (optimal),
// CHECK-LABEL: ssp.instance @pairs of "ModuloProblem" [II<5>]
// CHECK:       } {ssp.bound = 5 : i64, ssp.latency_bound = 5 : i64, ssp.latency_optimal = true, ssp.optimal = true}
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

// Without resources the exact schedulers meet the critical path and RecMII.
// EXACT: @dag (Problem): 3 operations, 2 dependences; bounds: critical path 7; solution: latency 7 (optimal)
// CHECK-LABEL: ssp.instance @dag of "Problem"
// CHECK:         @a() [t<0>]
// CHECK-NEXT:    @m(%{{.+}}) [t<2>]
// CHECK-NEXT:    @b(%{{.+}}) [t<5>]
ssp.instance @dag of "Problem" {
  library {
    operator_type @ld [latency<2>]
    operator_type @mul [latency<3>]
  }
  graph {
    %a = operation<@ld> @a()
    %m = operation<@mul> @m(%a)
    operation<@ld> @b(%m)
  }
}

// -----

// EXACT: @loop (CyclicProblem): 2 operations, 2 dependences; bounds: critical path 5, ResMII 1, RecMII 3, MII 3; solution: II 3 (optimal), latency 5 (optimal),
// CHECK-LABEL: ssp.instance @loop of "CyclicProblem" [II<3>]
ssp.instance @loop of "CyclicProblem" {
  library {
    operator_type @ld [latency<2>]
    operator_type @mul [latency<3>]
  }
  graph {
    %a = operation<@ld> @a(@m [dist<2>])
    operation<@mul> @m(%a)
  }
}
