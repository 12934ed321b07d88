// RUN: ssp-opt -split-input-file -verify-diagnostics %s
// Columns of the parse errors:
// RUN: not ssp-opt -split-input-file %s 2>&1 | FileCheck %s

//===----------------------------------------------------------------------===//
// Parsing
//===----------------------------------------------------------------------===//

// CHECK: instance-invalid.mlir:[[@LINE+2]]:17: error: custom op 'ssp.instance' expected 'of'
// expected-error @+1 {{expected 'of'}}
ssp.instance @i "P" {
  library {}
  graph {}
}

// -----

// A problem name of another attribute kind is reported at its start.
// CHECK: instance-invalid.mlir:[[@LINE+2]]:17: error: custom op 'ssp.instance' invalid kind of attribute specified
// expected-error @+1 {{invalid kind of attribute specified}}
ssp.instance of [1] {
  library {}
  graph {}
}

// -----

// expected-error @+1 {{invalid kind of attribute specified}}
ssp.instance of @Problem {
  library {}
  graph {}
}

// -----

// The name is read with `none` as its expected type.
// expected-error @+1 {{integer literal not valid for specified type}}
ssp.instance of 3 {
  library {}
  graph {}
}

// -----

// Text that is no attribute at all: MLIR's attribute parser reports.
// expected-error @+1 {{expected attribute value}}
ssp.instance of %x {
  library {}
  graph {}
}

// -----

// expected-error @+1 {{expected '{' to begin a region}}
ssp.instance of "P"

// -----

// Inherent attributes of the wrong kind in the dictionary are reported at
// the dictionary.
// CHECK: instance-invalid.mlir:[[@LINE+5]]:3: error: custom op 'ssp.instance' 'ssp.instance' op attribute 'sspProperties' failed to satisfy constraint: array attribute
// expected-error @+4 {{'ssp.instance' op attribute 'sspProperties' failed to satisfy constraint: array attribute}}
ssp.instance of "P" {
  library {}
  graph {}
} {sspProperties = "II"}

// -----

// Record order: `problemName` is checked first.
// expected-error @+4 {{'ssp.instance' op attribute 'problemName' failed to satisfy constraint: string attribute}}
ssp.instance of "P" {
  library {}
  graph {}
} {sym_name = 1 : i64, problemName = 2 : i64}

// -----

// expected-error @+4 {{'ssp.instance' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
ssp.instance of "P" {
  library {}
  graph {}
} {sym_name = @i}

// -----

// The generic form converts the property dictionary by kind, in record
// order.
// expected-error @+1 {{invalid properties {problemName = "P", sspProperties = "x"} for op ssp.instance: Invalid attribute `sspProperties` in property conversion: "x"}}
"ssp.instance"() <{problemName = "P", sspProperties = "x"}> ({}) : () -> ()

// -----

//===----------------------------------------------------------------------===//
// Verification: structure and properties
//===----------------------------------------------------------------------===//

// `problemName` is looked at before anything else of the op's own.
// expected-error @+1 {{'ssp.instance' op requires attribute 'problemName'}}
"ssp.instance"() <{sym_name = "i"}> ({}) : () -> ()

// -----

// expected-error @+1 {{'ssp.instance' op region #0 ('body') failed to verify constraint: region with 1 blocks}}
"ssp.instance"() <{problemName = "P"}> ({}) : () -> ()

// -----

// Two blocks fail at the single-block trait, even without `problemName`.
// expected-error @+1 {{'ssp.instance' op expects region #0 to have 0 or 1 blocks}}
"ssp.instance"() ({
^bb0:
^bb1:
}) : () -> ()

// -----

// expected-error @+1 {{'ssp.instance' op region should have no arguments}}
"ssp.instance"() <{problemName = "P"}> ({
^bb0(%arg0: i32):
}) : () -> ()

// -----

// expected-error @+1 {{'ssp.instance' op requires one region}}
"ssp.instance"() <{problemName = "P"}> : () -> ()

// -----

//===----------------------------------------------------------------------===//
// Verification: containment
//===----------------------------------------------------------------------===//

// expected-error @+1 {{'ssp.instance' op must contain the 'library' op followed by the 'graph' op}}
ssp.instance of "P" {
  graph {}
  library {}
}

// -----

// expected-error @+1 {{'ssp.instance' op must contain exactly one 'library' op and one 'graph' op}}
ssp.instance of "P" {
}

// -----

// expected-error @+1 {{'ssp.instance' op must contain exactly one 'library' op and one 'graph' op}}
ssp.instance of "P" {
  library {}
  resource {}
}

// -----

// expected-error @+1 {{'ssp.instance' op must contain exactly one 'library' op and one 'graph' op}}
ssp.instance of "P" {
  resource {}
  graph {}
}

// -----

// expected-error @+1 {{'ssp.instance' op must contain exactly one 'library' op and one 'graph' op}}
ssp.instance of "P" {
  library {}
  library {}
  graph {}
}

// -----

// expected-error @+1 {{'ssp.instance' op must contain exactly one 'library' op and one 'graph' op}}
ssp.instance of "P" {
  library {}
  graph {}
  graph {}
}

// -----

// Counting comes first: a second graph before the library is not reported
// as an ordering error.
// expected-error @+1 {{'ssp.instance' op must contain exactly one 'library' op and one 'graph' op}}
ssp.instance of "P" {
  graph {}
  library {}
  graph {}
}

// -----

// Only the direct contents count.
// expected-error @+1 {{'ssp.instance' op must contain exactly one 'library' op and one 'graph' op}}
ssp.instance of "P" {
  resource {
    library {}
  }
  graph {}
}

// -----

//===----------------------------------------------------------------------===//
// Verification: symbols and isolation
//===----------------------------------------------------------------------===//

func.func @f() {
  // expected-error @+1 {{'ssp.instance' op symbol's parent must have the SymbolTable trait}}
  ssp.instance @named of "P" {
    library {}
    graph {}
  }
  return
}

// -----

// expected-note @+1 {{see existing symbol definition here}}
ssp.instance @i of "P" {
  library {}
  graph {}
}
// expected-error @+1 {{redefinition of symbol named 'i'}}
ssp.instance @i of "Q" {
  library {}
  graph {}
}

// -----

ssp.instance of "P" {
  // expected-note @+1 {{see existing symbol definition here}}
  library @lib {}
  graph {}
  // expected-error @+1 {{redefinition of symbol named 'lib'}}
  resource @lib {}
}

// -----

// An operation of an inner instance uses a value of the outer graph.
ssp.instance of "P" {
  library {}
  graph {
    %0 = operation<>()
    // expected-note @+1 {{required by region isolation constraints}}
    ssp.instance of "Q" {
      library {}
      graph {
        // expected-error @+1 {{'ssp.operation' op using value defined outside the region}}
        operation<>(%0)
      }
    }
  }
}

// -----

// An empty symbol name parses but would print as no parser reads it.
// expected-error @+1 {{'ssp.instance' op symbol name must not be empty}}
ssp.instance @"" of "P" {
  library {}
  graph {}
}
