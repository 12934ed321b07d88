// Bounds, size and solution of every instance, in IR order, as text or
// JSON, to stdout or a file; the IR is not touched.
// RUN: ssp-opt %s --ssp-print-bounds -o %t.ir > %t.txt
// RUN: FileCheck %s --check-prefix=TEXT --match-full-lines < %t.txt
// RUN: ssp-opt %s > %t.plain && diff %t.plain %t.ir
// RUN: ssp-opt %s --ssp-print-bounds='format=json output=%t.json' -o /dev/null
// RUN: FileCheck %s --check-prefix=JSON < %t.json
// RUN: %python -c "import json,sys; d=json.load(open(sys.argv[1])); assert len(d['instances']) == 8" %t.json

// A chain of latencies 2, 3 and 1 beside a lone operation of latency 4: the
// critical path is 2 + 3 + 1 = 6, which the solution reaches.
// TEXT: @chain (Problem): 4 operations, 2 dependences; bounds: critical path 6; solution: latency 6 (optimal)
ssp.instance @chain of "Problem" {
  library {
    operator_type @two [latency<2>]
    operator_type @three [latency<3>]
    operator_type @one [latency<1>]
    operator_type @four [latency<4>]
  }
  graph {
    %a = operation<@two> @a() [t<0>]
    %b = operation<@three> @b(%a) [t<2>]
    operation<@one> @c(%b) [t<5>]
    operation<@four> @d() [t<0>]
  }
} {ssp.optimal = true}

// Three operations share one port: ResMII = ceil(3 / 1) = 3. @a and @b form
// a recurrence of latency 2 + 2 over distance 1: RecMII = 4. The critical
// path over distance-0 dependences is @a -> @b, 2 + 2 = 4. The solution
// (steps 0, 2, 3 in slots 0, 2, 3 of II 5) ends at step 4, in one stage.
// @a's value, ready at 2, is read by @b at 2 and @c at 3: one register for
// one step; the auxiliary @b -> @a carries no value.
// TEXT: @loop (ModuloProblem): 3 operations, 3 dependences; bounds: critical path 4, ResMII 3, RecMII 4, MII 4; solution: II 5 (feasible, bound 4, time limit reached), latency 4, stages 1, registers 1 (lifetime sum 1)
ssp.instance @loop of "ModuloProblem" [II<5>] {
  library {
    operator_type @op [latency<2>]
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %a = operation<@op> @a(@b [dist<1>]) uses[@port] [t<0>]
    operation<@op> @b(%a) uses[@port] [t<2>]
    operation<@ld> @c(%a) uses[@port] [t<3>]
  }
} {ssp.optimal = false, ssp.bound = 4 : i64, ssp.time_limit_reached}

// Without a solution, why gives what sets MII and the critical path.
// TEXT: @unsolved (CyclicProblem): 1 operation, 1 dependence; bounds: critical path 3, ResMII 1, RecMII 3, MII 3; no solution
// TEXT-NEXT: why: MII 3: recurrence @a -> @a (latency 3, distance 1); critical path 3: @a at 0, done at 3
ssp.instance @unsolved of "CyclicProblem" {
  library {
    operator_type @op [latency<3>]
  }
  graph {
    operation<@op> @a(@a [dist<1>])
  }
}

// TEXT: @partial (Problem): 2 operations, 0 dependences; bounds: critical path 1; solution: partial (1 of 2 operations have a start time)
ssp.instance @partial of "Problem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    operation<@op> @a() [t<0>]
    operation<@op> @b()
  }
}

// An instance that fails the input check gets the reason, not bounds.
// TEXT: @broken (Problem): 1 operation, 0 dependences; input check failed: operation @a has no operator type
ssp.instance @broken of "Problem" {
  library {
  }
  graph {
    operation<> @a() [t<0>]
  }
}

// TEXT: instance #5 (Nope): 0 operations, 0 dependences; input check failed: unknown problem name 'Nope'; known names: Problem, CyclicProblem, SharedOperatorsProblem, ModuloProblem, ChainingProblem, ChainingCyclicProblem
ssp.instance of "Nope" {
  library {
  }
  graph {
  }
}

// JSON:      "instances": [
// JSON-NEXT:   {
// JSON-NEXT:     "name": "chain",
// JSON-NEXT:     "problem": "Problem",
// JSON-NEXT:     "operations": 4,
// JSON-NEXT:     "dependences": 2,
// JSON-NEXT:     "bounds": {
// JSON-NEXT:       "criticalPath": 6
// JSON-NEXT:     },
// JSON-NEXT:     "solution": {
// JSON-NEXT:       "scheduled": 4,
// JSON-NEXT:       "latency": 6,
// JSON-NEXT:       "optimal": true
// JSON-NEXT:     },
// JSON:          "name": "loop",
// JSON:          "bounds": {
// JSON-NEXT:       "criticalPath": 4,
// JSON-NEXT:       "ResMII": 3,
// JSON-NEXT:       "RecMII": 4,
// JSON-NEXT:       "MII": 4
// JSON-NEXT:     },
// JSON-NEXT:     "solution": {
// JSON-NEXT:       "scheduled": 3,
// JSON-NEXT:       "latency": 4,
// JSON-NEXT:       "II": 5,
// JSON-NEXT:       "optimal": false,
// JSON-NEXT:       "bound": 4,
// JSON-NEXT:       "timeLimitReached": true,
// JSON-NEXT:       "stages": 1,
// JSON-NEXT:       "registers": {
// JSON-NEXT:         "maxLive": 1,
// JSON-NEXT:         "lifetimeSum": 1
// JSON-NEXT:       }
// JSON-NEXT:     }
// JSON:          "name": "unsolved",
// JSON:          "solution": null
// JSON:          "name": "broken",
// JSON:          "error": "operation @a has no operator type"
// JSON:          "name": null,
// JSON-NEXT:     "problem": "Nope",

// Bounds beyond 32 bits are named, not dropped: latencies of 2^32 - 1 on a
// recurrence of distance 1.
// TEXT: @wide (CyclicProblem): 2 operations, 2 dependences; bounds: critical path above 4294967295, ResMII 1, RecMII above 4294967295, MII above 4294967295; no solution
// JSON:          "name": "wide",
// JSON:          "bounds": {
// JSON-NEXT:       "ResMII": 1,
// JSON-NEXT:       "aboveMaxValue": [
// JSON-NEXT:         "criticalPath",
// JSON-NEXT:         "RecMII",
// JSON-NEXT:         "MII"
// JSON-NEXT:       ]
ssp.instance @wide of "CyclicProblem" {
  library {
    operator_type @op [latency<4294967295>]
  }
  graph {
    %a = operation<@op> @a(@b [dist<1>])
    operation<@op> @b(%a)
  }
}

// A bound that reaches the II proves it, whatever the solver said of its
// search; the time limit then belongs to the figure it stopped.
// TEXT: @bound_met (ModuloProblem): 3 operations, 3 dependences; bounds: critical path 4, ResMII 3, RecMII 4, MII 4; solution: II 4 (optimal), latency 4 (optimal), stages 1, registers 1 (lifetime sum 1 (bound 0: time limit reached))
// TEXT-NEXT: why: II 4: recurrence @b -> @a -> @b (latency 4, distance 1); latency 4: @a at 0 -> @c at 3 (waits from 2 for @port, taken by @b), done at 4
// JSON:          "name": "bound_met",
// JSON:          "II": 4,
// JSON-NEXT:     "optimal": true,
// JSON-NEXT:     "bound": 4,
// JSON-NEXT:     "timeLimitReached": true,
ssp.instance @bound_met of "ModuloProblem" [II<4>] {
  library {
    operator_type @op [latency<2>]
    operator_type @ld [latency<1>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %a = operation<@op> @a(@b [dist<1>]) uses[@port] [t<0>]
    operation<@op> @b(%a) uses[@port] [t<2>]
    operation<@ld> @c(%a) uses[@port] [t<3>]
  }
} {ssp.optimal = false, ssp.bound = 4 : i64, ssp.time_limit_reached,
   ssp.latency_optimal = true, ssp.latency_bound = 4 : i64,
   ssp.lifetime_sum_optimal = false, ssp.lifetime_sum_bound = 0 : i64,
   ssp.lifetime_sum_unproven = "time limit reached"}
