// Stages of a modulo schedule: start / II. A zero-latency operation that
// starts where the iteration ends (t 2, latency 2, II 2) opens a stage of
// its own, so there are 2 stages and 3 iterations drawn.
// RUN: ssp-translate --ssp-to-html %s | FileCheck %s

// CHECK: <td class="stages">2</td>
// CHECK: data-stage="0"><text class="stage" x="4" y="39">0</text><text x="48" y="39">@a</text>
// CHECK: data-stage="0"><text class="stage" x="4" y="57">0</text><text x="48" y="57">@b</text>
// CHECK: data-stage="1"><text class="stage" x="4" y="75">1</text><text x="48" y="75">@c</text>
// CHECK-SAME: <path class="bar zero-latency"
// CHECK-SAME: <title>@c: zero, start 2 (stage 1), latency 0, at to-html-stages.mlir:[[#]]:[[#]]</title>
// CHECK: <g class="phase prologue">{{.*}}t 0&#8211;1
// CHECK-NEXT: <g class="phase kernel">{{.*}}t 2&#8211;5
// CHECK-NEXT: <g class="phase epilogue">{{.*}}t 6&#8211;7
// CHECK-COUNT-3: <g class="iteration">
// CHECK-NOT: <g class="iteration">
// CHECK: iteration 2, stage 1: steps 6&#8211;7, 1 operation<
ssp.instance @edge of "CyclicProblem" [II<2>] {
  library {
    operator_type @one [latency<1>]
    operator_type @zero [latency<0>]
  }
  graph {
    %a = operation<@one> @a() [t<0>]
    %b = operation<@one> @b(%a) [t<1>]
    operation<@zero> @c(%b) [t<2>]
  }
}
