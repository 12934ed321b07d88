// RUN: ssp-opt -split-input-file -verify-diagnostics %s
// Columns of the messages:
// RUN: not ssp-opt -split-input-file %s 2>&1 | FileCheck %s

// The unknown mnemonic is reported just after the word.
// CHECK: property-array-invalid.mlir:[[@LINE+3]]:36: error: custom op 'ssp.operator_type' carries unknown shortform property: foo
ssp.library {
  // expected-error @+1 {{carries unknown shortform property: foo}}
  operator_type @a [latency<1>, foo<1>]
}

// -----

// Mnemonics are case-sensitive.
ssp.library {
  // expected-error @+1 {{carries unknown shortform property: Latency}}
  operator_type @a [Latency<1>]
}

// -----

// An empty list has no element: the dialect reports nothing and the message
// is the one of MLIR's keyword parser, at the "]".
// CHECK: property-array-invalid.mlir:[[@LINE+3]]:21: error: custom op 'ssp.operator_type' expected valid keyword
ssp.library {
  // expected-error @+1 {{expected valid keyword}}
  operator_type @a []
}

// -----

// Likewise after a trailing comma, and for an element that starts neither an
// attribute nor a word.
ssp.library {
  // expected-error @+1 {{expected valid keyword}}
  operator_type @a [latency<1>,]
}

// -----

ssp.library {
  // expected-error @+1 {{expected valid keyword}}
  operator_type @a [%x]
}

// -----

// A known mnemonic with a bad parameter: the attribute's own two messages.
ssp.library {
  // expected-error @+2 {{expected a non-negative integer value}}
  // expected-error @+1 {{failed to parse LatencyProp parameter 'value' which is to be a `unsigned`}}
  operator_type @a [latency<-1>]
}

// -----

// A long-form element that fails fails the list.
ssp.library {
  // expected-error @+1 {{unknown attribute `foo` in dialect `ssp`}}
  operator_type @a [#ssp.foo<1>]
}

// -----

ssp.library {
  // expected-error @+1 {{expected non-function type}}
  operator_type @a [5 : ]
}

// -----

// A missing comma or "]" is the parser's own error.
ssp.library {
  // expected-error @+1 {{expected ']'}}
  operator_type @a [latency<1> t<2>]
}

// -----

ssp.library {
  // expected-error @+1 {{expected ']'}}
  operator_type @a [latency<1>
}

// -----

// The same syntax after an instance's problem name.
// expected-error @+1 {{carries unknown shortform property: bar}}
ssp.instance of "P" [II<1>, bar] {
  library {}
  graph {}
}

// -----

// expected-error @+1 {{expected valid keyword}}
ssp.instance of "P" [] {
  library {}
  graph {}
}
