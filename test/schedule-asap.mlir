// ASAP puts every operation at the earliest step its dependences allow, at
// the instance's II or else at RecMII; every schedule passes verification.
// RUN: ssp-opt %s -split-input-file --ssp-schedule --ssp-verify-schedule | FileCheck %s
// RUN: ssp-opt %s -split-input-file --ssp-schedule=scheduler=asap --ssp-verify-schedule | FileCheck %s

// The longer branch (@b, latency 5) decides when @d starts; @c is written
// before its predecessor @b. Auxiliary dependences bind like operands, and
// distances mean nothing to an acyclic model.
// CHECK-LABEL: ssp.instance @acyclic of "Problem"
// CHECK: @a() [t<0>]
// CHECK: @c(@b) [t<6>]
// CHECK: @b(%{{.*}}) [t<1>]
// CHECK: @d(%{{.*}}, %{{.*}}) [t<6>]
// CHECK: @e(@a [dist<3>]) [t<1>]
ssp.instance @acyclic of "Problem" {
  library {
    operator_type @one [latency<1>]
    operator_type @five [latency<5>]
    operator_type @zero [latency<0>]
  }
  graph {
    %a = operation<@one> @a()
    %b1 = operation<@zero> @c(@b)
    %b = operation<@five> @b(%a)
    operation<@one> @d(%a, %b)
    operation<@one> @e(@a [dist<3>])
  }
}

// -----

// No II given: RecMII is (2 + 3) / 2 rounded up, 3. The store waits for
// the load of the same iteration; @inc for itself one iteration back.
// CHECK-LABEL: ssp.instance @loop of "CyclicProblem" [II<3>]
// CHECK: @ld(@st [dist<2>]) [t<0>]
// CHECK: @st(%{{.*}}) [t<2>]
// CHECK: @inc(@inc [dist<1>]) [t<0>]
ssp.instance @loop of "CyclicProblem" {
  library {
    operator_type @load [latency<2>]
    operator_type @store [latency<3>]
    operator_type @add [latency<1>]
  }
  graph {
    %v = operation<@load> @ld(@st [dist<2>])
    operation<@store> @st(%v)
    operation<@add> @inc(@inc [dist<1>])
  }
}

// -----

// The II of the instance is kept, and an earlier solution is replaced in
// place with every other property where it was. At II 1, @late's result
// one iteration back holds @early until 4 - 1 = 3.
// CHECK-LABEL: ssp.instance @given of "CyclicProblem" [II<1>]
// CHECK: @late() [t<0>]
// CHECK: @early(@late [dist<1>]) [z<5.000000e-01 : f32>, t<3>]
ssp.instance @given of "CyclicProblem" [II<1>] {
  library {
    operator_type @add [latency<1>]
    operator_type @slow [latency<4>]
  }
  graph {
    operation<@slow> @late() [t<7>]
    operation<@add> @early(@late [dist<1>]) [z<0.5 : f32>, t<0>]
  }
}
