// RUN: ssp-opt -split-input-file -verify-diagnostics %s
// Columns of the parse errors:
// RUN: not ssp-opt -split-input-file %s 2>&1 | FileCheck %s

//===----------------------------------------------------------------------===//
// Parsing
//===----------------------------------------------------------------------===//

// CHECK: types-invalid.mlir:[[@LINE+3]]:17: error: custom op 'ssp.operator_type' expected valid '@'-identifier for symbol name
ssp.library {
  // expected-error @+1 {{expected valid '@'-identifier for symbol name}}
  operator_type [latency<1>]
}

// -----

ssp.resource {
  // expected-error @+1 {{expected valid '@'-identifier for symbol name}}
  resource_type "r"
}

// -----

// Inherent attributes of the wrong kind in the dictionary are reported at
// the dictionary, with the op's prefix.
// CHECK: types-invalid.mlir:[[@LINE+3]]:20: error: custom op 'ssp.operator_type' 'ssp.operator_type' op attribute 'sym_name' failed to satisfy constraint: string attribute
ssp.library {
  // expected-error @+1 {{'ssp.operator_type' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
  operator_type @a {sym_name = 1 : i64}
}

// -----

ssp.resource {
  // expected-error @+1 {{'ssp.resource_type' op attribute 'sspProperties' failed to satisfy constraint: array attribute}}
  resource_type @r {sspProperties = "x"}
}

// -----

// Record order: the array is checked before the name.
ssp.library {
  // expected-error @+1 {{'ssp.operator_type' op attribute 'sspProperties' failed to satisfy constraint: array attribute}}
  operator_type @a {sym_name = 1 : i64, sspProperties = 2 : i64}
}

// -----

// In the generic form, the property dictionary is converted by kind.
ssp.library {
  // expected-error @+1 {{invalid properties {sym_name = 1 : i64} for op ssp.operator_type: Invalid attribute `sym_name` in property conversion: 1 : i64}}
  "ssp.operator_type"() <{sym_name = 1}> : () -> ()
}

// -----

//===----------------------------------------------------------------------===//
// Verification
//===----------------------------------------------------------------------===//

ssp.resource {
  // expected-error @+1 {{'ssp.operator_type' op expects parent op 'ssp.library'}}
  operator_type @a
}

// -----

ssp.library {
  // expected-error @+1 {{'ssp.resource_type' op expects parent op 'ssp.resource'}}
  resource_type @r
}

// -----

// expected-error @+1 {{'ssp.operator_type' op expects parent op 'ssp.library'}}
ssp.operator_type @a

// -----

func.func @f() {
  // expected-error @+1 {{'ssp.resource_type' op expects parent op 'ssp.resource'}}
  ssp.resource_type @r
  return
}

// -----

// The parent is checked before the name.
ssp.resource {
  // expected-error @+1 {{'ssp.operator_type' op expects parent op 'ssp.library'}}
  "ssp.operator_type"() : () -> ()
}

// -----

ssp.library {
  // expected-error @+1 {{'ssp.operator_type' op requires attribute 'sym_name'}}
  "ssp.operator_type"() <{sspProperties = []}> : () -> ()
}

// -----

ssp.resource {
  // expected-error @+1 {{'ssp.resource_type' op requires attribute 'sym_name'}}
  "ssp.resource_type"() : () -> ()
}

// -----

// The zero-results trait comes first of all.
ssp.resource {
  // expected-error @+1 {{'ssp.operator_type' op requires zero results}}
  "ssp.operator_type"() : () -> i32
}

// -----

ssp.library {
  // expected-error @+1 {{'ssp.operator_type' op requires zero regions}}
  "ssp.operator_type"() <{sym_name = "a"}> ({}) : () -> ()
}

// -----

ssp.library {
  %0 = arith.constant 0 : i32
  // expected-error @+1 {{'ssp.operator_type' op requires zero operands}}
  "ssp.operator_type"(%0) <{sym_name = "a"}> : (i32) -> ()
}

// -----

// MLIR's symbol checks.
ssp.library {
  // expected-error @+1 {{'ssp.operator_type' op visibility expected to be one of ["public", "private", "nested"], but got "hidden"}}
  operator_type @a {sym_visibility = "hidden"}
}

// -----

ssp.library {
  // expected-note @+1 {{see existing symbol definition here}}
  operator_type @a [latency<1>]
  // expected-error @+1 {{redefinition of symbol named 'a'}}
  operator_type @a [latency<2>]
}

// -----

ssp.resource {
  // expected-note @+1 {{see existing symbol definition here}}
  resource_type @r
  // expected-error @+1 {{redefinition of symbol named 'r'}}
  resource_type @r
}

// -----

// Empty symbol names, in custom and in generic form.
ssp.library {
  // expected-error @+1 {{'ssp.operator_type' op symbol name must not be empty}}
  operator_type @"" [latency<1>]
}

// -----

ssp.resource {
  // expected-error @+1 {{'ssp.resource_type' op symbol name must not be empty}}
  "ssp.resource_type"() <{sym_name = ""}> : () -> ()
}
