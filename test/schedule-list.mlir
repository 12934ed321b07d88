// List scheduling of SharedOperatorsProblem (its default scheduler) and of
// Problem (on request): each schedule is verified in the same pipeline.
// RUN: ssp-opt -split-input-file --ssp-schedule --ssp-verify-schedule %s | FileCheck %s
// RUN: ssp-opt -split-input-file --ssp-schedule=scheduler=list --ssp-verify-schedule %s | FileCheck %s

// Two multiplications compete for one multiplier (taken in the start step
// only); the longer path (through @m1 and @m3) goes first, so @m2 waits and
// the critical path of 8 holds. @m2 first would end in step 9.
// CHECK-LABEL: ssp.instance @one_multiplier of "SharedOperatorsProblem"
// CHECK:         @a() [t<0>]
// CHECK-NEXT:    @m1(%{{.+}}) uses[@mul_unit] [t<1>]
// CHECK-NEXT:    @m2(%{{.+}}) uses[@mul_unit] [t<2>]
// CHECK-NEXT:    @m3(%{{.+}}) uses[@mul_unit] [t<4>]
// CHECK-NEXT:    @s(%{{.+}}, %{{.+}}) [t<7>]
ssp.instance @one_multiplier of "SharedOperatorsProblem" {
  library {
    operator_type @add [latency<1>]
    operator_type @mul [latency<3>]
  }
  resource {
    resource_type @mul_unit [limit<1>]
  }
  graph {
    %a = operation<@add> @a()
    %m1 = operation<@mul> @m1(%a) uses[@mul_unit]
    %m2 = operation<@mul> @m2(%a) uses[@mul_unit]
    %m3 = operation<@mul> @m3(%m1) uses[@mul_unit]
    operation<@add> @s(%m3, %m2)
  }
}

// -----

// A resource named twice takes two units in one step: @wide cannot share a
// step with either load. An operator type with a limit is a resource of its
// own (@ld, limit 2).
// CHECK-LABEL: ssp.instance @units of "SharedOperatorsProblem"
// CHECK:         @wide() uses[@port, @port] [t<0>]
// CHECK-NEXT:    @l1() uses[@port] [t<1>]
// CHECK-NEXT:    @l2() uses[@port] [t<1>]
// CHECK-NEXT:    @l3() [t<0>]
// CHECK-NEXT:    @l4() [t<0>]
// CHECK-NEXT:    @l5() [t<1>]
ssp.instance @units of "SharedOperatorsProblem" {
  library {
    operator_type @op [latency<1>]
    operator_type @ld [latency<2>, limit<2>]
  }
  resource {
    resource_type @port [limit<2>]
  }
  graph {
    operation<@op> @wide() uses[@port, @port]
    operation<@op> @l1() uses[@port]
    operation<@op> @l2() uses[@port]
    operation<@ld> @l3()
    operation<@ld> @l4()
    operation<@ld> @l5()
  }
}

// -----

// Latency 0 lets a successor start in the step of its predecessor, also
// behind a resource-constrained one; an auxiliary dependence orders too.
// An earlier solution is replaced, other properties keep their place.
// CHECK-LABEL: ssp.instance @chain of "SharedOperatorsProblem"
// CHECK:         @w0() uses[@r] [t<0>, 7 : i32]
// CHECK-NEXT:    @w1(%{{.+}}) uses[@r] [t<1>]
// CHECK-NEXT:    @w2(%{{.+}}) [t<1>]
// CHECK-NEXT:    @w3(@w2) [t<1>]
ssp.instance @chain of "SharedOperatorsProblem" {
  library {
    operator_type @wire [latency<0>]
  }
  resource {
    resource_type @r [limit<1>]
  }
  graph {
    %0 = operation<@wire> @w0() uses[@r] [t<5>, 7 : i32]
    %1 = operation<@wire> @w1(%0) uses[@r] [t<9>]
    %2 = operation<@wire> @w2(%1)
    operation<@wire> @w3(@w2)
  }
}

// -----

// An instance of Problem has no limits: list scheduling gives ASAP times.
// CHECK-LABEL: ssp.instance @plain of "Problem"
// CHECK:         @x() [t<0>]
// CHECK-NEXT:    @y() [t<0>]
// CHECK-NEXT:    @z(%{{.+}}, %{{.+}}) [t<2>]
ssp.instance @plain of "Problem" {
  library {
    operator_type @op [latency<2>]
  }
  graph {
    %x = operation<@op> @x()
    %y = operation<@op> @y()
    operation<@op> @z(%x, %y)
  }
}
