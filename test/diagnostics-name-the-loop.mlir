// Diagnostics say which loop they are about: an error at an operation
// names its instance and the instance's source line, one at the instance
// its name (its location gives the line).
// RUN: not ssp-opt %s --ssp-verify-schedule --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=VERIFY
// RUN: not ssp-opt %s --ssp-schedule="scheduler=ims max-ii=1" --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=SCHEDULE

// VERIFY: kernel.c:7:5: error: {{.*}}@st{{.*}} (in @kernel_l5 at kernel.c:5)
// SCHEDULE: kernel.c:5:3: error: cannot schedule: the largest II allowed, 1, is below the lower bound MII = 2 (in @kernel_l5)
ssp.instance @kernel_l5 of "ModuloProblem" [II<2>] {
  library {
    operator_type @mem [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %ld = operation<@mem> @ld() uses[@port] [t<0>] loc("kernel.c":6:9)
    operation<@mem> @st(%ld) uses[@port] [t<0>] loc("kernel.c":7:5)
  }
} loc("kernel.c":5:3)
