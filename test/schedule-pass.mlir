// The pass schedules every instance of the module with its model's default
// scheduler and writes the solution in place.
// RUN: ssp-opt --ssp-schedule --ssp-verify-schedule %s | FileCheck %s
// The result reads back and verifies on its own.
// RUN: ssp-opt --ssp-schedule %s | ssp-opt --ssp-verify-schedule | FileCheck %s
// The same schedule on one thread as on many.
// RUN: ssp-opt --ssp-schedule --ssp-verify-schedule %s > %t.threads
// RUN: ssp-opt --ssp-schedule --ssp-verify-schedule --mlir-disable-threading %s > %t.single
// RUN: diff %t.threads %t.single
// Through the packaged mlir-opt and the plugins; the pass runs on the
// module, not nested on each instance.
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-schedule,ssp-verify-schedule)' %s | FileCheck %s

// An earlier solution is replaced and the II found goes in the place of the
// old one; other properties and attributes keep their place. What an exact
// scheduler recorded about the old solution is dropped.
// CHECK-LABEL: ssp.instance @resolved of "ModuloProblem" [7 : i32, II<1>] {
// CHECK:         @a() [t<0>, 9 : i64]
// CHECK-NEXT:    @b(%{{.+}}) [t<1>]
// CHECK:       } {keep = "this"}
ssp.instance @resolved of "ModuloProblem" [7 : i32, II<4>] {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %0 = operation<@op> @a() [t<3>, 9 : i64]
    operation<@op> @b(%0) [t<8>]
  }
} {keep = "this", ssp.optimal = true, ssp.bound = 4 : i64, ssp.latency_optimal = false, ssp.latency_bound = 8 : i64, ssp.latency_unproven = "time limit reached", ssp.lifetime_sum_optimal = true, ssp.lifetime_sum_bound = 0 : i64, ssp.max_registers = 3 : i64}

// Instances without a name, of each model with a default heuristic.
// CHECK-LABEL: ssp.instance of "Problem"
// CHECK:         @p() [t<0>]
// CHECK-NEXT:    @q(%{{.+}}) [t<2>]
ssp.instance of "Problem" {
  library {
    operator_type @op [latency<2>]
  }
  graph {
    %0 = operation<@op> @p()
    operation<@op> @q(%0)
  }
}

// CHECK-LABEL: ssp.instance of "SharedOperatorsProblem"
// CHECK:         @p() uses[@r] [t<0>]
// CHECK-NEXT:    @q() uses[@r] [t<1>]
ssp.instance of "SharedOperatorsProblem" {
  library {
    operator_type @op [latency<2>]
  }
  resource {
    resource_type @r [limit<1>]
  }
  graph {
    operation<@op> @p() uses[@r]
    operation<@op> @q() uses[@r]
  }
}

// CHECK-LABEL: ssp.instance of "ModuloProblem" [II<2>]
ssp.instance of "ModuloProblem" {
  library {
    operator_type @op [latency<2>]
  }
  resource {
    resource_type @r [limit<1>]
  }
  graph {
    operation<@op> @p() uses[@r]
    operation<@op> @q() uses[@r]
  }
}
