// RUN: ssp-opt %s | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s | ssp-opt | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// RUN: ssp-opt %s --mlir-print-op-generic | ssp-opt | FileCheck %s --strict-whitespace

// The graph has no properties: its generic form has no property dictionary.
// CHECK-LABEL: ssp.instance @empty of "P"  {
// CHECK-NEXT: {{^    }}library {{{$}}
// CHECK-NEXT: {{^    }}}{{$}}
// CHECK-NEXT: {{^    }}graph {{{$}}
// CHECK-NEXT: {{^    }}}{{$}}
// CHECK-NEXT: {{^  }}}{{$}}
// GENERIC-LABEL: <{problemName = "P", sym_name = "empty"}>
// GENERIC: "ssp.graph"() ({
// GENERIC-NEXT: ^bb0:
// GENERIC-NEXT: }) : () -> ()
ssp.instance @empty of "P" {
  library {}
  ssp.graph {}
}

// Discardable attributes print after the body; operations with distinct
// names, and anonymous ones, share the graph's symbol table.
// CHECK-LABEL: ssp.instance @named of "P"  {
// CHECK:      {{^    }}graph {{{$}}
// CHECK-NEXT: {{^      }}%[[A:.+]] = operation<> @a(){{$}}
// CHECK-NEXT: {{^      }}operation<> @b(%[[A]]){{$}}
// CHECK-NEXT: {{^      }}operation<>(){{$}}
// CHECK-NEXT: {{^      }}operation<>(){{$}}
// CHECK-NEXT: {{^    }}} {foo, note = "x"}{{$}}
// GENERIC-LABEL: <{problemName = "P", sym_name = "named"}>
// GENERIC: "ssp.graph"() ({
// GENERIC: }) {foo, note = "x"} : () -> ()
ssp.instance @named of "P" {
  library {}
  graph {
    %0 = operation<> @a()
    operation<> @b(%0)
    operation<>()
    operation<>()
  } {foo, note = "x"}
}
