// RUN: ssp-translate --ssp-to-dot --ssp-cycle-time=1.0 -split-input-file %s | FileCheck %s
// A modulo schedule of more than 300 operations: one cluster per stage, no
// ranks of start times, and a pointer to the HTML report.
// RUN: %python %S/gen-chain.py 301 | sed -e 's/SharedOperatorsProblem/CyclicProblem/' -e 's/ uses\[@unit\]//' -e 's/ \[t<[0-9]*>\]//' | ssp-opt --ssp-schedule=scheduler=ims --ssp-verify-schedule | ssp-translate --ssp-to-dot | FileCheck %s --check-prefix=LARGE
// LARGE: graph [label="@chain: CyclicProblem, 301 operations{{.*}}\none box per stage (more than 300 operations); --ssp-to-html draws large loops better"
// LARGE-SAME: nodesep=0.1, ranksep=0.2];
// Nodes are named only; the rest is in their tooltips.
// LARGE: "op0" [label="@o0", tooltip="op0 (1)\nt=0\n{{.*}}", fillcolor=
// LARGE-NOT: rank=same
// LARGE: subgraph cluster_stage0 { label="stage 0"; style=rounded; color="#999999"; "op0"; }
// LARGE: subgraph cluster_stage300 { label="stage 300"; {{.*}}"op300"; }
// LARGE-NOT: rank=same

// Latencies a 1, b 3, c 1, d 1: the longest path a -> b -> d has length
// 1 + 3 + 1 = 5, so its edges and operations are red; a -> c -> d (length 3)
// stays black. Without start times there are no ranks.

// CHECK-LABEL: digraph "@diamond" {
// CHECK-NEXT: graph [label="@diamond: Problem, 4 operations, 4 dependences\nbounds: critical path 5\nunscheduled\nred: critical path (length 5)"
// CHECK: "op0" [label="@a\nfast (1){{.*}}", fillcolor="#86cbbd", color="#d62728", penwidth=2];
// CHECK-NEXT: "op1" [label="@b\nslow (3){{.*}}", fillcolor="#e56ce5", color="#d62728", penwidth=2];
// CHECK-NEXT: "op2" [label="@c\nfast (1){{.*}}", fillcolor="#86cbbd"];
// CHECK-NEXT: "op3" [label="@d\nfast (1){{.*}}", fillcolor="#86cbbd", color="#d62728", penwidth=2];
// CHECK-NEXT: "op0" -> "op1" [color="#d62728", fontcolor="#d62728", penwidth=2.5];
// CHECK-NEXT: "op0" -> "op2";
// CHECK-NEXT: "op1" -> "op3" [color="#d62728", fontcolor="#d62728", penwidth=2.5];
// CHECK-NEXT: "op2" -> "op3";
// CHECK-NEXT: }
ssp.instance @diamond of "Problem" {
  library {
    operator_type @fast [latency<1>]
    operator_type @slow [latency<3>]
  }
  graph {
    %a = operation<@fast> @a()
    %b = operation<@slow> @b(%a)
    %c = operation<@fast> @c(%a)
    operation<@fast> @d(%b, %c)
  }
}

// -----

// The same graph scheduled: one rank per start time, b and c share t=1, and
// the time axis links the start times in use (1 to 4 directly). An
// auxiliary dependence is dashed and labelled even at distance 0; an
// unnamed operation goes by its position.

// CHECK-LABEL: digraph "@diamond_scheduled" {
// CHECK-NEXT: graph [label="{{.*}}\nschedule: latency 5\nred: critical path (length 5)"
// CHECK: "t0" [label="t=0", shape=plaintext
// CHECK-NEXT: "t1" [label="t=1", shape=plaintext
// CHECK-NEXT: "t0" -> "t1" [style=invis];
// CHECK-NEXT: "t4" [label="t=4", shape=plaintext
// CHECK-NEXT: "t1" -> "t4" [style=invis];
// CHECK-NEXT: "op0" [label="@a\nfast (1)\nt=0{{.*}}"
// CHECK-NEXT: "op1" [label="@b\nslow (3)\nt=1{{.*}}"
// CHECK-NEXT: "op2" [label="#2\nfast (1)\nt=1{{.*}}"
// CHECK-NEXT: "op3" [label="@d\nfast (1)\nt=4{{.*}}"
// CHECK: "op2" -> "op3";
// CHECK-NEXT: "op1" -> "op3" [style=dashed, xlabel="dist 0", color="#d62728", fontcolor="#d62728", penwidth=2.5];
// CHECK-NEXT: { rank=same; "t0"; "op0"; }
// CHECK-NEXT: { rank=same; "t1"; "op1"; "op2"; }
// CHECK-NEXT: { rank=same; "t4"; "op3"; }
// CHECK-NEXT: }
ssp.instance @diamond_scheduled of "Problem" {
  library {
    operator_type @fast [latency<1>]
    operator_type @slow [latency<3>]
  }
  graph {
    %a = operation<@fast> @a() [t<0>]
    %b = operation<@slow> @b(%a) [t<1>]
    %c = operation<@fast>(%a) [t<1>]
    operation<@fast> @d(%c, @b) [t<4>]
  }
}

// -----

// Two recurrences: @p -> @q -> @p has latency 2 + 3 = 5 over distance 2
// (ratio 2.5, so RecMII = 3); @r on itself has latency 1 over distance 1
// (ratio 1). Only the first gives RecMII, so only its two edges are red.
// Edges with a distance do not constrain the layout.

// CHECK-LABEL: digraph "@two_recurrences" {
// CHECK-NEXT: graph [label="{{.*}}\nbounds: {{.*}}RecMII 3{{.*}}\nunscheduled\nMII 3: recurrence @q -> @p -> @q (latency 5, distance 2)\nred: recurrence (latency 5, distance 2)"
// CHECK: "op0" [label="@p\ntwo (2){{.*}}", fillcolor="{{.*}}", color="#d62728", penwidth=2];
// CHECK-NEXT: "op1" [label="@q\nthree (3){{.*}}", fillcolor="{{.*}}", color="#d62728", penwidth=2];
// CHECK-NEXT: "op2" [label="@r\none (1){{.*}}", fillcolor="{{[^"]*}}"];
// CHECK-NEXT: "op1" -> "op0" [style=dashed, xlabel="dist 2", constraint=false, color="#d62728", fontcolor="#d62728", penwidth=2.5];
// CHECK-NEXT: "op0" -> "op1" [color="#d62728", fontcolor="#d62728", penwidth=2.5];
// CHECK-NEXT: "op1" -> "op2";
// CHECK-NEXT: "op2" -> "op2" [style=dashed, xlabel="dist 1", constraint=false];
// CHECK-NEXT: }
ssp.instance @two_recurrences of "CyclicProblem" {
  library {
    operator_type @two [latency<2>]
    operator_type @three [latency<3>]
    operator_type @one [latency<1>]
  }
  graph {
    %p = operation<@two> @p(@q [dist<2>])
    %q = operation<@three> @q(%p)
    operation<@one> @r(%q, @r [dist<1>])
  }
}

// -----

// A cyclic instance without a recurrence shows the critical path of one
// iteration; a def-use dependence with a distance is solid but labelled.

// CHECK-LABEL: digraph "@no_recurrence" {
// CHECK-NEXT: graph [label="{{.*}}\nschedule: latency 3, II 1\nII 1: the smallest II; nothing binds\nred: critical path (length 3)"
// CHECK: "op0" -> "op1" [color="#d62728"
// CHECK-NEXT: "op0" -> "op1" [xlabel="dist 1", constraint=false];
// CHECK-NEXT: { rank=same; "t0"; "op0"; }
// CHECK-NEXT: { rank=same; "t1"; "op1"; }
ssp.instance @no_recurrence of "CyclicProblem" [II<1>] {
  library {
    operator_type @one [latency<1>]
    operator_type @two [latency<2>]
  }
  graph {
    %a = operation<@one> @a() [t<0>]
    operation<@two> @b(%a, %a [#ssp.dist<1>]) [t<1>]
  }
}

// -----

// Names may hold any character: quotes and backslashes are escaped (so `\N`
// stays text); a name with a control character or invalid UTF-8 is quoted
// with MLIR's escapes, so that names differing in those bytes stay apart.

// CHECK-LABEL: digraph "@in\"st\\N<&>" {
// CHECK-NEXT: graph [label="@in\"st\\N<&>: Problem,
// CHECK: "op0" [label="@\"q\\22uo\\\\te\\0A\"\nt<y>pe&\" (1)\nt=0{{.*}}"
// CHECK-NEXT: "op1" [label="@\"\\FF'x\"\nt<y>pe&\" (1)\nt=1{{.*}}"
// CHECK-NEXT: "op2" [label="@\"\\FE'x\"\nt<y>pe&\" (1)\nt=1{{.*}}"
ssp.instance @"in\"st\\N<&>" of "Problem" {
  library {
    operator_type @"t<y>pe&\"" [latency<1>]
  }
  graph {
    %a = operation<@"t<y>pe&\""> @"q\"uo\\te\0A"() [t<0>]
    operation<@"t<y>pe&\""> @"\FF'x"(%a) [t<1>]
    operation<@"t<y>pe&\""> @"\FE'x"(%a) [t<1>]
  }
}

// -----

// A chaining solution shows the start within the cycle too.

// CHECK-LABEL: digraph "@chained" {
// CHECK: "op0" [label="@a\ncomb (0)\nt=0, z=0\n{{.*}}"
// CHECK-NEXT: "op1" [label="@b\ncomb (0)\nt=0, z=0.5\n{{.*}}"
ssp.instance @chained of "ChainingProblem" {
  library {
    operator_type @comb [latency<0>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    %a = operation<@comb> @a() [t<0>, z<0.0 : f32>]
    operation<@comb> @b(%a) [t<0>, z<0.5 : f32>]
  }
}

// -----

// A dependence the importer assumed is dotted and says so, with the reason
// as its tooltip; the recurrence it closes sets the II and is red.

// CHECK-LABEL: digraph "@assumed" {
// CHECK-NEXT: graph [label="{{.*}}\nII 3: recurrence @st -> @ld -> @st (latency 3, distance 1), through a dependence assumed because the arrays may alias ({{.*}}to-dot.mlir{{.*}})\nred: recurrence (latency 3, distance 1)"
// CHECK: "op1" -> "op0" [style=dotted, xlabel="dist 1, assumed", tooltip="assumed: the arrays may alias", constraint=false, color="#d62728", fontcolor="#d62728", penwidth=2.5];
// CHECK-NEXT: "op0" -> "op1" [color="#d62728", fontcolor="#d62728", penwidth=2.5];
ssp.instance @assumed of "CyclicProblem" [II<3>] {
  library {
    operator_type @load [latency<2>]
    operator_type @store [latency<1>]
  }
  graph {
    %ld = operation<@load> @ld(@st [dist<1>]) [t<0>] {ssp.assumed = {st = "the arrays may alias"}}
    operation<@store> @st(%ld) [t<2>]
  }
}
