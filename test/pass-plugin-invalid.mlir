// A broken schedule is reported the same way through the packaged mlir-opt.
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-verify-schedule{cycle-time=1.0})' -split-input-file -verify-diagnostics --mlir-print-op-on-diagnostic=false %s

ssp.instance @late of "Problem" {
  library {
    operator_type @add [latency<1>]
  }
  graph {
    %s1 = operation<@add> @s1() [t<5>]
    // expected-error @below {{operation @y starts at 5, before its predecessor @s1 (start 5, latency 1) finishes}}
    operation<@add> @y(%s1) [t<5>]
  }
}

// -----

ssp.instance @chained of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<0.5 : f32>, outDelay<0.5 : f32>]
  }
  graph {
    // expected-error @below {{operation @a starts at 0.75 within its cycle, too late for its incoming delay 0.5 in the cycle time 1}}
    operation<@and> @a() [t<0>, z<0.75 : f32>]
  }
}
