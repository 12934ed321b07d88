// Iterative modulo scheduling of ModuloProblem (its default scheduler) and
// of CyclicProblem (on request); each schedule is verified in the same
// pipeline.
// RUN: ssp-opt -split-input-file --ssp-schedule --ssp-verify-schedule %s | FileCheck %s
// RUN: ssp-opt -split-input-file --ssp-schedule=scheduler=ims --ssp-verify-schedule %s | FileCheck %s
// The shipped loops reach their MII of 2.
// RUN: ssp-opt --ssp-schedule --ssp-verify-schedule %examples/mac_loop.mlir | FileCheck %s --check-prefix=MAC
// RUN: ssp-opt --ssp-schedule --ssp-verify-schedule %examples/fir_modulo.mlir | FileCheck %s --check-prefix=FIR
// RUN: ssp-opt --ssp-schedule --ssp-verify-schedule %examples/resource_constrained.mlir | FileCheck %s --check-prefix=RC
// A budget of 0 finds nothing at any II below the length of the serial
// schedule, which is taken then (here II = 6, the length of @m1 then @m2).
// RUN: ssp-opt -split-input-file --ssp-schedule=budget=0 --ssp-verify-schedule %s | FileCheck %s --check-prefix=SERIAL
// A larger II allowed changes nothing when MII works.
// RUN: ssp-opt -split-input-file --ssp-schedule=max-ii=40 --ssp-verify-schedule %s | FileCheck %s

// MAC: ssp.instance @mac of "ModuloProblem" [II<2>]
// FIR: ssp.instance @fir4 of "ModuloProblem" [II<2>]
// RC:  ssp.instance @complex_scale of "ModuloProblem" [II<2>]

// The recurrence @acc -> @acc (latency 3, distance 1) bounds II by 3. The
// instance's own II is not an input: it is replaced by the one found.
// CHECK-LABEL: ssp.instance @recurrence of "ModuloProblem" [II<3>]
// CHECK:         @ld() uses[@port] [t<0>]
// CHECK-NEXT:    @acc(%{{.+}}, @acc [dist<1>]) [t<2>]
// CHECK-NEXT:    @st(%{{.+}}) uses[@port] [t<5>]
ssp.instance @recurrence of "ModuloProblem" [II<1>] {
  library {
    operator_type @load [latency<2>]
    operator_type @fadd [latency<3>]
    operator_type @store [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %0 = operation<@load> @ld() uses[@port]
    %1 = operation<@fadd> @acc(%0, @acc [dist<1>])
    operation<@store> @st(%1) uses[@port]
  }
}

// -----

// MII = 3 (the recurrence @m1 -> @m2 -> @m1 has latency 6 over distance 2),
// but at II = 3 the recurrence fixes t(@m2) = t(@m1) + 3: both would take
// the multiplier in the same slot. II = 4 is the optimum.
// CHECK-LABEL: ssp.instance @mii_infeasible of "ModuloProblem" [II<4>]
// SERIAL-LABEL: ssp.instance @mii_infeasible of "ModuloProblem" [II<6>]
// SERIAL:         @m1(@m2 [dist<2>]) uses[@mul] [t<0>]
// SERIAL-NEXT:    @m2(%{{.+}}) uses[@mul] [t<3>]
ssp.instance @mii_infeasible of "ModuloProblem" {
  library {
    operator_type @mul [latency<3>]
  }
  resource {
    resource_type @mul [limit<1>]
  }
  graph {
    %0 = operation<@mul> @m1(@m2 [dist<2>]) uses[@mul]
    operation<@mul> @m2(%0) uses[@mul]
  }
}

// -----

// Eight loads on two ports: ResMII = 4, each slot holds two of them. An
// operator type with a limit (@mul, 1) is a resource of its own.
// CHECK-LABEL: ssp.instance @ports of "ModuloProblem" [II<4>]
ssp.instance @ports of "ModuloProblem" {
  library {
    operator_type @load [latency<1>]
    operator_type @mul [latency<2>, limit<1>]
  }
  resource {
    resource_type @port [limit<2>]
  }
  graph {
    %0 = operation<@load> @l0() uses[@port]
    %1 = operation<@load> @l1() uses[@port]
    %2 = operation<@load> @l2() uses[@port]
    %3 = operation<@load> @l3() uses[@port]
    %4 = operation<@load> @l4() uses[@port]
    %5 = operation<@load> @l5() uses[@port]
    %6 = operation<@load> @l6() uses[@port]
    %7 = operation<@load> @l7() uses[@port]
    %8 = operation<@mul> @m0(%0, %1)
    %9 = operation<@mul> @m1(%2, %3)
    %10 = operation<@mul> @m2(%4, %5)
    %11 = operation<@mul> @m3(%6, %7)
  }
}

// -----

// Without resources only the recurrences bound II (latency 2 + 2 over
// distance 1 through @a and @b; latency 5 over distance 2 at @c).
// CHECK-LABEL: ssp.instance @cyclic of "CyclicProblem" [II<4>]
ssp.instance @cyclic of "CyclicProblem" {
  library {
    operator_type @op2 [latency<2>]
    operator_type @op5 [latency<5>]
  }
  graph {
    %a = operation<@op2> @a(@b [dist<1>])
    %b = operation<@op2> @b(%a)
    operation<@op5> @c(%b, @c [dist<2>])
  }
}
