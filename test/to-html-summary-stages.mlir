// The report's stage count is the one --ssp-print-bounds gives: the stage of
// the last start plus one, although the single operation's result arrives
// in the next stage.
// RUN: ssp-opt --ssp-verify-schedule --ssp-print-bounds %s 2>&1 | FileCheck %s --check-prefix=BOUNDS
// RUN: ssp-translate --ssp-to-html %s | FileCheck %s

// BOUNDS: solution: II 2, latency 4, stages 1,
// CHECK: <td class="stages">1</td>
ssp.instance @one of "CyclicProblem" [II<2>] {
  library {
    operator_type @slow [latency<4>]
  }
  graph {
    operation<@slow> @a() [t<0>]
  }
}
