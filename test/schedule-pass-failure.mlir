// An instance that cannot be scheduled gets one error and stays as it was;
// the instances before and after it are scheduled all the same, on one
// thread and on many, and the pass fails.
// RUN: not ssp-opt --ssp-schedule=max-ii=1 --mlir-print-ir-after-failure --mlir-print-op-on-diagnostic=false %s 2>&1 | FileCheck %s
// RUN: not ssp-opt --ssp-schedule=max-ii=1 --mlir-print-ir-after-failure --mlir-print-op-on-diagnostic=false --mlir-disable-threading %s 2>&1 | FileCheck %s

// CHECK: schedule-pass-failure.mlir:[[# @LINE + 22]]:1: error: cannot schedule: the largest II allowed, 1, is below the lower bound MII = 2
// CHECK-NOT: error
// CHECK:       IR Dump After SSPSchedule Failed
// CHECK-LABEL: ssp.instance @before of "ModuloProblem" [II<1>]
// CHECK:         @a() [t<0>]
// CHECK-NEXT:    @b(%{{.+}}) [t<1>]
// CHECK-LABEL: ssp.instance @failing of "ModuloProblem" [II<9>]
// CHECK:         @a() uses[@r] [t<5>]
// CHECK-NEXT:    @b(%{{.+}}) uses[@r]{{ *$}}
// CHECK-LABEL: ssp.instance @after of "SharedOperatorsProblem"
// CHECK:         @a() [t<0>]
// CHECK-NEXT:    @b(%{{.+}}) [t<1>]

ssp.instance @before of "ModuloProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %0 = operation<@op> @a()
    operation<@op> @b(%0)
  }
}
ssp.instance @failing of "ModuloProblem" [II<9>] {
  library {
    operator_type @op [latency<1>]
  }
  resource {
    resource_type @r [limit<1>]
  }
  graph {
    %0 = operation<@op> @a() uses[@r] [t<5>]
    operation<@op> @b(%0) uses[@r]
  }
}
ssp.instance @after of "SharedOperatorsProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %0 = operation<@op> @a()
    operation<@op> @b(%0)
  }
}
