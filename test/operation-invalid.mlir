// Parse errors of the ssp.operation custom syntax. Junk in the entry list and
// in `uses[...]` fails with a diagnostic, never a crash.
// RUN: ssp-opt -split-input-file -verify-diagnostics %s
// The columns of the dialect's own messages:
// RUN: not ssp-opt -split-input-file %s 2>&1 | FileCheck %s

// An entry that is an attribute must be a flat symbol reference.
ssp.instance of "Problem" {
  library {}
  graph {
    // CHECK: [[@LINE+2]]:17: error: custom op 'ssp.operation' expected attribute of type 'builtin.symbol_ref', but found attribute '42 : i64'
    // expected-error@+1 {{expected attribute of type 'builtin.symbol_ref', but found attribute '42 : i64'}}
    operation<>(42)
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // CHECK: [[@LINE+2]]:21: error: custom op 'ssp.operation' expected attribute of type 'builtin.symbol_ref', but found attribute '@a::@b'
    // expected-error@+1 {{expected attribute of type 'builtin.symbol_ref', but found attribute '@a::@b'}}
    operation<>(%0, @a::@b)
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{expected attribute of type 'builtin.symbol_ref', but found attribute '#ssp.dist<1>'}}
    operation<>(#ssp.dist<1>)
  }
}

// -----

// Neither an attribute nor an SSA value: the operand parser's error, then
// the op's at the start of the entry.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // CHECK: [[@LINE+4]]:20: error: expected SSA operand
    // CHECK: [[@LINE+3]]:21: error: custom op 'ssp.operation' expected SSA value or symbol reference
    // expected-error@+2 {{expected SSA operand}}
    // expected-error@+1 {{expected SSA value or symbol reference}}
    operation<>(%0, ^bb0)
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+2 {{expected SSA operand}}
    // expected-error@+1 {{expected SSA value or symbol reference}}
    operation<>(%0,)
  }
}

// -----

// Elements of `uses` must be symbol references: the typed-attribute error at
// the element, then the op's after it.
ssp.instance of "Problem" {
  library {}
  graph {
    // CHECK: [[@LINE+4]]:28: error: custom op 'ssp.operation' invalid kind of attribute specified
    // CHECK: [[@LINE+3]]:29: error: custom op 'ssp.operation' expected symbol reference inside uses[...]
    // expected-error@+2 {{invalid kind of attribute specified}}
    // expected-error@+1 {{expected symbol reference inside uses[...]}}
    operation<>() uses[@a, 5]
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+2 {{expected attribute value}}
    // expected-error@+1 {{expected symbol reference inside uses[...]}}
    operation<>() uses[@a,]
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{expected ']'}}
    operation<>() uses[@a @b]
  }
}

// -----

// `uses` is read once; a second clause is taken for the next op.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{custom op 'uses' is unknown}}
    operation<>() uses[@a] uses[@b]
  }
}

// -----

// An empty property array is not accepted after an entry.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{expected valid keyword}}
    operation<>(%0 [])
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{carries unknown shortform property: foo}}
    operation<>(@a [foo<1>])
  }
}

// -----

// One property array per entry.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{expected ')'}}
    operation<>(%0 [dist<1>] [dist<2>])
  }
}

// -----

// Types are never written.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{expected ')'}}
    operation<>(%0 : none)
  }
}

// -----

// The angle brackets and the parentheses are required.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{expected '<'}}
    operation()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{expected '('}}
    operation<@mul>
  }
}

// -----

// Only a symbol reference stands in the angle brackets.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{expected '>'}}
    operation<5>()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{use of undeclared SSA value name}}
    operation<>(%undefined)
  }
}

// -----

// Operands are read as values of type none.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-note@+1 {{prior use here}}
    %c = arith.constant 1 : i32
    // expected-error@+1 {{use of value '%c' expects different type than prior uses: 'none' vs 'i32'}}
    operation<>(%c)
  }
}

// -----

// A property written twice, once in its own place and once in the
// dictionary.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{attribute 'sym_name' occurs more than once in the attribute list}}
    operation<> @a() {sym_name = "b"}
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{attribute 'sspProperties' occurs more than once in the attribute list}}
    operation<@mul>() {sspProperties = [#ssp.t<1>]}
  }
}

// -----

// A property of the wrong kind in the dictionary would be dropped silently
// when the op is created; it is rejected where the dictionary begins.
ssp.instance of "Problem" {
  library {}
  graph {
    // CHECK: [[@LINE+2]]:19: error: custom op 'ssp.operation' 'ssp.operation' op attribute 'sym_name' failed to satisfy constraint: string attribute
    // expected-error@+1 {{'ssp.operation' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
    operation<>() {sym_name = 5}
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{'ssp.operation' op attribute 'dependences' failed to satisfy constraint: dependence array attribute}}
    operation<>() {dependences = 5}
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{'ssp.operation' op attribute 'sspProperties' failed to satisfy constraint: array attribute}}
    operation<>() {sspProperties = "x"}
  }
}

// -----

// A name given by the syntax and again in the dictionary is a duplicate,
// whatever the kind of the second value.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{attribute 'sym_name' occurs more than once in the attribute list}}
    operation<> @a() {sym_name = 5}
  }
}
