// SDC scheduling: every dependence, distance and chaining constraint as
// t_j - t_i >= c, solved as an LP on CLP or as min-cost flow on LEMON. The
// objectives have unique optima, so both solvers give the same schedule.
// RUN: ssp-opt -split-input-file %s --ssp-schedule="scheduler=sdc cycle-time=5" --ssp-verify-schedule=cycle-time=5 | FileCheck %s --check-prefixes=CHECK,LATENCY
// RUN: ssp-opt -split-input-file %s --ssp-schedule="scheduler=sdc cycle-time=5 objective=sum" --ssp-verify-schedule=cycle-time=5 | FileCheck %s --check-prefixes=CHECK,EARLY
// RUN: ssp-opt -split-input-file %s --ssp-schedule="scheduler=sdc cycle-time=5 objective=asap" --ssp-verify-schedule=cycle-time=5 | FileCheck %s --check-prefixes=CHECK,EARLY
// RUN: for objective in latency sum asap; do \
// RUN:   ssp-opt -split-input-file %s --ssp-schedule="scheduler=sdc cycle-time=5 objective=$objective solver=clp" --ssp-verify-schedule=cycle-time=5 > %t.clp && \
// RUN:   ssp-opt -split-input-file %s --ssp-schedule="scheduler=sdc cycle-time=5 objective=$objective solver=lemon" --ssp-verify-schedule=cycle-time=5 > %t.lemon && \
// RUN:   diff %t.clp %t.lemon || exit 1; done

// The makespan is 2 + 3 + 1 = 6 either way. `latency` starts everything as
// late as that makespan allows (@b just in time for @s, @c last); `sum` and
// `asap` start everything as early as possible.
// CHECK-LABEL: ssp.instance @paths of "Problem"
// CHECK:         @a() [t<0>]
// CHECK-NEXT:    @m(%{{.+}}) [t<2>]
// LATENCY-NEXT:  @b() [t<3>]
// EARLY-NEXT:    @b() [t<0>]
// CHECK-NEXT:    @s(%{{.+}}, %{{.+}}) [t<5>]
// LATENCY-NEXT:  @c() [t<5>]
// EARLY-NEXT:    @c() [t<0>]
ssp.instance @paths of "Problem" {
  library {
    operator_type @ld [latency<2>]
    operator_type @mul [latency<3>]
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@ld> @a()
    %m = operation<@mul> @m(%a)
    %b = operation<@ld> @b()
    %s = operation<@add> @s(%m, %b)
    operation<@add> @c()
  }
}

// -----

// Without an II the smallest feasible one is found: the recurrence of
// latency 2 + 3 over distance 2 needs II = 3.
// CHECK-LABEL: ssp.instance @recurrence of "CyclicProblem" [II<3>]
// CHECK:         @a(@m [dist<2>]) [t<0>]
// CHECK-NEXT:    @m(%{{.+}}) [t<2>]
// CHECK-NEXT:    @s(%{{.+}}) [t<5>]
// LATENCY-NEXT:  @c() [t<5>]
// EARLY-NEXT:    @c() [t<0>]
ssp.instance @recurrence of "CyclicProblem" {
  library {
    operator_type @ld [latency<2>]
    operator_type @mul [latency<3>]
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@ld> @a(@m [dist<2>])
    %m = operation<@mul> @m(%a)
    operation<@add> @s(%m)
    operation<@add> @c()
  }
}

// -----

// An II given in the instance is kept.
// CHECK-LABEL: ssp.instance @given of "CyclicProblem" [II<4>]
// CHECK:         @a(@m [dist<2>]) [t<0>]
// CHECK-NEXT:    @m(%{{.+}}) [t<2>]
ssp.instance @given of "CyclicProblem" [II<4>] {
  library {
    operator_type @ld [latency<2>]
    operator_type @mul [latency<3>]
  }
  graph {
    %a = operation<@ld> @a(@m [dist<2>])
    operation<@mul> @m(%a)
  }
}

// -----

// Cycle time 5: @a and @b chain (@b starts at 2 in the cycle), @c would end
// at 4 + 2 and moves to the next step. @m (latency 1) takes @a's result at 2;
// its own result appears at 3 in step 1, where @n chains after it and after
// @c (ready at 2).
// CHECK-LABEL: ssp.instance @chain of "ChainingProblem"
// CHECK:         @a() [t<0>, z<0.000000e+00 : f32>]
// CHECK-NEXT:    @b(%{{.+}}) [t<0>, z<2.000000e+00 : f32>]
// CHECK-NEXT:    @c(%{{.+}}) [t<1>, z<0.000000e+00 : f32>]
// CHECK-NEXT:    @m(%{{.+}}) [t<0>, z<2.000000e+00 : f32>]
// CHECK-NEXT:    @n(%{{.+}}, %{{.+}}) [t<1>, z<3.000000e+00 : f32>]
ssp.instance @chain of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<2.0 : f32>, outDelay<2.0 : f32>]
    operator_type @mul [latency<1>, incDelay<1.0 : f32>, outDelay<3.0 : f32>]
  }
  graph {
    %a = operation<@and> @a()
    %b = operation<@and> @b(%a)
    %c = operation<@and> @c(%b)
    %m = operation<@mul> @m(%a)
    operation<@and> @n(%m, %c)
  }
}

// -----

// No two of @x, @y, @z fit one cycle (3 + 3 > 5): they take steps 0, 1 and
// 2, and @x of the next iteration can start at 2 (II 2), as chaining is not
// modelled across iterations.
// CHECK-LABEL: ssp.instance @chained_recurrence of "ChainingCyclicProblem" [II<2>]
// CHECK:         @x(@z [dist<1>]) [t<0>, z<0.000000e+00 : f32>]
// CHECK-NEXT:    @y(%{{.+}}) [t<1>, z<0.000000e+00 : f32>]
// CHECK-NEXT:    @z(%{{.+}}) [t<2>, z<0.000000e+00 : f32>]
ssp.instance @chained_recurrence of "ChainingCyclicProblem" {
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

// @a's result arrives exactly at the end of the cycle: @b, which adds no
// delay, cannot start at z = 5 (z lies in [0, 5)) and moves to the next step.
// CHECK-LABEL: ssp.instance @at_cycle_end
// CHECK: @b(%{{.*}}) [t<1>, z<0.000000e+00 : f32>]
ssp.instance @at_cycle_end of "ChainingProblem" {
  library {
    operator_type @full [latency<0>, incDelay<0.0 : f32>, outDelay<5.0 : f32>]
    operator_type @wire [latency<0>, incDelay<0.0 : f32>, outDelay<0.0 : f32>]
  }
  graph {
    %a = operation<@full> @a()
    operation<@wire> @b(%a)
  }
}

// -----

// distance * II is about 2^63: the bound it gives is far below any
// difference of 32-bit start times, and must not overflow on the way.
// CHECK-LABEL: ssp.instance @huge_distance
// CHECK: @a(@b [dist<3037000500>]) [t<0>]
// CHECK: @b(%{{.*}}) [t<1>]
ssp.instance @huge_distance of "CyclicProblem" [II<3037000500>] {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %a = operation<@op> @a(@b [dist<3037000500>])
    operation<@op> @b(%a)
  }
}
