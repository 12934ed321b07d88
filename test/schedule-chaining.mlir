// Chaining ASAP: a combinational operator passes its result on within the
// cycle; an operation whose inputs and own delay would overrun the cycle
// time starts the next cycle at 0. Every schedule passes verification.
// RUN: ssp-opt %s -split-input-file --ssp-schedule=cycle-time=5 --ssp-verify-schedule=cycle-time=5 | FileCheck %s

// @a and @b chain (ready at 2, then 4); @c would end at 4 + 2 > 5 and moves
// to step 1. @m (latency 1) chains after @a at 2; its result appears in
// step 1 at 3, where @n starts (3 + 2 = 5 fits).
// CHECK-LABEL: ssp.instance @chain of "ChainingProblem"
// CHECK: @a() [t<0>, z<0.000000e+00 : f32>]
// CHECK: @b(%{{.*}}) [t<0>, z<2.000000e+00 : f32>]
// CHECK: @c(%{{.*}}) [t<1>, z<0.000000e+00 : f32>]
// CHECK: @m(%{{.*}}) [t<0>, z<2.000000e+00 : f32>]
// CHECK: @n(%{{.*}}) [t<1>, z<3.000000e+00 : f32>]
ssp.instance @chain of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<2.0 : f32>, outDelay<2.0 : f32>]
    operator_type @mul [latency<1>, incDelay<1.0 : f32>, outDelay<3.0 : f32>]
  }
  graph {
    %a = operation<@and> @a()
    %b = operation<@and> @b(%a)
    operation<@and> @c(%b)
    %m = operation<@mul> @m(%a)
    operation<@and> @n(%m)
  }
}

// -----

// A chained recurrence: @x -> @y -> @z cannot share a cycle (3 + 3 > 5), so
// they take steps 0, 1, 2, and @x one iteration later needs II 2 although
// the latencies alone (all 0) allow II 1.
// CHECK-LABEL: ssp.instance @recurrence of "ChainingCyclicProblem" [II<2>]
// CHECK: @x(@z [dist<1>]) [t<0>, z<0.000000e+00 : f32>]
// CHECK: @y(%{{.*}}) [t<1>, z<0.000000e+00 : f32>]
// CHECK: @z(%{{.*}}) [t<2>, z<0.000000e+00 : f32>]
ssp.instance @recurrence of "ChainingCyclicProblem" {
  library {
    operator_type @op [latency<0>, incDelay<3.0 : f32>, outDelay<3.0 : f32>]
  }
  graph {
    %x = operation<@op> @x(@z [dist<1>])
    %y = operation<@op> @y(%x)
    operation<@op> @z(%y)
  }
}

// -----

// Sums of delays that f32 cannot hold exactly (3.3 is written as the f32
// just above it), and a result that must be ready within the cycle: @p4
// would start at 4.4 and fit its incoming delay, but its result would be
// ready at 5.5, so it moves to step 1.
// CHECK-LABEL: ssp.instance @tenths of "ChainingProblem"
// CHECK: @p2(%{{.*}}) [t<0>, z<2.200000e+00 : f32>]
// CHECK: @p3(%{{.*}}) [t<0>, z<3.30000019 : f32>]
// CHECK: @p4(%{{.*}}) [t<1>, z<0.000000e+00 : f32>]
ssp.instance @tenths of "ChainingProblem" {
  library {
    operator_type @op [latency<0>, incDelay<0.1 : f32>, outDelay<1.1 : f32>]
  }
  graph {
    %0 = operation<@op> @p0()
    %1 = operation<@op> @p1(%0)
    %2 = operation<@op> @p2(%1)
    %3 = operation<@op> @p3(%2)
    operation<@op> @p4(%3)
  }
}

// -----

// An earlier solution's z in f16 would round the new start below its input's
// arrival (0.3 + 0.3 + 0.3 is not a half-precision number): the new z is
// written in f32, and it still verifies.
// CHECK-LABEL: ssp.instance @narrow_z of "ChainingProblem"
// CHECK: @p1(%{{.*}}) [t<0>, z<3.000000e-01 : f32>]
// CHECK: @p3(%{{.*}}) [t<0>, z<0.9{{[0-9]*}} : f32>]
ssp.instance @narrow_z of "ChainingProblem" {
  library {
    operator_type @add [latency<0>, incDelay<0.3 : f32>, outDelay<0.3 : f32>]
  }
  graph {
    %p0 = operation<@add> @p0() [t<0>, z<0.0 : f16>]
    %p1 = operation<@add> @p1(%p0) [t<0>, z<0.0 : f16>]
    %p2 = operation<@add> @p2(%p1) [t<0>, z<0.0 : f16>]
    operation<@add> @p3(%p2) [t<0>, z<0.0 : f16>]
  }
}
