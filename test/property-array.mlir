// RUN: ssp-opt %s | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s | ssp-opt | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// RUN: ssp-opt %s --mlir-print-op-generic | ssp-opt | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s | ssp-opt --mlir-print-op-generic | FileCheck %s --check-prefix=REPARSED

// The dialect's attributes print in short form, whether they were written in
// short or in full form; all other attributes keep MLIR's generic form.
// CHECK-LABEL: ssp.library @forms {
// CHECK-NEXT: {{^    }}operator_type @mixed [latency<1>, t<2>, 5 : i32]{{$}}
// CHECK-NEXT: {{^    }}operator_type @all [opr<@x>, rsrcs<[@a, @b]>, t<1>, latency<2>, dist<3>, II<4>, z<5.000000e-01 : f32>, incDelay<1.000000e+00 : f64>, outDelay<2.000000e+00 : f16>, limit<5>]{{$}}
// CHECK-NEXT: {{^    }}operator_type @deps [dependence<0>, dependence<1, @x : [#ssp.dist<1>]>]{{$}}
// CHECK-NEXT: {{^    }}operator_type @foreign ["s", @sym, unit, [1, 2], {k = 1 : i64}, 7 : i32, 1.500000e+00 : f32]{{$}}
// CHECK-NEXT: {{^    }}operator_type @repeated [latency<1>, latency<1>, latency<2>]{{$}}
// CHECK-NEXT: {{^    }}operator_type @blanks [latency<1>, t<2>]{{$}}
// GENERIC-LABEL: "ssp.library"() <{sym_name = "forms"}>
// GENERIC-NEXT: <{sspProperties = [#ssp.latency<1>, #ssp.t<2>, 5 : i32], sym_name = "mixed"}>
// GENERIC-NEXT: <{sspProperties = [#ssp.opr<@x>, #ssp.rsrcs<[@a, @b]>, #ssp.t<1>, #ssp.latency<2>, #ssp.dist<3>, #ssp.II<4>, #ssp.z<5.000000e-01 : f32>, #ssp.incDelay<1.000000e+00 : f64>, #ssp.outDelay<2.000000e+00 : f16>, #ssp.limit<5>], sym_name = "all"}>
// GENERIC-NEXT: <{sspProperties = [#ssp.dependence<0>, #ssp.dependence<1, @x : [#ssp.dist<1>]>], sym_name = "deps"}>
// GENERIC-NEXT: <{sspProperties = ["s", @sym, unit, [1, 2], {k = 1 : i64}, 7 : i32, 1.500000e+00 : f32], sym_name = "foreign"}>
// GENERIC-NEXT: <{sspProperties = [#ssp.latency<1>, #ssp.latency<1>, #ssp.latency<2>], sym_name = "repeated"}>
// GENERIC-NEXT: <{sspProperties = [#ssp.latency<1>, #ssp.t<2>], sym_name = "blanks"}>
ssp.library @forms {
  operator_type @mixed [latency<1>, #ssp.t<2>, 5 : i32]
  operator_type @all [opr<@x>, rsrcs<[@a, @b]>, t<1>, latency<2>, dist<3>, II<4>, z<0.5 : f32>, incDelay<1.0 : f64>, outDelay<2.0 : f16>, limit<5>]
  operator_type @deps [dependence<0>, #ssp.dependence<1, @x : [#ssp.dist<1>]>]
  operator_type @foreign ["s", @sym, unit, [1, 2], {k = 1}, 7 : i32, 1.5 : f32]
  operator_type @repeated [latency<1>, #ssp.latency<1>, latency<2>]
  operator_type @blanks [  latency<1>  ,
                           t<2> ]
}

// An empty array prints as nothing, so the reparsed op has no property
// array at all.
// CHECK-LABEL: ssp.library @empty {
// CHECK-NEXT: {{^    }}operator_type @a {{$}}
// CHECK-NEXT: {{^    }}operator_type @b {{$}}
// GENERIC-LABEL: "ssp.library"() <{sym_name = "empty"}>
// GENERIC-NEXT: "ssp.operator_type"() <{sspProperties = [], sym_name = "a"}>
// GENERIC-NEXT: "ssp.operator_type"() <{sym_name = "b"}>
// REPARSED-LABEL: "ssp.library"() <{sym_name = "empty"}>
// REPARSED-NEXT: "ssp.operator_type"() <{sym_name = "a"}>
ssp.library @empty {
  operator_type @a {sspProperties = []}
  operator_type @b
}
