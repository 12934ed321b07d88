// The largest II allowed is tried even where the II steps pass it. @wait's
// value is read by @use after the 40 steps of @slow, so one register needs
// II 40; from MII 1 the steps reach 38 and then 42, and II 40 is tried
// because it is the largest allowed.
// RUN: ssp-opt %s --ssp-schedule="scheduler=ims max-registers=1 max-ii=40" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s
// CHECK: @late (CyclicProblem): {{.*}}; solution: II 40{{.*}}, registers 1
ssp.instance @late of "CyclicProblem" {
  library {
    operator_type @op [latency<1>]
    operator_type @slow [latency<40>]
  }
  graph {
    %wait = operation<@op> @wait()
    %slow = operation<@slow> @slow(%wait)
    operation<@op> @use(%wait, %slow)
  }
}
