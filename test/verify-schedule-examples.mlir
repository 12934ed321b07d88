// Every shipped example holds a solution that meets the constraints of the
// model it names, in ssp-opt and in the packaged mlir-opt.
// RUN: ssp-opt %examples/fir_modulo.mlir --ssp-verify-schedule -o /dev/null
// RUN: ssp-opt %examples/mac_loop.mlir --ssp-verify-schedule -o /dev/null
// RUN: ssp-opt %examples/resource_constrained.mlir --ssp-verify-schedule -o /dev/null
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-verify-schedule)' %examples/fir_modulo.mlir -o /dev/null
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-verify-schedule)' %examples/mac_loop.mlir -o /dev/null
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-verify-schedule)' %examples/resource_constrained.mlir -o /dev/null
