// Whole problem instances survive bytecode: written and read by ssp-opt, and
// across ssp-opt and the packaged mlir-opt with the dialect plugin.
// RUN: ssp-opt --emit-bytecode %s | ssp-opt | FileCheck %s
// RUN: ssp-opt --emit-bytecode %s | %mlir_opt --load-dialect-plugin=%ssp_plugin | FileCheck %s
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --emit-bytecode %s | ssp-opt | FileCheck %s

// The text read back from bytecode is the text printed directly, in custom
// and in generic form (the generic form shows every property as stored).
// RUN: ssp-opt %s > %t.txt
// RUN: ssp-opt --emit-bytecode %s | ssp-opt > %t.bc.txt
// RUN: diff %t.txt %t.bc.txt
// RUN: ssp-opt --mlir-print-op-generic %s > %t.generic.txt
// RUN: ssp-opt --emit-bytecode %s | ssp-opt --mlir-print-op-generic > %t.bc.generic.txt
// RUN: diff %t.generic.txt %t.bc.generic.txt

// CHECK-LABEL: ssp.instance @full of "ModuloProblem" [II<3>, 7 : i32] {
// CHECK-NEXT:    library @ops {
// CHECK-NEXT:      operator_type @load [latency<1>, incDelay<0.000000e+00 : f32>, outDelay<5.000000e-01 : f32>]
// CHECK-NEXT:      operator_type @mul [latency<3>]
// CHECK-NEXT:      operator_type @bare
// CHECK-NEXT:    }
// CHECK-NEXT:    resource @rsrc {
// CHECK-NEXT:      resource_type @port [limit<1>]
// CHECK-NEXT:      resource_type @any
// CHECK-NEXT:    }
// CHECK-NEXT:    resource {
// CHECK-NEXT:    }
// CHECK-NEXT:    graph {
// CHECK-NEXT:      %[[LD:.+]] = operation<@load> @ld() uses[@port] [t<0>, z<2.500000e-01 : f32>]
// CHECK-NEXT:      %[[M:.+]]:2 = operation<@mul> @m(%[[LD]] [#ssp.dist<1>], @ld [dist<2>]) [t<1>]
// CHECK-NEXT:      operation<@ops::@mul>(%[[M]]#0, %[[M]]#1, @m) {keep = "discardable"}
// CHECK-NEXT:      operation<@outer::@outside>()
// CHECK-NEXT:    }
// CHECK-NEXT:  } {note = 1 : i64}
ssp.instance @full of "ModuloProblem" [II<3>, 7 : i32] {
  library @ops {
    operator_type @load [latency<1>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
    operator_type @mul [latency<3>]
    operator_type @bare
  }
  resource @rsrc {
    resource_type @port [limit<1>]
    resource_type @any
  }
  resource {
  }
  graph {
    %0 = operation<@load> @ld() uses[@port] [t<0>, z<0.25 : f32>]
    %1:2 = operation<@mul> @m(%0 [#ssp.dist<1>], @ld [dist<2>]) [t<1>]
    operation<@ops::@mul>(%1#0, %1#1, @m) {keep = "discardable"}
    operation<@outer::@outside>()
  }
} {note = 1 : i64}

// CHECK-LABEL: ssp.library @outer {
// CHECK-NEXT:    operator_type @outside [latency<0>]
// CHECK-NEXT:  }
ssp.library @outer {
  operator_type @outside [latency<0>]
}

// An instance with nothing optional: no name, no properties, empty bodies.
// CHECK-LABEL: ssp.instance of "Problem" {
// CHECK-NEXT:    library {
// CHECK-NEXT:    }
// CHECK-NEXT:    graph {
// CHECK-NEXT:    }
// CHECK-NEXT:  }
ssp.instance of "Problem" {
  library {
  }
  graph {
  }
}

// Empty arrays are stored, not dropped; the generic form shows them.
// CHECK-LABEL: ssp.instance @empty_arrays of "Problem" {
// CHECK:         operator_type @t
// CHECK:         operation<@t>()
"ssp.instance"() <{problemName = "Problem", sspProperties = [], sym_name = "empty_arrays"}> ({
  "ssp.library"() ({
    "ssp.operator_type"() <{sspProperties = [], sym_name = "t"}> : () -> ()
  }) : () -> ()
  "ssp.graph"() ({
    "ssp.operation"() <{dependences = [], sspProperties = [#ssp.opr<@t>]}> : () -> ()
  }) : () -> ()
}) : () -> ()
