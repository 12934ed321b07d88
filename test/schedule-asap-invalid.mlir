// An instance ASAP cannot schedule gets one error and keeps its IR.
// RUN: ssp-opt %s -split-input-file --ssp-schedule=max-ii=8 -verify-diagnostics

// The recurrence needs (2 + 3 + 1) / 2 rounded up, 3.
// expected-error @below {{cannot schedule: II 2 is below RecMII 3 (recurrence @a -> @b -> @c -> @a)}}
ssp.instance @too_small of "CyclicProblem" [II<2>] {
  library {
    operator_type @two [latency<2>]
    operator_type @three [latency<3>]
    operator_type @one [latency<1>]
  }
  graph {
    %a = operation<@two> @a(@c [dist<2>]) [t<5>]
    %b = operation<@three> @b(%a)
    operation<@one> @c(%b)
  }
}

// -----

// expected-error @below {{cannot schedule: RecMII 9 is more than the largest II allowed, 8}}
ssp.instance @slow_recurrence of "CyclicProblem" {
  library {
    operator_type @div [latency<9>]
  }
  graph {
    operation<@div> @d(@d [dist<1>])
  }
}

// -----

// Start times are 32-bit: @c would start at 2^32.
// expected-error @below {{cannot schedule: the schedule would start @c at 4294967296, beyond 2^32-1}}
ssp.instance @too_late of "Problem" {
  library {
    operator_type @long [latency<4294967295>]
    operator_type @one [latency<1>]
  }
  graph {
    %a = operation<@long> @a()
    %b = operation<@one> @b(%a)
    operation<@one> @c(%b)
  }
}
