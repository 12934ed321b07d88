// Each broken constraint of each model, one per chunk: verification reports
// the first one at the operation that breaks it, with both ends and the
// numbers.
// RUN: ssp-opt %s -split-input-file -verify-diagnostics --ssp-verify-schedule=cycle-time=1.0 --mlir-print-op-on-diagnostic=false

// A def-use dependence.
ssp.instance @late of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %s1 = operation<@add> @s1() [t<5>]
    // expected-error @below {{operation @y starts at 5, before its predecessor @s1 (start 5, latency 1) finishes}}
    operation<@add> @y(%s1) [t<5>]
  }
}

// -----

// An auxiliary dependence on a later operation; an acyclic model ignores
// its distance.
ssp.instance @aux of "Problem" {
  library {
    operator_type @mul [latency<3>]
  }
  graph {
    // expected-error @below {{operation @a starts at 2, before its predecessor @b (start 0, latency 3) finishes}}
    operation<@mul> @a(@b [dist<1>]) [t<2>]
    operation<@mul> @b() [t<0>]
  }
}

// -----

// An unnamed operation is named by its position.
ssp.instance @unnamed of "Problem" {
  library {
    operator_type @mul [latency<3>]
  }
  graph {
    %0 = operation<@mul>() [t<1>]
    // expected-error @below {{operation #1 starts at 3, before its predecessor #0 (start 1, latency 3) finishes}}
    operation<@mul>(%0) [t<3>]
  }
}

// -----

ssp.instance @missing_t of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@add> @a() [t<0>]
    // expected-error @below {{operation @b has no start time (t)}}
    operation<@add> @b(%a)
  }
}

// -----

// expected-error @below {{instance has no solution: no operation has a start time (t)}}
ssp.instance @unsolved of "SharedOperatorsProblem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @a()
  }
}

// -----

// The distance times II makes up for part of the latency only.
ssp.instance @recurrence of "CyclicProblem" [II<2>] {
  library {
    operator_type @add [latency<1>]
    operator_type @mul [latency<2>]
  }
  graph {
    // expected-error @below {{operation @a starts at 0, before its predecessor @b (start 1, latency 2) finishes at distance 1 with II 2: it must start at 1 or later}}
    %a = operation<@add> @a(@b [dist<1>]) [t<0>]
    operation<@mul> @b(%a) [t<1>]
  }
}

// -----

// expected-error @below {{instance has no II, which a solution of a CyclicProblem needs}}
ssp.instance @no_ii of "CyclicProblem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @a() [t<0>]
  }
}

// -----

// expected-error @below {{instance has II 0; an II is at least 1}}
ssp.instance @zero_ii of "ModuloProblem" [II<0>] {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @a() [t<0>]
  }
}

// -----

// Reported at the operation that goes over the limit; every user in the
// step is named.
ssp.instance @shared of "SharedOperatorsProblem" {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @mem_port [limit<2>]
  }
  graph {
    operation<@ld> @ld0() uses[@mem_port] [t<4>]
    operation<@ld> @other() uses[@mem_port] [t<3>]
    operation<@ld> @ld1() uses[@mem_port] [t<4>]
    // expected-error @below {{resource @mem_port is used by 3 operations in step 4 (limit 2): @ld0, @ld1, @ld2}}
    operation<@ld> @ld2() uses[@mem_port] [t<4>]
  }
}

// -----

// A resource named twice counts twice.
ssp.instance @twice of "SharedOperatorsProblem" {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @port [limit<2>]
  }
  graph {
    operation<@ld> @a() uses[@port, @port] [t<0>]
    // expected-error @below {{resource @port is used 3 times by 2 operations in step 0 (limit 2): @a (2 units), @b}}
    operation<@ld> @b() uses[@port] [t<0>]
  }
}

// -----

// An operator type with a limit is a resource of its operations.
ssp.instance @limited_type of "SharedOperatorsProblem" {
  library {
    operator_type @div [latency<4>, limit<1>]
  }
  graph {
    operation<@div> @a() [t<2>]
    // expected-error @below {{operator type @div is used by 2 operations in step 2 (limit 1): @a, @b}}
    operation<@div> @b() [t<2>]
  }
}

// -----

// Steps 1 and 5 share slot 1 at II 4.
ssp.instance @modulo of "ModuloProblem" [II<4>] {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @mem_port [limit<1>]
  }
  graph {
    operation<@ld> @a() uses[@mem_port] [t<1>]
    operation<@ld> @b() uses[@mem_port] [t<2>]
    // expected-error @below {{resource @mem_port is used by 2 operations in slot 1 (II 4) (limit 1): @a, @c}}
    operation<@ld> @c() uses[@mem_port] [t<5>]
  }
}

// -----

// A chained operation starts before its input is ready (0.3 + 0.4).
ssp.instance @chained_early of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.1 : f32>, outDelay<0.4 : f32>]
  }
  graph {
    %a = operation<@and> @a() [t<0>, z<0.3 : f32>]
    // expected-error @below {{operation @b starts at 0.6 in step 0, before the result of its predecessor @a (start 0, latency 0) is ready at 0.7}}
    operation<@and> @b(%a) [t<0>, z<0.6 : f32>]
  }
}

// -----

// A multi-cycle operator's result is ready at its outgoing delay.
ssp.instance @chained_after_register of "ChainingProblem" {
  library {
    operator_type @mul [latency<2>, incDelay<0.1 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    %a = operation<@mul> @a() [t<0>, z<0.8 : f32>]
    // expected-error @below {{operation @b starts at 0.25 in step 2, before the result of its predecessor @a (start 0, latency 2) is ready at 0.5}}
    operation<@mul> @b(%a) [t<2>, z<0.25 : f32>]
  }
}

// -----

ssp.instance @missing_z of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.1 : f32>, outDelay<0.4 : f32>]
  }
  graph {
    // expected-error @below {{operation @a has no start time within its cycle (z)}}
    operation<@and> @a() [t<0>]
  }
}

// -----

ssp.instance @z_at_cycle_time of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.0 : f32>, outDelay<0.0 : f32>]
  }
  graph {
    // expected-error @below {{operation @a starts at 1 within its cycle, outside [0, 1)}}
    operation<@and> @a() [t<0>, z<1.0 : f32>]
  }
}

// -----

// A start within the tolerance of the cycle's end is at the end.
ssp.instance @z_near_cycle_time of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.0 : f32>, outDelay<0.0 : f32>]
  }
  graph {
    // expected-error @below {{operation @a starts at 0.999999 within its cycle, outside [0, 1)}}
    operation<@and> @a() [t<0>, z<0.999999 : f32>]
  }
}

// -----

ssp.instance @negative_z of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.0 : f32>, outDelay<0.0 : f32>]
  }
  graph {
    // expected-error @below {{operation @a starts at -0.5 within its cycle, outside [0, 1)}}
    operation<@and> @a() [t<0>, z<-0.5 : f32>]
  }
}

// -----

ssp.instance @incoming_too_late of "ChainingProblem" {
  library {
    operator_type @mul [latency<1>, incDelay<0.5 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    // expected-error @below {{operation @a starts at 0.75 within its cycle, too late for its incoming delay 0.5 in the cycle time 1}}
    operation<@mul> @a() [t<0>, z<0.75 : f32>]
  }
}

// -----

ssp.instance @ready_too_late of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.25 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    // expected-error @below {{the result of operation @a is ready at 1.25 within its cycle, after the cycle time 1}}
    operation<@and> @a() [t<0>, z<0.75 : f32>]
  }
}

// -----

// Distance-0 dependences chain...
ssp.instance @cyclic_chained of "ChainingCyclicProblem" [II<1>] {
  library {
    operator_type @and [latency<0>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    %a = operation<@and> @a(@b [dist<1>]) [t<0>, z<0.0 : f32>]
    // expected-error @below {{operation @b starts at 0.25 in step 0, before the result of its predecessor @a (start 0, latency 0) is ready at 0.5}}
    operation<@and> @b(%a) [t<0>, z<0.25 : f32>]
  }
}

// -----

// ...the others meet the cyclic constraint.
ssp.instance @cyclic_distance of "ChainingCyclicProblem" [II<1>] {
  library {
    operator_type @mul [latency<2>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    // expected-error @below {{operation @a starts at 0, before its predecessor @b (start 2, latency 2) finishes at distance 1 with II 1: it must start at 3 or later}}
    %a = operation<@mul> @a(@b [dist<1>]) [t<0>, z<0.0 : f32>]
    operation<@mul> @b(%a) [t<2>, z<0.0 : f32>]
  }
}

// -----

// Each instance gets its first violation, and only that one.
ssp.instance @first of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@add> @a() [t<3>]
    // expected-error @below {{operation @b starts at 3, before its predecessor @a (start 3, latency 1) finishes}}
    %b = operation<@add> @b(%a) [t<3>]
    operation<@add> @c(%b) [t<3>]
  }
}
ssp.instance @valid of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @a() [t<0>]
  }
}
ssp.instance @second of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    // expected-error @below {{operation @x has no start time (t)}}
    %x = operation<@add> @x()
    operation<@add> @y(%x) [t<1>]
  }
}
