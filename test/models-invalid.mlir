// Instances that are incomplete for their model: one error at the op that
// lacks something, before any solution is looked at.
// RUN: ssp-opt %s -split-input-file -verify-diagnostics --ssp-verify-schedule=cycle-time=1.0 --mlir-print-op-on-diagnostic=false

// expected-error @below {{unknown problem name 'ModuloProblm'; known names: Problem, CyclicProblem, SharedOperatorsProblem, ModuloProblem, ChainingProblem, ChainingCyclicProblem}}
ssp.instance @typo of "ModuloProblm" [II<1>] {
  library {
  }
  graph {
  }
}

// -----

ssp.instance @no_type of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@add> @a() [t<0>]
    // expected-error @below {{operation @b has no operator type}}
    operation<> @b(%a) [t<1>]
  }
}

// -----

ssp.instance @no_latency of "Problem" {
  library {
    // expected-error @below {{operator type @add has no latency (used by @b)}}
    operator_type @add [incDelay<0.0 : f32>]
    operator_type @mul [latency<3>]
  }
  graph {
    %a = operation<@mul> @a() [t<0>]
    operation<@add> @b(%a) [t<3>]
  }
}

// -----

// Reported at the first operation on the cycle, which it walks forward.
ssp.instance @cycle of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @before() [t<0>]
    // expected-error @below {{dependences form a cycle, which a Problem cannot have: @a -> @b -> @c -> @a}}
    %a = operation<@add> @a(@c) [t<0>]
    %b = operation<@add> @b(%a) [t<1>]
    operation<@add> @c(%b) [t<2>]
  }
}

// -----

// A distance does not break a cycle in an acyclic model.
ssp.instance @self_loop of "SharedOperatorsProblem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    // expected-error @below {{dependences form a cycle, which a SharedOperatorsProblem cannot have: @acc -> @acc}}
    operation<@add> @acc(@acc [dist<1>]) [t<0>]
  }
}

// -----

// @a -> @b has distance 1, but @b -> @c -> @b does not.
ssp.instance @zero_distance of "ModuloProblem" [II<4>] {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@add> @a(@c [dist<1>]) [t<0>]
    // expected-error @below {{dependences form a cycle of total distance 0: @b -> @c -> @b}}
    %b = operation<@add> @b(%a, @c [dist<0>]) [t<1>]
    operation<@add> @c(%b) [t<2>]
  }
}

// -----

ssp.instance @no_limit of "ModuloProblem" [II<1>] {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @limited [limit<1>]
    // expected-error @below {{resource @port has no limit, which a ModuloProblem needs (used by @a)}}
    resource_type @port
  }
  graph {
    operation<@ld> @a() uses[@limited, @port] [t<0>]
  }
}

// -----

ssp.instance @zero_limit of "SharedOperatorsProblem" {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    // expected-error @below {{resource @port has limit 0 but is used by @a}}
    resource_type @port [limit<0>]
  }
  graph {
    operation<@ld> @a() uses[@port] [t<0>]
  }
}

// -----

// No step can hold an operation that needs more units than there are.
ssp.instance @too_many_units of "SharedOperatorsProblem" {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @port [limit<2>]
  }
  graph {
    // expected-error @below {{operation @a uses resource @port 3 times, more than its limit 2}}
    operation<@ld> @a() uses[@port, @port, @port] [t<0>]
  }
}

// -----

// Resource types are looked up like operator types; one that is not found
// is an error whatever the model.
ssp.instance @unknown_resource of "Problem" {
  library {
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    // expected-error @below {{linked resource type @prot does not name a resource type}}
    operation<@ld> @a() uses[@prot] [t<0>]
  }
}

// -----

ssp.instance @no_incoming_delay of "ChainingProblem" {
  library {
    // expected-error @below {{operator type @and has no incDelay, which a ChainingProblem needs (used by @a)}}
    operator_type @and [latency<0>, outDelay<0.5 : f32>]
  }
  graph {
    operation<@and> @a() [t<0>, z<0.0 : f32>]
  }
}

// -----

ssp.instance @no_outgoing_delay of "ChainingCyclicProblem" [II<1>] {
  library {
    // expected-error @below {{operator type @and has no outDelay, which a ChainingCyclicProblem needs (used by @a)}}
    operator_type @and [latency<0>, incDelay<0.5 : f32>]
  }
  graph {
    operation<@and> @a() [t<0>, z<0.0 : f32>]
  }
}

// -----

ssp.instance @negative_delay of "ChainingProblem" {
  library {
    // expected-error @below {{operator type @and has a negative incDelay -0.25}}
    operator_type @and [latency<0>, incDelay<-0.25 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    operation<@and> @a() [t<0>, z<0.0 : f32>]
  }
}

// -----

ssp.instance @delay_over_cycle_time of "ChainingProblem" {
  library {
    // expected-error @below {{outDelay 1.5 of operator type @mul exceeds the cycle time 1}}
    operator_type @mul [latency<2>, incDelay<0.5 : f32>, outDelay<1.5 : f32>]
  }
  graph {
    operation<@mul> @a() [t<0>, z<0.0 : f32>]
  }
}

// -----

// A property given twice: the dialect keeps both, a model could only guess.
ssp.instance @two_latencies of "Problem" {
  library {
    // expected-error @below {{operator type @add has more than one latency property; give each property once}}
    operator_type @add [latency<1>, latency<5>]
  }
  graph {
    operation<@add> @a() [t<0>]
  }
}

// -----

ssp.instance @two_delays of "ChainingProblem" {
  library {
    // expected-error @below {{operator type @add has more than one incDelay property; give each property once}}
    operator_type @add [latency<0>, incDelay<0.5 : f32>, outDelay<0.5 : f32>, incDelay<0.25 : f32>]
  }
  graph {
    operation<@add> @a() [t<0>, z<0.0 : f32>]
  }
}

// -----

ssp.instance @two_limits of "SharedOperatorsProblem" {
  library {
    operator_type @add [latency<1>]
  }
  resource {
    // expected-error @below {{resource @port has more than one limit property; give each property once}}
    resource_type @port [limit<1>, limit<2>]
  }
  graph {
    operation<@add> @a() uses[@port] [t<0>]
  }
}
