// RUN: ssp-opt -split-input-file -verify-diagnostics %s
// Columns of the parse errors:
// RUN: not ssp-opt -split-input-file %s 2>&1 | FileCheck %s

// Each failure is shown for both libraries, `ssp.library` first.

//===----------------------------------------------------------------------===//
// Parsing: a `sym_name` of the wrong kind in the dictionary
//===----------------------------------------------------------------------===//

// CHECK: library-invalid.mlir:[[@LINE+2]]:16: error: custom op 'ssp.library' 'ssp.library' op attribute 'sym_name' failed to satisfy constraint: string attribute
// expected-error @+1 {{'ssp.library' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
ssp.library {} {sym_name = 1 : i64}

// -----

// CHECK: library-invalid.mlir:[[@LINE+2]]:20: error: custom op 'ssp.resource' 'ssp.resource' op attribute 'sym_name' failed to satisfy constraint: string attribute
// expected-error @+1 {{'ssp.resource' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
ssp.resource @r {} {sym_name = [@r]}

// -----

// expected-error @+1 {{invalid properties {sym_name = 1 : i64} for op ssp.library: Invalid attribute `sym_name` in property conversion: 1 : i64}}
"ssp.library"() <{sym_name = 1}> ({}) : () -> ()

// -----

// expected-error @+1 {{invalid properties {sym_name = 1 : i64} for op ssp.resource: Invalid attribute `sym_name` in property conversion: 1 : i64}}
"ssp.resource"() <{sym_name = 1}> ({}) : () -> ()

// -----

// The body is required.
// expected-error @+1 {{expected '{' to begin a region}}
ssp.library @l

// -----

//===----------------------------------------------------------------------===//
// Verification: the body
//===----------------------------------------------------------------------===//

// expected-error @+1 {{'ssp.library' op region #0 ('body') failed to verify constraint: region with 1 blocks}}
"ssp.library"() ({}) : () -> ()

// -----

// expected-error @+1 {{'ssp.resource' op region #0 ('body') failed to verify constraint: region with 1 blocks}}
"ssp.resource"() <{sym_name = "r"}> ({}) : () -> ()

// -----

// Two blocks fail at the single-block trait, before the region constraint.
// expected-error @+1 {{'ssp.library' op expects region #0 to have 0 or 1 blocks}}
"ssp.library"() ({
^bb0:
^bb1:
}) : () -> ()

// -----

// expected-error @+1 {{'ssp.resource' op expects region #0 to have 0 or 1 blocks}}
"ssp.resource"() ({
^bb0:
^bb1:
}) : () -> ()

// -----

// expected-error @+1 {{'ssp.library' op region should have no arguments}}
"ssp.library"() ({
^bb0(%arg0: i32):
}) : () -> ()

// -----

// expected-error @+1 {{'ssp.resource' op requires one region}}
"ssp.resource"() : () -> ()

// -----

// expected-error @+1 {{'ssp.library' op requires zero results}}
%0 = "ssp.library"() ({}) : () -> i32

// -----

//===----------------------------------------------------------------------===//
// Verification: symbols
//===----------------------------------------------------------------------===//

// A named library needs a symbol table around it; an anonymous one does not.
func.func @f() {
  ssp.library {}
  // expected-error @+1 {{'ssp.library' op symbol's parent must have the SymbolTable trait}}
  ssp.library @lib {}
  return
}

// -----

func.func @f() {
  ssp.resource {}
  // expected-error @+1 {{'ssp.resource' op symbol's parent must have the SymbolTable trait}}
  ssp.resource @res {}
  return
}

// -----

// expected-note @+1 {{see existing symbol definition here}}
ssp.library @lib {}
// expected-error @+1 {{redefinition of symbol named 'lib'}}
ssp.resource @lib {}

// -----

ssp.instance of "P" {
  // expected-note @+1 {{see existing symbol definition here}}
  library @lib {}
  // expected-error @+1 {{redefinition of symbol named 'lib'}}
  resource @lib {}
  graph {}
}

// -----

ssp.library {
  // expected-note @+1 {{see existing symbol definition here}}
  operator_type @t
  // expected-error @+1 {{redefinition of symbol named 't'}}
  ssp.library @t {}
}

// -----

// Empty symbol names, in custom and in generic form.
// expected-error @+1 {{'ssp.library' op symbol name must not be empty}}
ssp.library @"" {}

// -----

// expected-error @+1 {{'ssp.resource' op symbol name must not be empty}}
"ssp.resource"() <{sym_name = ""}> ({
^bb0:
}) : () -> ()
