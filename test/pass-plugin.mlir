// The packaged mlir-opt runs the scheduling passes from the pass plugin.
// Plugin passes are reached through a pipeline, nested on ssp.instance for
// the per-instance ones.
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-verify-schedule)' %s | FileCheck %s --check-prefix=IR
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-print-bounds{output=%t.txt})' %s -o /dev/null
// RUN: FileCheck %s --check-prefix=BOUNDS < %t.txt

// IR: ssp.instance @solved of "Problem"
// IR: operation<@add> @b(%{{.+}}) [t<1>]
// BOUNDS: @solved (Problem): 2 operations, 1 dependence; bounds:

ssp.instance @solved of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %a = operation<@add> @a() [t<0>]
    operation<@add> @b(%a) [t<1>]
  }
}
