// RUN: ssp-translate --ssp-to-html %s --ssp-cycle-time=1.0 | FileCheck %s
// RUN: ssp-translate --ssp-to-html %examples/fir_modulo.mlir | FileCheck %s --check-prefix=FIR
// The report stops at 2000 Gantt rows and 256 usage columns, and says so.
// RUN: %python %S/gen-chain.py 2500 | ssp-translate --ssp-to-html | FileCheck %s --check-prefix=CAP
// The graph of a large unscheduled instance is folded too.
// RUN: %python %S/gen-chain.py 300 | sed 's/ \[t<[0-9]*>\]//' | ssp-translate --ssp-to-html | FileCheck %s --check-prefix=GRAPH
// GRAPH: Its dependence graph (300 operations) is folded below:</p>
// GRAPH-NEXT: <details class="graph"><summary>Dependence graph</summary>
// GRAPH-NEXT: <div class="scroll"><svg class="graph"
// GRAPH: </svg></div>
// GRAPH-NEXT: </details>

// One self-contained page for the module: nothing is fetched (the content
// security policy forbids it), nothing is run, all IR text is escaped.
// CHECK: <!DOCTYPE html>
// CHECK: <meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
// CHECK-NOT: <script
// CHECK-NOT: <link
// CHECK-NOT: src=
// CHECK-NOT: url(
// CHECK: <p class="count">4 instances</p>
// CHECK: <li><a href="#instance-0">@&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</a></li>

// A SharedOperatorsProblem: usage per step; step 0 has two users of @alu
// (its limit), step 2 one. Both x -> z and y -> z are critical (2 + 3).
// CHECK: <section class="instance" id="instance-0" data-problem="SharedOperatorsProblem" data-operations="3" data-scheduled="true">
// CHECK-NEXT: <h2>@&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;<span class="status scheduled">scheduled</span></h2>
// CHECK: <td class="size">3</td>
// CHECK: <td class="critical-path">5</td>
// CHECK: <td class="latency">5</td>
// CHECK-NOT: class="ii"
// CHECK: <li><span class="swatch" style="background:#86cbbd"></span>a&amp;b (latency 2)</li>
// Each row names the operation and its resources; the bar's tooltip tells
// all, with the source location.
// CHECK: <g class="op-row critical chain" data-start="0" data-latency="2"><text x="4" y="39">@x&lt;1&gt;</text><text class="resource" x="184" y="39">@alu&amp;</text><rect class="bar" {{.*}}><title>@x&lt;1&gt;: a&amp;b, start 0, latency 2, uses @alu&amp;, at to-html.mlir:[[#]]:[[#]]</title></rect></g>
// CHECK: <g class="op-row critical" data-start="0" data-latency="2">{{.*}}<title>@&#39;y&#39;: a&amp;b,
// CHECK: <g class="op-row critical chain" data-start="2" data-latency="3">
// CHECK-NOT: class="op-row
// CHECK: <h3>Resource usage per step</h3>
// CHECK: <table class="usage steps">
// CHECK: <tr><th>resource</th><th>limit</th><th>peak</th><th>0</th><th>1</th><th>2</th><th>3</th><th>4</th></tr>
// CHECK-NEXT: <tr class="resource"><th>@alu&amp;</th><td class="limit">2</td><td class="peak">2</td><td class="full">2</td><td></td><td class="used">1</td><td></td><td></td></tr>
// CHECK-NEXT: </table>
ssp.instance @"<script>alert(\"x\")</script>" of "SharedOperatorsProblem" {
  library {
    operator_type @"a&b" [latency<2>]
    operator_type @mul [latency<3>]
  }
  resource {
    resource_type @"alu&" [limit<2>]
  }
  graph {
    %x = operation<@"a&b"> @"x<1>"() uses[@"alu&"] [t<0>]
    %y = operation<@"a&b"> @"'y'"() uses[@"alu&"] [t<0>]
    operation<@mul> @z(%x, %y) uses[@"alu&"] [t<2>]
  }
}

// A cyclic instance without a solution: its bounds, its graph (by depth)
// with the recurrence that gives RecMII 2 (latency 3 over distance 2, ratio
// 1.5) marked, and no Gantt chart. Its carried dependence was assumed: it
// is listed, dotted and says why.
// CHECK: <section class="instance" id="instance-1" data-problem="CyclicProblem" data-operations="3" data-scheduled="false">
// CHECK: <span class="status unscheduled">unscheduled</span>
// CHECK-NEXT: <p class="why">MII 2: recurrence @b -&gt; @a -&gt; @b (latency 3, distance 2), through a dependence assumed because the arrays may alias (to-html.mlir:[[#@LINE+21]]). Critical path 4: @a at 0 -&gt; @b at 1 -&gt; @c at 3, done at 4.</p>
// CHECK: <td class="recmii">2</td>
// CHECK-NOT: class="latency"
// CHECK: <tr><th>Assumed dependences</th><td class="assumed">1: @b &rarr; @a (the arrays may alias, to-html.mlir:[[#@LINE+18]]:10)</td></tr>
// CHECK: <p class="unscheduled">This instance is unscheduled
// CHECK-NOT: class="gantt"
// CHECK: <svg class="graph"
// CHECK: <path class="edge aux assumed critical"
// CHECK: <path class="edge critical"
// CHECK: <path class="edge"
// CHECK: <g class="graph-node critical">
// CHECK: <g class="graph-node critical">
// CHECK: <g class="graph-node">
// CHECK-NOT: class="graph-node
// CHECK: </section>
ssp.instance @loop of "CyclicProblem" {
  library {
    operator_type @one [latency<1>]
    operator_type @two [latency<2>]
  }
  graph {
    %a = operation<@one> @a(@b [dist<2>]) {ssp.assumed = {b = "the arrays may alias"}}
    %b = operation<@two> @b(%a)
    operation<@one> @c(%b)
  }
}

// A chaining solution, verified against --ssp-cycle-time: the start within
// the cycle is in the tooltip. A long name is cut after 28 characters (whole
// UTF-8 sequences) in the row label, not in the tooltip. Zero-latency
// operations are diamonds.
// CHECK: data-problem="ChainingProblem"
// CHECK: <path class="bar zero-latency" d="M180,28 l5,7 l-5,7 l-5,-7 z" {{.*}}><title>@a: one, start 0, latency 0, z 0.25, at to-html.mlir:[[#]]:[[#]]</title></path>
// CHECK: <text x="4" y="57">@ééééééééééééééééééééééééééé...</text>
// CHECK-SAME: <title>@éééééééééééééééééééééééééééééé: one,
ssp.instance @chain of "ChainingProblem" {
  library {
    operator_type @one [latency<0>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    operation<@one> @a() [t<0>, z<0.25 : f32>]
    operation<@one> @"éééééééééééééééééééééééééééééé"() [t<0>, z<0.0 : f32>]
  }
}

// An empty instance has nothing to draw, and no solution.
// CHECK: <section class="instance" id="instance-3" data-problem="Problem" data-operations="0" data-scheduled="false">
// CHECK: </html>
ssp.instance @empty of "Problem" {
  library {
  }
  graph {
  }
}

// The modulo reservation table of the FIR filter: II 2, one row per
// resource; each slot of both resources is at the limit.
// The II is the memory port's: what binds comes first, in words. Each row
// has its stage (start / II); 4 stages of 2 steps, so 5 iterations show the
// kernel at steps 6 to 9. Only @s0's value waits a step: 1 register.
// FIR: <p class="why">II 2: resource @mem_port, 2 uses of 1 unit. Latency 8:
// FIR: <td class="latency">8</td>
// FIR: <td class="ii">2</td>
// FIR: <td class="stages">4</td>
// FIR-NEXT: <tr><th>Registers</th><td class="registers">1 (lifetime sum 1)</td></tr>
// The users of the memory port, @x and @st, are outlined.
// FIR: <g class="op-row critical" data-start="0" data-latency="1" data-stage="0"><text class="stage" x="4" y="39">0</text><text x="48" y="39">@x</text><text class="resource" x="228" y="39">@mem_port</text>
// FIR-COUNT-2: <g class="op-row
// The latency chain: @p2, which could have started at 0 and found both
// multipliers taken at 1, then @s1, @y and @st, which runs to the latency.
// FIR-NEXT: <g class="op-row chain" data-start="2"
// FIR-NEXT: <g class="op-row"
// FIR-NEXT: <g class="op-row"
// FIR-NEXT: <g class="op-row chain" data-start="5"
// FIR-NEXT: <g class="op-row chain" data-start="6"
// FIR-NEXT: <g class="op-row critical chain" data-start="7"
// FIR-NEXT: <g class="chain-waits"><line class="chain-wait" x1="334" y1="89" x2="374" y2="89"><title>@p2 free from step 0 to 1 (the scheduler&#39;s choice)</title></line><line class="chain-wait" x1="374" y1="89" x2="414" y2="89"><title>@p2 waits at step 1 for @multiplier (slot 1, taken by @p0, @p1)</title></line></g>
// FIR-NOT: <g class="op-row
// FIR: <p class="note">Names in bold: the chain that accounts for the latency
// FIR: <h3>Overlapped iterations</h3>
// FIR: <g class="phase prologue">{{.*}}t 0&#8211;5
// FIR-NEXT: <g class="phase kernel">{{.*}}t 6&#8211;9
// FIR-NEXT: <g class="phase epilogue">{{.*}}t 10&#8211;15
// FIR-COUNT-5: <g class="iteration">
// FIR: <tr class="resource"><th>@mem_port</th><td>1</td><td>2</td><td>100 %</td></tr>
// FIR: <h3>Modulo reservation table</h3>
// FIR: <caption>units in use per modulo slot (t mod 2)
// FIR: <tr><th>resource</th><th>limit</th><th>peak</th><th>0</th><th>1</th></tr>
// FIR-NEXT: <tr class="resource"><th>@mem_port</th><td class="limit">1</td><td class="peak">1</td><td class="full">1<span class="names">@x</span></td><td class="full">1<span class="names">@st</span></td></tr>
// FIR-NEXT: <tr class="resource"><th>@multiplier</th><td class="limit">2</td><td class="peak">2</td><td class="full">2<span class="names">@p2, @p3</span></td><td class="full">2<span class="names">@p0, @p1</span></td></tr>

// Past 250 operations the chart and the table are folded.
// CAP: <td class="size">2500</td>
// CAP: <p class="note fold-note">2500 operations: the chart of every operation is folded below, after a summary over time.</p>
// CAP-NEXT: <table class="windows">
// CAP-NEXT: <caption>operations by start, in windows of 125 steps</caption>
// CAP-NEXT: <tr><th>window</th><th>steps</th><th>operations</th><th>operator types</th></tr>
// CAP-NEXT: <tr><td class="window">0</td><td>0&#8211;124</td><td>125</td><td>op0 125</td></tr>
// CAP-COUNT-19: <tr><td class="window">
// CAP-NEXT: </table>
// CAP-NEXT: <details class="operations"><summary>Chart of every operation (2500)</summary>
// CAP: <p class="note gantt-cap">The chart shows the first 2000 of 2500 operations by start time
// CAP-COUNT-2000: <g class="op-row
// CAP-NOT: <g class="op-row
// CAP: <details class="usage"><summary>Resource usage per step</summary>
// CAP: <p class="note usage-cap">The table shows steps 0 to 255 of 2500 and 1 of 1 resources in use
// CAP: <th>255</th></tr>
// CAP-NEXT: <tr class="resource"><th>@unit</th><td class="limit">1</td><td class="peak">1</td>
