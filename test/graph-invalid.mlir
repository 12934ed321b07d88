// RUN: ssp-opt -split-input-file -verify-diagnostics %s

//===----------------------------------------------------------------------===//
// Parent
//===----------------------------------------------------------------------===//

// expected-error @+1 {{'ssp.graph' op expects parent op 'ssp.instance'}}
ssp.graph {}

// -----

func.func @f() {
  // expected-error @+1 {{'ssp.graph' op expects parent op 'ssp.instance'}}
  ssp.graph {}
  return
}

// -----

ssp.library {
  // expected-error @+1 {{'ssp.graph' op expects parent op 'ssp.instance'}}
  graph {}
}

// -----

ssp.instance of "P" {
  library {}
  graph {
    // expected-error @+1 {{'ssp.graph' op expects parent op 'ssp.instance'}}
    graph {}
  }
}

// -----

//===----------------------------------------------------------------------===//
// Body, in generic form
//===----------------------------------------------------------------------===//

ssp.instance of "P" {
  library {}
  // expected-error @+1 {{'ssp.graph' op region #0 ('body') failed to verify constraint: region with 1 blocks}}
  "ssp.graph"() ({}) : () -> ()
}

// -----

ssp.instance of "P" {
  library {}
  // expected-error @+1 {{'ssp.graph' op expects region #0 to have 0 or 1 blocks}}
  "ssp.graph"() ({
  ^bb0:
  ^bb1:
  }) : () -> ()
}

// -----

// The single-block trait comes before the parent, the parent before the
// region constraint.
// expected-error @+1 {{'ssp.graph' op expects region #0 to have 0 or 1 blocks}}
"ssp.graph"() ({
^bb0:
^bb1:
}) : () -> ()

// -----

// expected-error @+1 {{'ssp.graph' op expects parent op 'ssp.instance'}}
"ssp.graph"() ({}) : () -> ()

// -----

ssp.instance of "P" {
  library {}
  // expected-error @+1 {{'ssp.graph' op region should have no arguments}}
  "ssp.graph"() ({
  ^bb0(%arg0: none):
  }) : () -> ()
}

// -----

//===----------------------------------------------------------------------===//
// Properties: the registration rejects any property dictionary
//===----------------------------------------------------------------------===//

ssp.instance of "P" {
  library {}
  // expected-error @+1 {{invalid properties {} for op ssp.graph: this operation does not support properties}}
  "ssp.graph"() <{}> ({}) : () -> ()
}

// -----

ssp.instance of "P" {
  library {}
  // expected-error @+1 {{invalid properties {sym_name = "g"} for op ssp.graph: this operation does not support properties}}
  "ssp.graph"() <{sym_name = "g"}> ({}) : () -> ()
}

// -----

//===----------------------------------------------------------------------===//
// Symbols
//===----------------------------------------------------------------------===//

ssp.instance of "P" {
  library {}
  graph {
    // expected-note @+1 {{see existing symbol definition here}}
    operation<> @a()
    // expected-error @+1 {{redefinition of symbol named 'a'}}
    operation<> @a()
  }
}
