// RUN: ssp-opt %s | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s | ssp-opt | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// RUN: ssp-opt %s --mlir-print-op-generic | ssp-opt | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s | ssp-opt --mlir-print-op-generic | FileCheck %s --check-prefix=REPARSED

// Without a property array two blanks stand between the problem name and
// the body; the dialect's ops inside print without prefix.
// CHECK-LABEL: {{^}}module {
// CHECK-NEXT: {{^  }}ssp.instance of "Problem"  {{{$}}
// CHECK-NEXT: {{^    }}library {{{$}}
// CHECK-NEXT: {{^      }}operator_type @add [latency<1>]{{$}}
// CHECK-NEXT: {{^    }}}{{$}}
// CHECK-NEXT: {{^    }}graph {{{$}}
// CHECK-NEXT: {{^    }}}{{$}}
// CHECK-NEXT: {{^  }}}{{$}}
// GENERIC-LABEL: "builtin.module"
// GENERIC-NEXT: "ssp.instance"() <{problemName = "Problem"}> ({
// GENERIC-NEXT: "ssp.library"() ({
// GENERIC-NEXT: "ssp.operator_type"()
// GENERIC-NEXT: }) : () -> ()
// GENERIC-NEXT: "ssp.graph"() ({
ssp.instance of "Problem" {
  ssp.library {
    ssp.operator_type @add [latency<1>]
  }
  ssp.graph {}
}

// With an array, one blank stands on each side of it.
// CHECK-NEXT: {{^  }}ssp.instance @modulo of "ModuloProblem" [II<2>, 5 : i32] {{{$}}
// GENERIC: "ssp.instance"() <{problemName = "ModuloProblem", sspProperties = [#ssp.II<2>, 5 : i32], sym_name = "modulo"}> ({
ssp.instance @modulo of "ModuloProblem" [II<2>, 5 : i32] {
  library {}
  graph {}
}

// An empty array prints as nothing and reads back as no array; an array in
// the attribute dictionary prints in the array position.
// CHECK-LABEL: ssp.instance @empty_array of "P"  {{{$}}
// CHECK-LABEL: ssp.instance @dict_array of "P" [II<3>] {{{$}}
// GENERIC: <{problemName = "P", sspProperties = [], sym_name = "empty_array"}>
// GENERIC: <{problemName = "P", sspProperties = [#ssp.II<3>], sym_name = "dict_array"}>
// REPARSED: <{problemName = "P", sym_name = "empty_array"}>
// REPARSED: <{problemName = "P", sspProperties = [#ssp.II<3>], sym_name = "dict_array"}>
ssp.instance @empty_array of "P" {
  library {}
  graph {}
} {sspProperties = []}
ssp.instance @dict_array of "P" {
  library {}
  graph {}
} {sspProperties = [#ssp.II<3>]}

// The problem name is free text, printed escaped; discardable attributes
// print after the body; any amount of whitespace is accepted.
// CHECK-LABEL: ssp.instance @"quoted name" of "a \22b\22\0A"  {{{$}}
// CHECK:      {{^  }}} {foo, note = 1 : i32}{{$}}
// GENERIC: <{problemName = "a \22b\22\0A", sym_name = "quoted name"}>
// GENERIC: {foo, note = 1 : i32} : () -> ()
ssp.instance   @"quoted name"   of
    "a \"b\"\n"{
  library {}
  graph {}
}   {foo, note = 1 : i32}

//===----------------------------------------------------------------------===//
// Containment: one library, later one graph; resource libraries and other
// ops anywhere, in any number
//===----------------------------------------------------------------------===//

// CHECK-LABEL: ssp.instance @library_resource_graph
// CHECK-NEXT: {{^    }}library {{{$}}
// CHECK:      {{^    }}resource {{{$}}
// CHECK:      {{^    }}graph {{{$}}
ssp.instance @library_resource_graph of "P" {
  library {}
  resource {}
  graph {}
}

// CHECK-LABEL: ssp.instance @resource_library_graph
// CHECK-NEXT: {{^    }}resource {{{$}}
ssp.instance @resource_library_graph of "P" {
  resource {}
  library {}
  graph {}
}

// CHECK-LABEL: ssp.instance @library_graph_resource
// CHECK:      {{^    }}graph {{{$}}
// CHECK-NEXT: {{^    }}}{{$}}
// CHECK-NEXT: {{^    }}resource {{{$}}
ssp.instance @library_graph_resource of "P" {
  library {}
  graph {}
  resource {}
}

// CHECK-LABEL: ssp.instance @three_resources
// CHECK-NEXT: {{^    }}resource @a {{{$}}
// CHECK:      {{^    }}resource {{{$}}
// CHECK:      {{^    }}resource @b {{{$}}
ssp.instance @three_resources of "P" {
  resource @a {}
  library {}
  resource {}
  graph {}
  resource @b {}
}

// Ops of other kinds are not looked at, and a library nested deeper does not
// count.
// CHECK-LABEL: ssp.instance @other_ops
// CHECK-NEXT: arith.constant
// CHECK-NEXT: {{^    }}resource {{{$}}
// CHECK-NEXT: {{^      }}library {{{$}}
ssp.instance @other_ops of "P" {
  %0 = arith.constant 0 : i32
  resource {
    library {}
  }
  library {}
  graph {}
}

// An anonymous instance may stand in a function body.
// CHECK-LABEL: func.func @in_function() {
// CHECK-NEXT: {{^    }}ssp.instance of "P"  {{{$}}
func.func @in_function() {
  ssp.instance of "P" {
    library {}
    graph {}
  }
  return
}
