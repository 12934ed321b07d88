// One solved instance per model, each meeting its constraints with no slack
// where the model allows it: dependences met exactly, resources used up to
// their limit, chained operations starting just as their inputs are ready.
// Verification accepts them all and leaves the IR as it was.
// RUN: ssp-opt %s -split-input-file > %t.plain
// RUN: ssp-opt %s -split-input-file --ssp-verify-schedule=cycle-time=1.0 > %t.verified
// RUN: diff %t.plain %t.verified

// Def-use and auxiliary dependences; an unnamed operation; types resolved
// through a library beside the instance. Distances mean nothing to an
// acyclic model: @c may start early only for a cyclic one.
ssp.library @shared {
  operator_type @mul [latency<3>]
}
ssp.instance @acyclic of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@add> @a() [t<0>]
    %b = operation<@shared::@mul> @b(%a) [t<1>]
    operation<@add>(%b, @a) [t<4>]
    operation<@add> @c(@b [dist<1>]) [t<4>]
  }
}

// -----

// @a waits for @b one iteration back: t_a + II >= t_b + 2, so II >= 3.
ssp.instance @cyclic of "CyclicProblem" [II<3>] {
  library {
    operator_type @add [latency<1>]
    operator_type @mul [latency<2>]
  }
  graph {
    %a = operation<@add> @a(@b [dist<1>]) [t<0>]
    operation<@mul> @b(%a) [t<1>]
  }
}

// -----

// Two units of @port per step; @a names it twice and fills step 0 alone.
// The operator type @div is a resource of one unit.
ssp.instance @shared_operators of "SharedOperatorsProblem" {
  library {
    operator_type @ld [latency<1>]
    operator_type @div [latency<4>, limit<1>]
  }
  resource {
    resource_type @port [limit<2>]
  }
  graph {
    %a = operation<@ld> @a() uses[@port, @port] [t<0>]
    %b = operation<@ld> @b() uses[@port] [t<1>]
    operation<@ld> @c() uses[@port] [t<1>]
    %d = operation<@div> @d(%a) [t<1>]
    operation<@div> @e(%d, %b) [t<5>]
  }
}

// -----

// With II 2, steps 0 and 1 fall in different slots; @a waits for @b one
// iteration back exactly: 0 + 2 >= 1 + 1.
ssp.instance @modulo of "ModuloProblem" [II<2>] {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %a = operation<@ld> @a(@b [dist<1>]) uses[@port] [t<0>]
    operation<@ld> @b(%a) uses[@port] [t<1>]
  }
}

// -----

// Cycle time 1. @a and @b are combinational and chain in step 0; @c starts
// when @b's result is ready and fills the cycle with its incoming delay; its
// result appears in step 1 at its outgoing delay, where @d picks it up. @e
// is not chained (it starts a cycle later), so its z is free.
ssp.instance @chaining of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.2 : f32>, outDelay<0.3 : f32>]
    operator_type @or [latency<0>, incDelay<0.1 : f32>, outDelay<0.4 : f32>]
    operator_type @mul [latency<1>, incDelay<0.3 : f32>, outDelay<0.6 : f32>]
  }
  graph {
    %a = operation<@and> @a() [t<0>, z<0.0 : f32>]
    %b = operation<@or> @b(%a) [t<0>, z<0.3 : f32>]
    %c = operation<@mul> @c(%b) [t<0>, z<0.7 : f32>]
    operation<@or> @d(%c) [t<1>, z<0.6 : f32>]
    operation<@and> @e(%c) [t<2>, z<0.0 : f32>]
  }
}

// -----

// Chaining binds over the distance-0 dependence @a -> @b only; @a waits for
// @b one iteration back as in any cyclic problem.
ssp.instance @chaining_cyclic of "ChainingCyclicProblem" [II<1>] {
  library {
    operator_type @and [latency<0>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    %a = operation<@and> @a(@b [dist<1>]) [t<0>, z<0.0 : f32>]
    operation<@and> @b(%a) [t<0>, z<0.5 : f32>]
  }
}
