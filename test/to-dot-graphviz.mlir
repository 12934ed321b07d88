// REQUIRES: dot
// Graphviz reads what --ssp-to-dot writes, without a warning, for every
// example and for names full of DOT syntax; its SVG shows each name as
// written.
// RUN: ssp-translate --ssp-to-dot %s | dot -Tsvg > %t.svg 2> %t.err
// RUN: count 0 < %t.err
// RUN: FileCheck %s < %t.svg
// RUN: ssp-translate --ssp-to-dot %examples/fir_modulo.mlir | dot -Tsvg 2> %t.fir.err | FileCheck %s --check-prefix=FIR
// RUN: count 0 < %t.fir.err
// RUN: ssp-translate --ssp-to-dot %examples/mac_loop.mlir | dot -Tsvg 2> %t.mac.err | FileCheck %s --check-prefix=MAC
// RUN: count 0 < %t.mac.err
// RUN: ssp-translate --ssp-to-dot %examples/resource_constrained.mlir | dot -Tsvg 2> %t.rc.err | FileCheck %s --check-prefix=RC
// RUN: count 0 < %t.rc.err
// Several graphs in one file: dot -O writes one picture per graph.
// RUN: rm -rf %t.dir && mkdir %t.dir
// RUN: ssp-translate --ssp-to-dot %s -o %t.dir/views.dot
// RUN: dot -Tsvg -O %t.dir/views.dot
// RUN: ls %t.dir | FileCheck %s --check-prefix=FILES
// FILES: views.dot
// FILES-NEXT: views.dot.2.svg
// FILES-NEXT: views.dot.3.svg
// FILES-NEXT: views.dot.svg

// Two graphs in one file: dot draws both.
// CHECK: <title>@x&quot; &#45;&gt; {</title>
// CHECK: <title>op0</title>
// CHECK: <text {{.*}}>@a\N&quot;; } digraph {</text>
// CHECK: <title>op0&#45;&gt;op1</title>
// CHECK: <title>@second</title>
// CHECK: <text {{.*}}>@&lt;b&gt;&amp;</text>
ssp.instance @"x\" -> {" of "Problem" {
  library {
    operator_type @"op]" [latency<2>]
  }
  graph {
    %a = operation<@"op]"> @"a\\N\"; } digraph {"() [t<0>]
    operation<@"op]"> @"b"(%a) [t<2>]
  }
}
ssp.instance @second of "CyclicProblem" {
  library {
    operator_type @one [latency<1>]
  }
  graph {
    operation<@one> @"<b>&"(@"<b>&" [dist<1>])
  }
}

// The one memory port sets the II: its users, the load @x and the store
// @st, are red, and no edge is (the self-recurrence of @st does not bind).
// FIR: <title>@fir4</title>
// FIR: <title>t0</title>
// FIR: <title>op0</title>
// FIR-NEXT: <path fill="#86cbbd" stroke="#d62728" stroke-width="2"
// FIR: <title>op1</title>
// FIR-NEXT: <path fill="#e56ce5" stroke="black"
// FIR: <title>op8</title>
// FIR-NEXT: <path fill="#e5e56c" stroke="#d62728" stroke-width="2"
// FIR-NOT: stroke="#d62728"
// FIR: </svg>

// MAC: <title>@mac</title>
// RC: <title>@complex_scale</title>

// Distance labels between operations of one rank: with edge labels dot
// failed on this graph ("lost op0 op3 edge"); external labels lay out.
ssp.instance @flat_labels of "CyclicProblem" [II<9>] {
  library {
    operator_type @op [latency<0>]
  }
  graph {
    operation<@op> @o0(@o1 [dist<1>], @o2 [dist<1>], @o4 [dist<1>], @o6 [dist<2>]) [t<1>]
    operation<@op> @o1(@o0, @o2 [dist<2>], @o3 [dist<1>]) [t<2>]
    operation<@op> @o2(@o1 [dist<1>], @o2 [dist<2>], @o3 [dist<2>], @o4 [dist<2>]) [t<1>]
    operation<@op> @o3(@o0 [dist<2>], @o1 [dist<2>], @o2 [dist<1>], @o3 [dist<2>], @o4 [dist<1>], @o6 [dist<1>]) [t<1>]
    operation<@op> @o4(@o0 [dist<1>], @o1 [dist<1>], @o5 [dist<1>], @o6 [dist<1>]) [t<2>]
    operation<@op> @o5(@o3 [dist<2>], @o5 [dist<2>], @o7 [dist<2>]) [t<2>]
    operation<@op> @o6(@o2 [dist<1>], @o4 [dist<1>], @o5 [dist<1>], @o6 [dist<1>]) [t<1>]
    operation<@op> @o7(@o4 [dist<2>], @o6 [dist<2>]) [t<0>]
  }
}
