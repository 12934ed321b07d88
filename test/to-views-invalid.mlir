// An instance that fails its input check, or whose solution does not verify,
// is reported at the op the violation names and not drawn; the others of the
// module still are, and the translation fails.
// RUN: ssp-translate --ssp-to-dot -split-input-file -verify-diagnostics %s | FileCheck %s --check-prefix=DOT
// RUN: ssp-translate --ssp-to-html -split-input-file -verify-diagnostics %s | FileCheck %s --check-prefix=HTML
// RUN: not ssp-translate --ssp-to-dot %s -o %t.dot 2>&1 | FileCheck %s --check-prefix=EXIT
// RUN: not ssp-translate --ssp-to-html %s -o %t.html 2>&1 | FileCheck %s --check-prefix=EXIT

// EXIT: error: operation @a has no operator type

// DOT-NOT: digraph "@no_type"
// DOT: digraph "@fine"
// HTML-NOT: <h2>@no_type
// HTML: <h2>@fine<span
ssp.instance @no_type of "Problem" {
  library {
  }
  graph {
    // expected-error @below {{operation @a has no operator type}}
    operation<> @a()
  }
}
ssp.instance @fine of "Problem" {
  library {
    operator_type @one [latency<1>]
  }
  graph {
    operation<@one> @a()
  }
}

// -----

// DOT-NOT: digraph "@early"
// HTML-NOT: <h2>@early
ssp.instance @early of "Problem" {
  library {
    operator_type @two [latency<2>]
  }
  graph {
    %a = operation<@two> @a() [t<0>]
    // expected-error @below {{operation @b starts at 1, before its predecessor @a}}
    operation<@two> @b(%a) [t<1>]
  }
}

// -----

// A modulo schedule over the limit of a resource in one slot.
// DOT-NOT: digraph "@crowded"
ssp.instance @crowded of "ModuloProblem" [II<2>] {
  library {
    operator_type @one [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    operation<@one> @a() uses[@port] [t<0>]
    // expected-error @below {{resource @port is used by 2 operations in slot 0}}
    operation<@one> @b() uses[@port] [t<2>]
  }
}

// -----

// A chaining solution is verified against a cycle time, which the command
// line must give.
// expected-error @below {{verifying the solution of a ChainingProblem needs a cycle time: give --ssp-cycle-time=}}
ssp.instance @chained of "ChainingProblem" {
  library {
    operator_type @one [latency<1>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    operation<@one> @a() [t<0>, z<0.0 : f32>]
  }
}
