// Custom syntax of ssp.operation: every element of the textual form, exact
// spacing, and round trips custom -> custom and custom -> generic -> custom.
// RUN: ssp-opt %s | FileCheck %s --strict-whitespace --check-prefixes=CHECK,ONCE
// RUN: ssp-opt %s | ssp-opt | FileCheck %s --strict-whitespace --check-prefixes=CHECK,TWICE
// RUN: ssp-opt %s --mlir-print-op-generic | ssp-opt | FileCheck %s --strict-whitespace --check-prefixes=CHECK,ONCE
// What the parser stores:
// RUN: ssp-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// What reads back from the custom form, where it differs from the input:
// RUN: ssp-opt %s | ssp-opt --mlir-print-op-generic | FileCheck %s --check-prefix=REPARSED

// All elements at once: linked operator type, name, a def-use dependence
// with properties (full form), an auxiliary one (compact form), uses and a
// trailing property array.
// CHECK-LABEL: ssp.instance @elements
// CHECK:         %[[OP0:.+]] = operation<> @op0(){{$}}
// CHECK-NEXT:    operation<@mul> @op1(%[[OP0]] [#ssp.dist<1>], @op0 [dist<2>]) uses[@mem] [t<3>]{{$}}
// GENERIC-LABEL: sym_name = "elements"
// GENERIC:       "ssp.operation"() <{sym_name = "op0"}> : () -> none
// GENERIC-NEXT:  "ssp.operation"(%{{.+}}) <{dependences = [#ssp.dependence<0 : [#ssp.dist<1>]>, #ssp.dependence<1, @op0 : [#ssp.dist<2>]>], sspProperties = [#ssp.opr<@mul>, #ssp.rsrcs<[@mem]>, #ssp.t<3>], sym_name = "op1"}> : (none) -> none
ssp.instance @elements of "Problem" {
  library {
    operator_type @mul [latency<3>]
  }
  graph {
    %0 = operation<> @op0()
    %1 = operation<@mul> @op1(%0 [#ssp.dist<1>], @op0 [dist<2>]) uses[@mem] [t<3>]
  }
}

// Spacing: nothing but `<>()` for an empty op; a blank after the entry list
// whenever `sspProperties` exists, even if all of it stands elsewhere; blanks
// on input are free.
// CHECK-LABEL: ssp.instance @spacing
// CHECK:         %[[A:.+]] = operation<>(){{$}}
// CHECK-NEXT:    operation<@mul>(%[[A]]) {{$}}
// CHECK-NEXT:    operation<@mul>(%[[A]], %[[A]] [#ssp.dist<1>]) uses[@a, @b::@c] [t<1>]{{$}}
// CHECK-NEXT:    operation<>() {foo = 1 : i32}{{$}}
// CHECK-NEXT:    operation<@mul>()  {foo = 1 : i32}{{$}}
// GENERIC-LABEL: sym_name = "spacing"
// GENERIC:       "ssp.operation"() : () -> none
// GENERIC-NEXT:  "ssp.operation"(%{{.+}}) <{sspProperties = [#ssp.opr<@mul>]}> : (none) -> ()
ssp.instance @spacing of "Problem" {
  library {
    operator_type @mul [latency<3>]
  }
  graph {
    %0 = operation<>()
    operation<@mul>(%0)
    operation < @mul > ( %0 , %0 [ #ssp.dist<1> ] ) uses [ @a , @b::@c ] [ t<1> ]
    operation<>() {foo = 1 : i32}
    operation<@mul>() {foo = 1 : i32}
  }
}

// Entries are numbered in text order across both kinds; SSA entries
// without properties make no dependence.
// CHECK-LABEL: ssp.instance @numbering
// CHECK:         operation<>(%{{.+}}, @a, @b [dist<1>]){{$}}
// CHECK-NEXT:    operation<> @c(@a, @b, @a [dist<3>]){{$}}
// GENERIC-LABEL: sym_name = "numbering"
// GENERIC:       "ssp.operation"(%{{.+}}) <{dependences = [#ssp.dependence<1, @a>, #ssp.dependence<2, @b : [#ssp.dist<1>]>]}> : (none) -> ()
// GENERIC-NEXT:  "ssp.operation"() <{dependences = [#ssp.dependence<0, @a>, #ssp.dependence<1, @b>, #ssp.dependence<2, @a : [#ssp.dist<3>]>], sym_name = "c"}> : () -> ()
ssp.instance @numbering of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    operation<> @b()
    operation<>(%0, @a, @b [dist<1>])
    operation<> @c(@a, @b, @a [dist<3>])
  }
}

// Both property-array forms are read in both places; an operand prints its
// array in full form, a symbol in compact form. Other dialects' attributes
// stay in long form.
// CHECK-LABEL: ssp.instance @forms
// CHECK:         operation<>(%[[X:.+]] [#ssp.dist<1>, #ssp.latency<2>], @x [dist<1>, latency<2>]){{$}}
// CHECK-NEXT:    operation<>(%[[X]] [#ssp.dist<1>, "note", 5 : i32], @x [dist<1>, "note", 5 : i32]){{$}}
ssp.instance @forms of "Problem" {
  library {}
  graph {
    %0 = operation<> @x()
    operation<>(%0 [dist<1>, #ssp.latency<2>], @x [#ssp.dist<1>, latency<2>])
    operation<>(%0 [#ssp.dist<1>, "note", 5 : i32], @x [dist<1>, "note", 5 : i32])
  }
}

// Nested references are allowed in `uses`; an empty `uses[]` is stored but
// not printed, and the op reads back without it. Resource types are not
// resolved.
// CHECK-LABEL: ssp.instance @uses
// CHECK:         operation<>() uses[@lib::@mem] {{$}}
// ONCE-NEXT:     operation<>() {{$}}
// TWICE-NEXT:    operation<>(){{$}}
// CHECK-NEXT:    operation<>() [t<1>]{{$}}
// GENERIC-LABEL: sym_name = "uses"
// GENERIC:       <{sspProperties = [#ssp.rsrcs<[@lib::@mem]>]}>
// GENERIC-NEXT:  <{sspProperties = [#ssp.rsrcs<[]>]}>
// GENERIC-NEXT:  <{sspProperties = [#ssp.rsrcs<[]>, #ssp.t<1>]}>
// REPARSED-LABEL: sym_name = "uses"
// REPARSED:       <{sspProperties = [#ssp.rsrcs<[@lib::@mem]>]}>
// REPARSED-NEXT:  "ssp.operation"() : () -> ()
// REPARSED-NEXT:  <{sspProperties = [#ssp.t<1>]}>
ssp.instance @uses of "Problem" {
  library {}
  graph {
    operation<>() uses[@lib::@mem]
    operation<>() uses[]
    operation<>() uses[] [t<1>]
  }
}

// Result lists declare the results, all of type none; `%r#n` uses work.
// Names that need quotes keep them.
// CHECK-LABEL: ssp.instance @results_and_names
// CHECK:         %[[R:.+]]:3 = operation<> @"a b"(){{$}}
// CHECK-NEXT:    operation<>(%[[R]]#2, @"a b" [dist<1>]){{$}}
// GENERIC-LABEL: sym_name = "results_and_names"
// GENERIC:       "ssp.operation"() <{sym_name = "a b"}> : () -> (none, none, none)
ssp.instance @results_and_names of "Problem" {
  library {}
  graph {
    %r:3 = operation<> @"a b"()
    operation<>(%r#2, @"a b" [dist<1>])
  }
}

// The trailing array keeps its order; only the first linked operator type
// and linked resource types stand in their own places, the others stay in
// the array. Reading back moves the first two to the front.
// CHECK-LABEL: ssp.instance @property_order
// CHECK:         operation<@mul>() uses[@m] [t<1>, opr<@add>, rsrcs<[@n]>, latency<2>]{{$}}
// GENERIC-LABEL: sym_name = "property_order"
// GENERIC:       sspProperties = [#ssp.t<1>, #ssp.opr<@mul>, #ssp.opr<@add>, #ssp.rsrcs<[@m]>, #ssp.rsrcs<[@n]>, #ssp.latency<2>]
// REPARSED-LABEL: sym_name = "property_order"
// REPARSED:       sspProperties = [#ssp.opr<@mul>, #ssp.rsrcs<[@m]>, #ssp.t<1>, #ssp.opr<@add>, #ssp.rsrcs<[@n]>, #ssp.latency<2>]
ssp.instance @property_order of "Problem" {
  library {
    operator_type @mul [latency<3>]
    operator_type @add [latency<1>]
  }
  graph {
    "ssp.operation"() <{sspProperties = [#ssp.t<1>, #ssp.opr<@mul>, #ssp.opr<@add>, #ssp.rsrcs<[@m]>, #ssp.rsrcs<[@n]>, #ssp.latency<2>]}> : () -> ()
  }
}

// Valid contents that the custom form cannot write as they are, given in
// generic form. Empty arrays of dependences print without the array (an
// auxiliary one with its blank) and read back without it; an empty
// `dependences` or `sspProperties` reads back as absent. Linked resource
// types that `uses[...]` cannot hold, and an empty one that a later one
// would replace as the first, stay in the trailing array.
// CHECK-LABEL: ssp.instance @generic_only
// CHECK:         operation<>(%[[S:.+]]){{$}}
// ONCE-NEXT:     operation<>(%[[S]], @s ){{$}}
// TWICE-NEXT:    operation<>(%[[S]], @s){{$}}
// CHECK-NEXT:    operation<>(%[[S]]){{$}}
// ONCE-NEXT:     operation<>() {{$}}
// TWICE-NEXT:    operation<>(){{$}}
// CHECK-NEXT:    operation<>() [rsrcs<[]>, rsrcs<[@m]>]{{$}}
// CHECK-NEXT:    operation<>() [rsrcs<[5]>, rsrcs<[@m]>]{{$}}
// CHECK-NEXT:    operation<>() uses[@n] [rsrcs<[@m]>]{{$}}
// REPARSED-LABEL: sym_name = "generic_only"
// REPARSED:       "ssp.operation"(%{{.+}}) : (none) -> ()
// REPARSED-NEXT:  "ssp.operation"(%{{.+}}) <{dependences = [#ssp.dependence<1, @s>]}> : (none) -> ()
// REPARSED-NEXT:  "ssp.operation"(%{{.+}}) : (none) -> ()
// REPARSED-NEXT:  "ssp.operation"() : () -> ()
// REPARSED-NEXT:  <{sspProperties = [#ssp.rsrcs<[]>, #ssp.rsrcs<[@m]>]}>
// REPARSED-NEXT:  <{sspProperties = [#ssp.rsrcs<[5]>, #ssp.rsrcs<[@m]>]}>
// REPARSED-NEXT:  <{sspProperties = [#ssp.rsrcs<[@n]>, #ssp.rsrcs<[@m]>]}>
ssp.instance @generic_only of "Problem" {
  library {}
  graph {
    %0 = "ssp.operation"() <{sym_name = "s"}> : () -> none
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<0 : []>]}> : (none) -> ()
    "ssp.operation"(%0) <{dependences = [#ssp.dependence<0 : []>, #ssp.dependence<1, @s : []>]}> : (none) -> ()
    "ssp.operation"(%0) <{dependences = []}> : (none) -> ()
    "ssp.operation"() <{sspProperties = []}> : () -> ()
    "ssp.operation"() <{sspProperties = [#ssp.rsrcs<[]>, #ssp.rsrcs<[@m]>]}> : () -> ()
    "ssp.operation"() <{sspProperties = [#ssp.rsrcs<[5]>, #ssp.rsrcs<[@m]>]}> : () -> ()
    "ssp.operation"() <{sspProperties = [#ssp.rsrcs<[@n]>, #ssp.rsrcs<[@m]>]}> : () -> ()
  }
}

// The dialect prefix may be written; inside a graph it is not printed.
// CHECK-LABEL: ssp.instance @prefixed
// CHECK:         operation<>(){{$}}
ssp.instance @prefixed of "Problem" {
  library {}
  graph {
    ssp.operation<>()
  }
}
