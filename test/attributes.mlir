// RUN: ssp-opt --allow-unregistered-dialect %s | FileCheck %s
// The printed form parses back to the same attributes, also through bytecode.
// RUN: ssp-opt --allow-unregistered-dialect %s | ssp-opt --allow-unregistered-dialect | FileCheck %s
// RUN: ssp-opt --allow-unregistered-dialect --emit-bytecode %s | ssp-opt --allow-unregistered-dialect | FileCheck %s

// CHECK-LABEL: "test.unsigned"
// CHECK-SAME: {a = #ssp.t<0>, b = #ssp.latency<3>, c = #ssp.dist<1>, d = #ssp.II<2>, e = #ssp.limit<4294967295>}
"test.unsigned"() {
  a = #ssp.t<0>,
  b = #ssp.latency<3>,
  c = #ssp.dist<1>,
  d = #ssp.II<2>,
  e = #ssp.limit<4294967295>
} : () -> ()

// Any spelling the integer parser takes prints in decimal.
// CHECK-LABEL: "test.integer_spellings"
// CHECK-SAME: {a = #ssp.latency<16>, b = #ssp.latency<0>, c = #ssp.latency<1>, d = #ssp.latency<0>}
"test.integer_spellings"() {
  a = #ssp.latency<0x10>,
  b = #ssp.latency<-0>,
  c = #ssp.latency<true>,
  d = #ssp.latency<false>
} : () -> ()

// A float value keeps its own type; a bare literal is an f64.
// CHECK-LABEL: "test.float"
// CHECK-SAME: {a = #ssp.z<1.000000e+00 : f64>, b = #ssp.incDelay<2.500000e+00 : f32>, c = #ssp.outDelay<-5.000000e-01 : f16>, d = #ssp.z<0x7FC00000 : f32>}
"test.float"() {
  a = #ssp.z<1.0>,
  b = #ssp.incDelay<2.5 : f32>,
  c = #ssp.outDelay<-0.5 : f16>,
  d = #ssp.z<0x7FC00000 : f32>
} : () -> ()

// CHECK-LABEL: "test.symbol"
// CHECK-SAME: {a = #ssp.opr<@add>, b = #ssp.opr<@lib::@add>}
"test.symbol"() {a = #ssp.opr<@add>, b = #ssp.opr<@lib::@add>} : () -> ()

// The elements of the resource list are not checked.
// CHECK-LABEL: "test.array"
// CHECK-SAME: {a = #ssp.rsrcs<[]>, b = #ssp.rsrcs<[5]>, c = #ssp.rsrcs<[@mem, @port]>, d = #ssp.rsrcs<[#ssp.latency<1>, "x"]>}
"test.array"() {
  a = #ssp.rsrcs<[]>,
  b = #ssp.rsrcs<[5]>,
  c = #ssp.rsrcs<[@mem, @port]>,
  d = #ssp.rsrcs<[#ssp.latency<1>, "x"]>
} : () -> ()

// Null and empty properties are kept apart; properties stand in long form.
// CHECK-LABEL: "test.dependence"
// CHECK-SAME: a = #ssp.dependence<0>
// CHECK-SAME: b = #ssp.dependence<2, @load>
// CHECK-SAME: c = #ssp.dependence<0 : [#ssp.dist<1>]>
// CHECK-SAME: d = #ssp.dependence<2, @load : []>
// CHECK-SAME: e = #ssp.dependence<0 : []>
// CHECK-SAME: f = #ssp.dependence<4294967295, @x : [#ssp.dist<3>, 5 : i32, #ssp.dependence<1>]>
"test.dependence"() {
  a = #ssp.dependence<0>,
  b = #ssp.dependence<2, @load>,
  c = #ssp.dependence<0 : [#ssp.dist<1>]>,
  d = #ssp.dependence<2, @load : []>,
  e = #ssp.dependence<0 : []>,
  f = #ssp.dependence<4294967295, @x : [#ssp.dist<3>, 5 : i32, #ssp.dependence<1>]>
} : () -> ()
