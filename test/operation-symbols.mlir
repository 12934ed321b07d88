// Symbol uses and numbering that verify: auxiliary sources in the graph,
// linked operator types in the operator library, through the instance, and
// beside the instance.
// RUN: ssp-opt %s | FileCheck %s

// Flat references resolve in the operator library, nested ones through the
// instance's named libraries. Sources may come later in the graph, or be
// the op itself. Linked resource types are not resolved.
// CHECK-LABEL: ssp.instance @in_instance
// CHECK:         operation<@add> @a(@b [dist<1>])
// CHECK-NEXT:    operation<@ops::@add> @b(@a, @b [dist<1>]) uses[@nowhere, @no::@where]
ssp.instance @in_instance of "Problem" {
  library @ops {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @a(@b [dist<1>])
    operation<@ops::@add> @b(@a, @b [dist<1>]) uses[@nowhere, @no::@where]
  }
}

// A library beside the instance, found from the symbol table above it.
// CHECK-LABEL: ssp.instance @beside
// CHECK:         operation<@shared::@mac>()
ssp.library @shared {
  operator_type @mac [latency<2>]
}
ssp.instance @beside of "Problem" {
  library {}
  graph {
    operation<@shared::@mac>()
  }
}

// The nearest symbol table at or above the instance's parent: here the
// module around the function that holds the instance.
// CHECK-LABEL: func.func @holder
// CHECK:         operation<@shared::@mac>()
func.func @holder() {
  ssp.instance of "Problem" {
    library {}
    graph {
      operation<@shared::@mac>()
    }
  }
  return
}

// The instance's own tables come first: its `@shared` library is used and
// the one in the module is not needed.
// CHECK-LABEL: ssp.instance @own_first
// CHECK:         operation<@shared::@add>()
ssp.instance @own_first of "Problem" {
  library @shared {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@shared::@add>()
  }
}

// Only the first linked operator type is resolved.
// CHECK-LABEL: ssp.instance @first_opr
// CHECK:         operation<@add>() [opr<@nowhere>]
ssp.instance @first_opr of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    "ssp.operation"() <{sspProperties = [#ssp.opr<@add>, #ssp.opr<@nowhere>]}> : () -> ()
  }
}

// Well-numbered dependences given in generic form: def-use indices
// increasing below the operand count, auxiliary ones consecutive from it;
// without operands from 0; an empty array.
// CHECK-LABEL: ssp.instance @numbering
// CHECK:         operation<>(%[[S:.+]], %[[S]] [#ssp.dist<1>], @s, @s [dist<2>])
// CHECK-NEXT:    operation<>(@s, @s, @s)
// CHECK-NEXT:    operation<>(%[[S]])
ssp.instance @numbering of "Problem" {
  library {}
  graph {
    %0 = operation<> @s()
    "ssp.operation"(%0, %0) <{dependences = [#ssp.dependence<1 : [#ssp.dist<1>]>, #ssp.dependence<2, @s>, #ssp.dependence<3, @s : [#ssp.dist<2>]>]}> : (none, none) -> ()
    "ssp.operation"() <{dependences = [#ssp.dependence<0, @s>, #ssp.dependence<1, @s>, #ssp.dependence<2, @s>]}> : () -> ()
    "ssp.operation"(%0) <{dependences = []}> : (none) -> ()
  }
}
