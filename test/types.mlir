// RUN: ssp-opt %s | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s | ssp-opt | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// RUN: ssp-opt %s --mlir-print-op-generic | ssp-opt | FileCheck %s --strict-whitespace

// The symbol name is always followed by a blank: without a property array a
// type op ends in a blank, and before discardable attributes stand two.
// CHECK-LABEL: ssp.library @operators {
// CHECK-NEXT: {{^    }}operator_type @bare {{$}}
// CHECK-NEXT: {{^    }}operator_type @props [latency<3>, incDelay<5.000000e-01 : f32>, outDelay<2.500000e-01 : f32>]{{$}}
// CHECK-NEXT: {{^    }}operator_type @attrs  {foo, sym_visibility = "private"}{{$}}
// CHECK-NEXT: {{^    }}operator_type @both [latency<1>] {foo = 1 : i32}{{$}}
// CHECK-NEXT: {{^    }}operator_type @"with blank" [latency<0>]{{$}}
// CHECK-NEXT: {{^    }}operator_type @prefixed {{$}}
// CHECK-NEXT: {{^  }}}
// GENERIC-LABEL: "ssp.library"() <{sym_name = "operators"}>
// GENERIC-NEXT: "ssp.operator_type"() <{sym_name = "bare"}> : () -> ()
// GENERIC-NEXT: "ssp.operator_type"() <{sspProperties = [#ssp.latency<3>, #ssp.incDelay<5.000000e-01 : f32>, #ssp.outDelay<2.500000e-01 : f32>], sym_name = "props"}> : () -> ()
// GENERIC-NEXT: "ssp.operator_type"() <{sym_name = "attrs"}> {foo, sym_visibility = "private"} : () -> ()
// GENERIC-NEXT: "ssp.operator_type"() <{sspProperties = [#ssp.latency<1>], sym_name = "both"}> {foo = 1 : i32} : () -> ()
// GENERIC-NEXT: "ssp.operator_type"() <{sspProperties = [#ssp.latency<0>], sym_name = "with blank"}> : () -> ()
// GENERIC-NEXT: "ssp.operator_type"() <{sym_name = "prefixed"}> : () -> ()
ssp.library @operators {
  operator_type @bare
  operator_type @props [latency<3>, incDelay<0.5 : f32>, outDelay<0.25 : f32>]
  operator_type @attrs {foo, sym_visibility = "private"}
  operator_type @both [latency<1>] {foo = 1 : i32}
  operator_type @"with blank" [latency<0>]
  ssp.operator_type @prefixed
}

// CHECK-LABEL: ssp.resource @resources {
// CHECK-NEXT: {{^    }}resource_type @bare {{$}}
// CHECK-NEXT: {{^    }}resource_type @limited [limit<2>]{{$}}
// CHECK-NEXT: {{^    }}resource_type @attrs  {foo}{{$}}
// GENERIC-LABEL: "ssp.resource"() <{sym_name = "resources"}>
// GENERIC-NEXT: "ssp.resource_type"() <{sym_name = "bare"}> : () -> ()
// GENERIC-NEXT: "ssp.resource_type"() <{sspProperties = [#ssp.limit<2>], sym_name = "limited"}> : () -> ()
// GENERIC-NEXT: "ssp.resource_type"() <{sym_name = "attrs"}> {foo} : () -> ()
ssp.resource @resources {
  resource_type @bare
  resource_type @limited [limit<2>]
  resource_type @attrs {foo}
}

// A property array given in the attribute dictionary moves into the
// property record and prints in its own position.
// CHECK-LABEL: ssp.library @from_dictionary {
// CHECK-NEXT: {{^    }}operator_type @a [latency<1>]{{$}}
ssp.library @from_dictionary {
  operator_type @a {sspProperties = [#ssp.latency<1>]}
}

// The same type name in two libraries does not clash.
// CHECK-LABEL: ssp.library @other {
// CHECK-NEXT: {{^    }}operator_type @bare {{$}}
ssp.library @other {
  operator_type @bare
}
