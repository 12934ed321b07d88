// The source loops of imported instances (their ssp.loop): each instance's
// loop, trip count and cycles, (trip - 1) * II + latency, and the nests of
// each function, an outer loop estimated from its inner loops run one after
// another. Every solution below is verified.
// RUN: ssp-opt %s --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=TEXT --match-full-lines
// RUN: ssp-opt %s --ssp-print-bounds='format=json output=%t.json' -o /dev/null
// RUN: FileCheck %s --check-prefix=JSON < %t.json
// RUN: ssp-translate --ssp-to-html %s | FileCheck %s --check-prefix=HTML

// II 2, latency 6, n trips: 2 * n + 4.
// TEXT-LABEL: @mm_l12 (ModuloProblem): {{.*}}; solution: II 2, latency 6, {{.*}}
// TEXT-NEXT:    why: {{.*}}
// TEXT-NEXT:    loop: mm:12 (mm, line 12, depth 2, in rows); trip n, cycles 2 * n + 4
ssp.instance @mm_l12 of "ModuloProblem" [II<2>] {
  library {
    operator_type @load [latency<2>]
    operator_type @add [latency<3>]
  }
  resource {
    resource_type @mem [limit<1>]
  }
  graph {
    %a = operation<@load> @a() uses[@mem] [t<0>]
    %b = operation<@load> @b() uses[@mem] [t<1>]
    operation<@add> @s(%a, %b) [t<3>]
  }
} {ssp.loop = {function = "mm", line = 12 : i64, name = "mm:12", depth = 2 : i64, parent = "rows", trip = "n", outer = [{name = "rows", line = 10 : i64, trip = "n - 1"}]}}

// The second inner loop of the same outer loop, 8 trips: 7 * 1 + 3.
// TEXT-LABEL: @mm_l15 (ModuloProblem): {{.*}}
// TEXT-NEXT:    why: {{.*}}
// TEXT-NEXT:    loop: mm:15 (mm, line 15, depth 2, in rows); trip 8, cycles 10
ssp.instance @mm_l15 of "ModuloProblem" [II<1>] {
  library {
    operator_type @add [latency<3>]
  }
  graph {
    operation<@add> @s() [t<0>]
  }
} {ssp.loop = {function = "mm", line = 15 : i64, name = "mm:15", depth = 2 : i64, parent = "rows", trip = 8 : i64, outer = [{name = "rows", line = 10 : i64, trip = "n - 1"}]}}

// A trip count nobody knows: no cycles.
// TEXT-LABEL: @tri_l4 (ModuloProblem): {{.*}}
// TEXT-NEXT:    why: {{.*}}
// TEXT-NEXT:    loop: tri:4 (tri, line 4, depth 1); trip unknown
ssp.instance @tri_l4 of "ModuloProblem" [II<1>] {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @s() [t<0>]
  }
} {ssp.loop = {function = "tri", line = 4 : i64, name = "tri:4", depth = 1 : i64, trip = "unknown"}}

// Without a function or name the attribute names no loop: no line.
// TEXT-LABEL: @odd (ModuloProblem): {{.*}}
// TEXT-NOT:    loop:
// TEXT-LABEL: loops of mm:
ssp.instance @odd of "ModuloProblem" [II<1>] {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    operation<@add> @s() [t<0>]
  }
} {ssp.loop = {line = 3 : i64, trip = 5 : i64}}

// TEXT-NEXT:    rows, line 10: trip n - 1, cycles (n - 1) * (2 * n + 14)
// TEXT-NEXT:      mm:12, line 12: @mm_l12, trip n, II 2, latency 6, cycles 2 * n + 4
// TEXT-NEXT:      mm:15, line 15: @mm_l15, trip 8, II 1, latency 3, cycles 10
// TEXT-NEXT:  loops of tri:
// TEXT-NEXT:    tri:4, line 4: @tri_l4, trip unknown, II 1, latency 1, cycles unknown

// JSON:      "name": "mm_l12",
// JSON:      "loop": {
// JSON-NEXT:   "function": "mm",
// JSON-NEXT:   "name": "mm:12",
// JSON-NEXT:   "line": 12,
// JSON-NEXT:   "depth": 2,
// JSON-NEXT:   "parent": "rows",
// JSON-NEXT:   "trip": "n",
// JSON-NEXT:   "cycles": "2 * n + 4"
// JSON-NEXT: },
// JSON:      "name": "mm_l15",
// JSON:        "trip": 8,
// JSON-NEXT:   "cycles": 10
// JSON:      "name": "tri_l4",
// JSON:        "trip": null,
// JSON-NEXT:   "cycles": null
// JSON:      "loops": [
// JSON-NEXT:   {
// JSON-NEXT:     "function": "mm",
// JSON-NEXT:     "loops": [
// JSON-NEXT:       {
// JSON-NEXT:         "name": "rows",
// JSON-NEXT:         "line": 10,
// JSON-NEXT:         "trip": "n - 1",
// JSON-NEXT:         "cycles": "(n - 1) * (2 * n + 14)",
// JSON-NEXT:         "loops": [
// JSON-NEXT:           {
// JSON-NEXT:             "name": "mm:12",
// JSON-NEXT:             "line": 12,
// JSON-NEXT:             "trip": "n",
// JSON-NEXT:             "instance": "mm_l12",
// JSON-NEXT:             "II": 2,
// JSON-NEXT:             "latency": 6,
// JSON-NEXT:             "cycles": "2 * n + 4",
// JSON-NEXT:             "loops": []
// JSON-NEXT:           },

// HTML: <table class="loops">
// HTML: <tr><th class="function" colspan="7">mm</th></tr>
// HTML-NEXT: <tr class="loop"><td style="padding-left: 0.5em">rows</td><td>10</td><td class="count">n - 1</td><td></td><td></td><td class="count">(n - 1) * (2 * n + 14)</td><td></td></tr>
// HTML-NEXT: <tr class="loop"><td style="padding-left: 2em">mm:12</td><td>12</td><td class="count">n</td><td>2</td><td>6</td><td class="count">2 * n + 4</td><td><a href="#instance-0">@mm_l12</a></td></tr>
// HTML: <section class="instance" id="instance-0"
// HTML: <tr><th>Loop</th><td class="loop">mm:12 (mm, line 12, depth 2, in rows)</td></tr>
// HTML-NEXT: <tr><th>Trip count</th><td class="trip">n</td></tr>
// HTML-NEXT: <tr><th>Cycles</th><td class="cycles">2 * n + 4 ((trip &minus; 1) &middot; II + latency)</td></tr>
