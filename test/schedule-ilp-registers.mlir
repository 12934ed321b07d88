// objective=registers: at the optimal II, the least lifetime sum, then the
// least latency; ssp.optimal says the II was proven, ssp.lifetime_sum_optimal
// the lifetime sum and ssp.latency_optimal the latency at them.
// RUN: ssp-opt %s --ssp-schedule="scheduler=ilp objective=registers" --ssp-verify-schedule --ssp-print-bounds -o %t.mlir | FileCheck %s --check-prefix=BOUNDS
// RUN: FileCheck %s < %t.mlir

// @x is read by @y and by @z, which waits for the chain @w -> @c0 -> @c1.
// The earliest schedule holds @x's value for two steps; started at 2, with
// @y at 3, it is read as soon as it is ready, and the latency stays 4.
// BOUNDS: @late (CyclicProblem): {{.*}}; solution: II 1 (optimal), latency 4 (optimal), stages 4, registers 0 (lifetime sum 0 (optimal))
// CHECK-LABEL: ssp.instance @late
// CHECK:         @x() [t<2>]
// CHECK-NEXT:    @y(%{{.+}}) [t<3>]
// CHECK:         @z(%{{.+}}, %{{.+}}) [t<3>]
// CHECK:       } {ssp.bound = 1 : i64, ssp.latency_bound = 4 : i64, ssp.latency_optimal = true, ssp.lifetime_sum_bound = 0 : i64, ssp.lifetime_sum_optimal = true, ssp.optimal = true}
ssp.instance @late of "CyclicProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %x = operation<@op> @x()
    operation<@op> @y(%x)
    %w = operation<@op> @w()
    %c0 = operation<@op> @c0(%w)
    %c1 = operation<@op> @c1(%c0)
    operation<@op> @z(%x, %c1)
  }
}
