// RUN: ssp-opt %s | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s | ssp-opt | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// RUN: ssp-opt %s --mlir-print-op-generic | ssp-opt | FileCheck %s --strict-whitespace

// An anonymous library prints a single blank before its body.
// CHECK-LABEL: {{^}}module {
// CHECK-NEXT: {{^  }}ssp.library {{{$}}
// CHECK-NEXT: {{^  }}}{{$}}
// GENERIC-LABEL: "builtin.module"
// GENERIC-NEXT: "ssp.library"() ({
// GENERIC-NEXT: ^bb0:
// GENERIC-NEXT: }) : () -> ()
ssp.library {}

// CHECK-NEXT: {{^  }}ssp.resource {{{$}}
// CHECK-NEXT: {{^  }}}{{$}}
// GENERIC-NEXT: "ssp.resource"() ({
// GENERIC-NEXT: ^bb0:
// GENERIC-NEXT: }) : () -> ()
ssp.resource {}

// CHECK-NEXT: {{^  }}ssp.library @ops {{{$}}
// CHECK-NEXT: {{^    }}operator_type @add [latency<1>]{{$}}
// CHECK-NEXT: {{^  }}}{{$}}
// GENERIC-NEXT: "ssp.library"() <{sym_name = "ops"}> ({
// GENERIC-NEXT: "ssp.operator_type"() <{sspProperties = [#ssp.latency<1>], sym_name = "add"}> : () -> ()
// GENERIC-NEXT: }) : () -> ()
ssp.library @ops {
  operator_type @add [latency<1>]
}

// CHECK-NEXT: {{^  }}ssp.resource @units {{{$}}
// CHECK-NEXT: {{^    }}resource_type @alu [limit<2>]{{$}}
// CHECK-NEXT: {{^  }}}{{$}}
// GENERIC-NEXT: "ssp.resource"() <{sym_name = "units"}> ({
// GENERIC-NEXT: "ssp.resource_type"() <{sspProperties = [#ssp.limit<2>], sym_name = "alu"}> : () -> ()
// GENERIC-NEXT: }) : () -> ()
ssp.resource @units {
  resource_type @alu [limit<2>]
}

// A string `sym_name` in the dictionary is the library's name; discardable
// attributes print after the body.
// CHECK-NEXT: {{^  }}ssp.library @from_dict {{{$}}
// CHECK-NEXT: {{^  }}}{{$}}
// CHECK-NEXT: {{^  }}ssp.resource @"with blank" {{{$}}
// CHECK-NEXT: {{^  }}} {foo, sym_visibility = "private"}{{$}}
// GENERIC-NEXT: "ssp.library"() <{sym_name = "from_dict"}>
// GENERIC: "ssp.resource"() <{sym_name = "with blank"}> ({
// GENERIC-NEXT: ^bb0:
// GENERIC-NEXT: }) {foo, sym_visibility = "private"} : () -> ()
ssp.library {} {sym_name = "from_dict"}
ssp.resource @"with blank" {} {foo, sym_visibility = "private"}

// Libraries stand anywhere: anonymous in a function body, named inside an
// instance or inside another library, which are symbol tables.
// CHECK-LABEL: func.func @anonymous_in_function() {
// CHECK-NEXT: {{^    }}ssp.library {{{$}}
// CHECK-NEXT: {{^      }}operator_type @t {{$}}
// CHECK-NEXT: {{^    }}}{{$}}
// CHECK-NEXT: {{^    }}ssp.resource {{{$}}
func.func @anonymous_in_function() {
  ssp.library {
    ssp.operator_type @t
  }
  ssp.resource {}
  return
}

// CHECK-LABEL: ssp.library @outer {
// CHECK-NEXT: {{^    }}library @inner {{{$}}
// CHECK-NEXT: {{^      }}operator_type @t {{$}}
// CHECK:      {{^    }}resource @res {{{$}}
ssp.library @outer {
  ssp.library @inner {
    operator_type @t
  }
  ssp.resource @res {}
}

// CHECK-LABEL: ssp.instance @holder of "P"  {
// CHECK-NEXT: {{^    }}library @lib {{{$}}
// CHECK:      {{^    }}resource @res {{{$}}
ssp.instance @holder of "P" {
  library @lib {}
  resource @res {}
  graph {}
}
