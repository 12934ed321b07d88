// Verification errors of ssp.operation: parent and invariants, dependence
// numbering, and symbol uses. Most numbering cases cannot be written in the
// custom syntax and are given in generic form.
// RUN: ssp-opt -split-input-file -verify-diagnostics %s

// expected-error@+1 {{'ssp.operation' op expects parent op 'ssp.graph'}}
ssp.operation<>()

// -----

ssp.instance of "Problem" {
  library {}
  // expected-error@+1 {{'ssp.operation' op expects parent op 'ssp.graph'}}
  operation<>()
  graph {}
}

// -----

// The property constraints come before the operand types.
ssp.instance of "Problem" {
  library {}
  graph {
    %c = arith.constant 1 : i32
    // expected-error@+1 {{'ssp.operation' op attribute 'dependences' failed to satisfy constraint: dependence array attribute}}
    "ssp.operation"(%c) <{dependences = [#ssp.dependence<0>, 1]}> : (i32) -> ()
  }
}

// -----

// Operands before results.
ssp.instance of "Problem" {
  library {}
  graph {
    %c = arith.constant 1 : i32
    // expected-error@+1 {{'ssp.operation' op operand #0 must be variadic of none type, but got 'i32'}}
    "ssp.operation"(%c) : (i32) -> i32
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{'ssp.operation' op result #1 must be variadic of none type, but got 'i32'}}
    "ssp.operation"(%0) : (none) -> (none, i32)
  }
}

// -----

// Dependence numbering, with two operands unless said otherwise. The
// messages carry no op-name prefix.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{Def-use operand indices in dependence attribute are not monotonically increasing}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<1>, #ssp.dependence<0>]}> : (none, none) -> ()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{Def-use operand indices in dependence attribute are not monotonically increasing}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<0 : [#ssp.dist<1>]>, #ssp.dependence<0 : [#ssp.dist<2>]>]}> : (none, none) -> ()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{Operand index is out of bounds for def-use dependence attribute}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<2>]}> : (none, none) -> ()
  }
}

// -----

// Indices are compared as signed 32-bit values: the largest unsigned index
// is -1, below any operand index, not out of bounds.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<>()
    // expected-error@+1 {{Def-use operand indices in dependence attribute are not monotonically increasing}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<4294967295>]}> : (none, none) -> ()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // expected-error@+1 {{Auxiliary dependence from @a is interleaved with SSA operands}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<2147483648, @a>]}> : (none, none) -> ()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // expected-error@+1 {{Auxiliary operand indices in dependence attribute are not consecutive}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<3, @a>]}> : (none, none) -> ()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // expected-error@+1 {{Auxiliary operand indices in dependence attribute are not consecutive}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<2, @a>, #ssp.dependence<2, @a>]}> : (none, none) -> ()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // expected-error@+1 {{Auxiliary operand indices in dependence attribute are not consecutive}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<2, @a>, #ssp.dependence<4, @a>]}> : (none, none) -> ()
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // expected-error@+1 {{Auxiliary dependence from @a is interleaved with SSA operands}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<1, @a>]}> : (none, none) -> ()
  }
}

// -----

// A def-use element after an auxiliary one.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // expected-error@+1 {{Def-use operand indices in dependence attribute are not monotonically increasing}}
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<2, @a>, #ssp.dependence<1>]}> : (none, none) -> ()
  }
}

// -----

// Interleaving written in the custom syntax: the symbol entry gets index 0.
ssp.instance of "Problem" {
  library {}
  graph {
    %0 = operation<> @a()
    // expected-error@+1 {{Auxiliary dependence from @a is interleaved with SSA operands}}
    operation<>(@a, %0)
  }
}

// -----

// Symbol uses: sources are looked up in the instance's graph.
ssp.instance of "Problem" {
  library {}
  graph {
    operation<> @op0()
    // expected-error@+1 {{Auxiliary dependence references invalid source operation: @op3}}
    operation<>(@op0, @op3)
  }
}

// -----

// The source must be an ssp.operation.
ssp.instance of "Problem" {
  library {}
  graph {
    func.func private @helper()
    // expected-error@+1 {{Auxiliary dependence references invalid source operation: @helper}}
    operation<>(@helper)
  }
}

// -----

// Sources are not looked up outside the graph.
ssp.instance of "Problem" {
  library @lib {
    operator_type @add [latency<1>]
  }
  graph {
    // expected-error@+1 {{Auxiliary dependence references invalid source operation: @lib}}
    operation<>(@lib)
  }
}

// -----

ssp.instance of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    // expected-error@+1 {{Linked operator type property references invalid operator type: @mul}}
    operation<@mul>()
  }
}

// -----

ssp.instance of "Problem" {
  library @lib {
    operator_type @add [latency<1>]
  }
  graph {
    // expected-error@+1 {{Linked operator type property references invalid operator type: @lib::@mul}}
    operation<@lib::@mul>()
  }
}

// -----

// The library itself is found in the instance, and is no operator type.
ssp.instance of "Problem" {
  library @lib {
    operator_type @add [latency<1>]
  }
  graph {
    // expected-error@+1 {{Linked operator type property references invalid operator type: @lib}}
    operation<@lib>()
  }
}

// -----

// The first op found decides: the instance's resource type hides the
// operator type of the same path beside the instance.
ssp.library @shared {
  operator_type @add [latency<1>]
}
ssp.instance of "Problem" {
  library {}
  resource @shared {
    resource_type @add [limit<1>]
  }
  graph {
    // expected-error@+1 {{Linked operator type property references invalid operator type: @shared::@add}}
    operation<@shared::@add>()
  }
}

// -----

// Likewise a symbol of the operator library that is no operator type.
ssp.instance of "Problem" {
  library @lib {
    func.func private @add()
  }
  graph {
    // expected-error@+1 {{Linked operator type property references invalid operator type: @add}}
    operation<@add>()
  }
}

// -----

// Only the first linked operator type counts.
ssp.instance of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    // expected-error@+1 {{Linked operator type property references invalid operator type: @mul}}
    "ssp.operation"() <{sspProperties = [#ssp.opr<@mul>, #ssp.opr<@add>]}> : () -> ()
  }
}

// -----

// Sources are checked before the operator type, and the first error ends
// the check.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{Auxiliary dependence references invalid source operation: @a}}
    operation<@mul>(@a, @b)
  }
}

// -----

ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{'ssp.operation' op symbol name must not be empty}}
    operation<> @""()
  }
}
