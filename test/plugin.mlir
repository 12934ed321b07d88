// The packaged mlir-opt loads the dialect from the shared library.
// RUN: %mlir_opt --allow-unregistered-dialect --load-dialect-plugin=%ssp_plugin %s | FileCheck %s

// CHECK-LABEL: "test.attributes"
// CHECK-SAME: dependence = #ssp.dependence<2, @load : []>
// CHECK-SAME: latency = #ssp.latency<3>
"test.attributes"() {latency = #ssp.latency<3>, dependence = #ssp.dependence<2, @load : []>} : () -> ()

// CHECK-LABEL: ssp.instance @plugin of "Problem"  {
// CHECK-NEXT:    library {
// CHECK-NEXT:      operator_type @add [latency<1>]
// CHECK:         graph {
// CHECK-NEXT:      %[[A:.+]] = operation<@add> @a() [t<0>]
// CHECK-NEXT:      operation<@add>(%[[A]]) [t<1>]
ssp.instance @plugin of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %0 = operation<@add> @a() [t<0>]
    operation<@add>(%0) [t<1>]
  }
}
