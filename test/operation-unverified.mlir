// The custom printer on ops that fail verification: dependences whose
// numbering the entry list cannot express go into the attribute dictionary,
// and the text reads back to the same properties.
// RUN: ssp-opt %s --mlir-very-unsafe-disable-verifier-on-parsing --verify-each=0 --mlir-print-assume-verified | FileCheck %s
// RUN: ssp-opt %s --mlir-very-unsafe-disable-verifier-on-parsing --verify-each=0 --mlir-print-assume-verified \
// RUN:   | ssp-opt --mlir-very-unsafe-disable-verifier-on-parsing --verify-each=0 --mlir-print-op-generic \
// RUN:   | FileCheck %s --check-prefix=GENERIC

// CHECK-LABEL: ssp.instance @unverified
// CHECK:         %[[A:.+]] = operation<> @a(){{$}}
// CHECK-NEXT:    operation<>(%[[A]]) {dependences = [#ssp.dependence<1 : [#ssp.dist<1>]>]}{{$}}
// CHECK-NEXT:    operation<>(%[[A]], %[[A]]) {dependences = [#ssp.dependence<1>, #ssp.dependence<0>]}{{$}}
// CHECK-NEXT:    operation<>(%[[A]]) {dependences = [#ssp.dependence<0>, #ssp.dependence<0>]}{{$}}
// CHECK-NEXT:    operation<>(%[[A]]) {dependences = [#ssp.dependence<0, @a>]}{{$}}
// CHECK-NEXT:    operation<>(%[[A]]) {dependences = [#ssp.dependence<2, @a>]}{{$}}
// CHECK-NEXT:    operation<>(%[[A]]) {dependences = [#ssp.dependence<1, @a>, #ssp.dependence<0>]}{{$}}
// CHECK-NEXT:    operation<>(%[[A]]) {dependences = [#ssp.dependence<4294967295>]}{{$}}
// CHECK-NEXT:    operation<>(%[[A]]) {dependences = [1, #ssp.dependence<0>]}{{$}}
// CHECK-NEXT:    operation<@nowhere>(%[[A]]) [t<1>] {dependences = [#ssp.dependence<3>], foo}{{$}}
// GENERIC-LABEL: sym_name = "unverified"
// GENERIC:       <{sym_name = "a"}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<1 : [#ssp.dist<1>]>]}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<1>, #ssp.dependence<0>]}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<0>, #ssp.dependence<0>]}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<0, @a>]}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<2, @a>]}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<1, @a>, #ssp.dependence<0>]}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<4294967295>]}>
// GENERIC-NEXT:  <{dependences = [1, #ssp.dependence<0>]}>
// GENERIC-NEXT:  <{dependences = [#ssp.dependence<3>], sspProperties = [#ssp.opr<@nowhere>, #ssp.t<1>]}> {foo}
ssp.instance @unverified of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // Out of bounds.
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<1 : [#ssp.dist<1>]>]}> : (none) -> ()
    // Decreasing, duplicate.
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<1>, #ssp.dependence<0>]}> : (none, none) -> ()
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<0>, #ssp.dependence<0>]}> : (none) -> ()
    // Interleaved, not consecutive, def-use after auxiliary.
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<0, @a>]}> : (none) -> ()
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<2, @a>]}> : (none) -> ()
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<1, @a>, #ssp.dependence<0>]}> : (none) -> ()
    // Negative as a signed 32-bit index.
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<4294967295>]}> : (none) -> ()
    // Not a dependence.
    "ssp.operation"(%0) <{dependences = [1, #ssp.dependence<0>]}> : (none) -> ()
    // Together with the other elements of the form.
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<3>], sspProperties = [#ssp.t<1>, #ssp.opr<@nowhere>]}> {foo} : (none) -> ()
  }
}
