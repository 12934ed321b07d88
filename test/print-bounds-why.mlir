// Why each instance has its II and latency: the three kinds of bound on the
// II, the critical path of the schedule, and the dependences recorded as
// assumed. Every solution below is verified; print-bounds.mlir has an
// instance without one.
// RUN: ssp-opt %s --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=TEXT --match-full-lines
// RUN: ssp-opt %s --ssp-print-bounds='format=json output=%t.json' -o /dev/null
// RUN: FileCheck %s --check-prefix=JSON < %t.json

// Five multiplies on two DSPs: ResMII ceil(5 / 2) = 3, the II. The product
// @m4 waits for a DSP until step 2, then @sum follows it.
// TEXT-LABEL: @dsp (ModuloProblem): {{.*}}; solution: II 3, latency 4, stages 2, registers 0 (lifetime sum 0)
// TEXT-NEXT:    why: II 3: resource @dsp, 5 uses of 2 units; latency 4: @m4 at 2 (waits from 0 for @dsp, taken by @m0, @m1, @m2 and 1 more) -> @sum at 3, done at 4
ssp.instance @dsp of "ModuloProblem" [II<3>] {
  library {
    operator_type @mul [latency<1>]
    operator_type @add [latency<1>]
  }
  resource {
    resource_type @dsp [limit<2>]
  }
  graph {
    operation<@mul> @m0() uses[@dsp] [t<0>]
    operation<@mul> @m1() uses[@dsp] [t<0>]
    operation<@mul> @m2() uses[@dsp] [t<1>]
    operation<@mul> @m3() uses[@dsp] [t<1>]
    %m4 = operation<@mul> @m4() uses[@dsp] [t<2>]
    operation<@add> @sum(%m4) [t<3>]
  }
}

// A load, an add and a store in a recurrence over one iteration, through a
// memory dependence from the store back to the load that the importer could
// only assume: RecMII (2 + 4 + 1) / 1 = 7. The counter's own recurrence
// (latency 1) does not bind.
// TEXT-LABEL: @accumulate (CyclicProblem): {{.*}}; solution: II 7, latency 8, stages 2, registers 1 (lifetime sum 6)
// TEXT-NEXT:    why: II 7: recurrence @store0 -> @load0 -> @add0 -> @store0 (latency 7, distance 1), through a dependence assumed because the arrays may alias (print-bounds-why.mlir:[[#@LINE+10]]); latency 8: @i at 0 -> @load0 at 1 -> @add0 at 3 -> @store0 at 7, done at 8
ssp.instance @accumulate of "CyclicProblem" [II<7>] {
  library {
    operator_type @load [latency<2>]
    operator_type @add [latency<4>]
    operator_type @store [latency<1>]
    operator_type @inc [latency<1>]
  }
  graph {
    %i = operation<@inc> @i(@i [dist<1>]) [t<0>]
    %load0 = operation<@load> @load0(%i, @store0 [dist<1>]) [t<1>] {ssp.assumed = {store0 = "the arrays may alias"}}
    %add0 = operation<@add> @add0(%load0) [t<3>]
    operation<@store> @store0(%add0, %i) [t<7>]
  }
}

// Three operations on two ports: @a and @c share one, @b and @c the other
// (ResMII 2), and @a -> @b -> @a is a recurrence of latency 2 (RecMII 2).
// At II 2, @b must follow @a by one step, which leaves no slot for @c on
// either port: the ILP scheduler proves II 3 optimal.
// TEXT-LABEL: @ports (ModuloProblem): {{.*}}; solution: II 3 (optimal), latency 3, stages 1, registers 0 (lifetime sum 0)
// TEXT-NEXT:    why: II 3: above MII 2, and an exact scheduler proved no smaller II exists; latency 3: @a at 0 -> @b at 1 -> @c at 2, done at 3
ssp.instance @ports of "ModuloProblem" [II<3>] {
  library {
    operator_type @op [latency<1>]
  }
  resource {
    resource_type @p1 [limit<1>]
    resource_type @p2 [limit<1>]
  }
  graph {
    %a = operation<@op> @a(@b [dist<1>]) uses[@p1] [t<0>]
    %b = operation<@op> @b(%a) uses[@p2] [t<1>]
    operation<@op> @c(%b) uses[@p1, @p2] [t<2>]
  }
} {ssp.optimal = true}

// The same at II 4 from a heuristic: nothing proves II 3 impossible.
// TEXT-LABEL: @ports_heuristic (ModuloProblem): {{.*}}; solution: II 4, latency 3, stages 1, registers 0 (lifetime sum 0)
// TEXT-NEXT:    why: II 4: above MII 2; no smaller II was proven impossible; latency 3: @a at 0 -> @b at 1 -> @c at 2, done at 3
ssp.instance @ports_heuristic of "ModuloProblem" [II<4>] {
  library {
    operator_type @op [latency<1>]
  }
  resource {
    resource_type @p1 [limit<1>]
    resource_type @p2 [limit<1>]
  }
  graph {
    %a = operation<@op> @a(@b [dist<1>]) uses[@p1] [t<0>]
    %b = operation<@op> @b(%a) uses[@p2] [t<1>]
    operation<@op> @c(%b) uses[@p1, @p2] [t<2>]
  }
}

// Acyclic: the latency only, along the longer branch of a diamond.
// TEXT-LABEL: @diamond (Problem): {{.*}}; solution: latency 7
// TEXT-NEXT:    why: latency 7: @s at 0 -> @long at 1 -> @t at 6, done at 7
ssp.instance @diamond of "Problem" {
  library {
    operator_type @one [latency<1>]
    operator_type @five [latency<5>]
  }
  graph {
    %s = operation<@one> @s() [t<0>]
    %short = operation<@one> @short(%s) [t<1>]
    %long = operation<@five> @long(%s) [t<1>]
    operation<@one> @t(%short, %long) [t<6>]
  }
}

// JSON-LABEL: "name": "dsp",
// JSON:       "why": {
// JSON-NEXT:    "II": {
// JSON-NEXT:      "bound": "ResMII",
// JSON-NEXT:      "resource": "@dsp",
// JSON-NEXT:      "users": 5,
// JSON-NEXT:      "limit": 2
// JSON-NEXT:    },
// JSON-NEXT:    "latency": {
// JSON-NEXT:      "path": [
// JSON-NEXT:        "@m4",
// JSON-NEXT:        "@sum"
// JSON-NEXT:      ],
// JSON-NEXT:      "length": 4,
// JSON-NEXT:      "links": [
// JSON-NEXT:        {
// JSON-NEXT:          "kind": "resource",
// JSON-NEXT:          "operation": "@m4",
// JSON-NEXT:          "resource": "@dsp",
// JSON-NEXT:          "slot": 0,
// JSON-NEXT:          "holders": [
// JSON-NEXT:            "@m0",
// JSON-NEXT:            "@m1"
// JSON-NEXT:          ],
// JSON-NEXT:          "begin": 0,
// JSON-NEXT:          "end": 1
// JSON-NEXT:        },
// JSON-NEXT:        {
// JSON-NEXT:          "kind": "resource",
// JSON-NEXT:          "operation": "@m4",
// JSON-NEXT:          "resource": "@dsp",
// JSON-NEXT:          "slot": 1,
// JSON-NEXT:          "holders": [
// JSON-NEXT:            "@m2",
// JSON-NEXT:            "@m3"
// JSON-NEXT:          ],
// JSON-NEXT:          "begin": 1,
// JSON-NEXT:          "end": 2
// JSON-NEXT:        },
// JSON-NEXT:        {
// JSON-NEXT:          "kind": "dependence",
// JSON-NEXT:          "from": "@m4",
// JSON-NEXT:          "to": "@sum",
// JSON-NEXT:          "latency": 1,
// JSON-NEXT:          "distance": 0,
// JSON-NEXT:          "begin": 2,
// JSON-NEXT:          "end": 3
// JSON-NEXT:        },
// JSON-NEXT:        {
// JSON-NEXT:          "kind": "runs",
// JSON-NEXT:          "operation": "@sum",
// JSON-NEXT:          "begin": 3,
// JSON-NEXT:          "end": 4
// JSON-NEXT:        }
// JSON-NEXT:      ]
// JSON-NEXT:    },
// JSON-NEXT:    "loc": {
// JSON-NEXT:      "@m4": "print-bounds-why.mlir:26:11",
// JSON-NEXT:      "@sum": "print-bounds-why.mlir:27:5"
// JSON-NEXT:    }
// JSON-NEXT:  },
// JSON-NEXT:  "assumedDependences": []

// JSON-LABEL: "name": "accumulate",
// JSON:       "why": {
// JSON-NEXT:    "II": {
// JSON-NEXT:      "bound": "RecMII",
// JSON-NEXT:      "cycle": [
// JSON-NEXT:        "@store0",
// JSON-NEXT:        "@load0",
// JSON-NEXT:        "@add0"
// JSON-NEXT:      ],
// JSON-NEXT:      "latency": 7,
// JSON-NEXT:      "distance": 1,
// JSON-NEXT:      "assumed": [
// JSON-NEXT:        {
// JSON-NEXT:          "from": "@store0",
// JSON-NEXT:          "to": "@load0",
// JSON-NEXT:          "reason": "the arrays may alias"
// JSON-NEXT:        }
// JSON-NEXT:      ]
// JSON-NEXT:    },
// JSON:       "assumedDependences": [
// JSON-NEXT:    {
// JSON-NEXT:      "from": "@store0",
// JSON-NEXT:      "to": "@load0",
// JSON-NEXT:      "reason": "the arrays may alias",
// JSON-NEXT:      "loc": "print-bounds-why.mlir:46:14"
// JSON-NEXT:    }
// JSON-NEXT:  ]

// JSON-LABEL: "name": "ports",
// JSON:       "II": {
// JSON-NEXT:    "bound": "above MII",
// JSON-NEXT:    "MII": 2,
// JSON-NEXT:    "proven": true
// JSON-NEXT:  },
// JSON-LABEL: "name": "ports_heuristic",
// JSON:         "proven": false

// An acyclic instance has no "II".
// JSON-LABEL: "name": "diamond",
// JSON:       "why": {
// JSON-NEXT:    "latency": {
// JSON-NEXT:      "path": [
// JSON-NEXT:        "@s",
// JSON-NEXT:        "@long",
// JSON-NEXT:        "@t"
// JSON-NEXT:      ],
// JSON-NEXT:      "length": 7,
// JSON-NEXT:      "links": [

// A chaining model: @add_k could only have chained after @add_abc in step 1,
// whose chain already fills the cycle.
// RUN: ssp-opt %examples/chaining/chained.mlir --ssp-verify-schedule=cycle-time=5.0 --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=CHAIN
// CHAIN: why: latency 5: @ld_a at 0 -> @add_ab at 1 -> @add_abc at 1 -> @add_k at 2 (not chained after @add_abc in step 1) -> @scale at 2 -> @st at 4, done at 5
