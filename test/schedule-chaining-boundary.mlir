// The chaining schedulers and the verification share one rule at the end of
// the cycle: delays are f32, and 0.2 + 0.8 comes out just above 1.0 in
// double. Within the tolerance it fits, so cycle time 1.0 gives the same
// schedule as 1.001, and the verification accepts it at 1.0.
// RUN: for s in asap sdc; do for c in 1.0 1.001; do \
// RUN:   ssp-opt %s --ssp-schedule="scheduler=$s cycle-time=$c" --ssp-verify-schedule=cycle-time=1.0 || exit 1; \
// RUN: done; done | FileCheck %s

// CHECK-COUNT-4: operation<@mul> @y(%{{.*}}) [t<0>, z<2.000000e-01 : f32>]
// CHECK-NOT: operation<@mul> @y
ssp.instance @sum_at_cycle_time of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.2 : f32>, outDelay<0.2 : f32>]
    operator_type @mul [latency<1>, incDelay<0.8 : f32>, outDelay<0.0 : f32>]
  }
  graph {
    %x = operation<@and> @x()
    operation<@mul> @y(%x)
  }
}
