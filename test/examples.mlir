// The shipped examples verify and read back from their printed form, also
// through the generic form. (Their schedules are checked by the unit tests.)
// RUN: ssp-opt %examples/mac_loop.mlir | ssp-opt | FileCheck %s --check-prefix=MAC
// RUN: ssp-opt %examples/mac_loop.mlir --mlir-print-op-generic | ssp-opt | FileCheck %s --check-prefix=MAC
// RUN: ssp-opt %examples/fir_modulo.mlir | ssp-opt | FileCheck %s --check-prefix=FIR
// RUN: ssp-opt %examples/fir_modulo.mlir --mlir-print-op-generic | ssp-opt | FileCheck %s --check-prefix=FIR
// RUN: ssp-opt %examples/resource_constrained.mlir | ssp-opt | FileCheck %s --check-prefix=RC
// RUN: ssp-opt %examples/resource_constrained.mlir --mlir-print-op-generic | ssp-opt | FileCheck %s --check-prefix=RC

// Printing is stable: what an example prints, read back, prints the same.
// RUN: ssp-opt %examples/mac_loop.mlir > %t.mac && ssp-opt %t.mac > %t.mac.2 && diff %t.mac %t.mac.2
// RUN: ssp-opt %examples/fir_modulo.mlir > %t.fir && ssp-opt %t.fir > %t.fir.2 && diff %t.fir %t.fir.2
// RUN: ssp-opt %examples/resource_constrained.mlir > %t.rc && ssp-opt %t.rc > %t.rc.2 && diff %t.rc %t.rc.2

// MAC-LABEL: ssp.instance @mac of "ModuloProblem" [II<2>]
// MAC:         %[[I:.+]] = operation<@add> @inc(@inc [dist<1>]) [t<0>]
// MAC:         %[[A:.+]] = operation<@load> @ld_a(%[[I]] [#ssp.dist<1>], @cmp [dist<1>]) uses[@mem_port] [t<0>]
// MAC:         %[[P:.+]] = operation<@mul> @mul(%[[A]], %{{.+}}) uses[@dsp] [t<3>]
// MAC:         %[[ACC:.+]] = operation<@add> @acc(%[[P]], @acc [dist<1>]) [t<6>]
// MAC-NEXT:    operation<@store> @st(%[[ACC]], %[[I]] [#ssp.dist<1>], @st [dist<1>]) uses[@out_port] [t<7>]

// FIR-LABEL: ssp.instance @fir4 of "ModuloProblem" [II<2>]
// FIR:         operation<@mul> @p3(@x [dist<3>]) uses[@multiplier] [t<2>]
// FIR:         operation<@store> @st(%{{.+}}, @st [dist<1>]) uses[@mem_port] [t<7>]

// RC-LABEL: ssp.instance @complex_scale of "ModuloProblem" [II<2>]
// RC:         operator_type @mul [latency<3>, incDelay<8.000000e-01 : f32>, outDelay<7.500000e-01 : f32>]
// RC:         resource @memory {
// RC-NEXT:      resource_type @read_port [limit<1>]
// RC-NEXT:      resource_type @write_port [limit<1>]
// RC:         resource @datapath {
// RC-NEXT:      resource_type @multiplier [limit<2>]
// RC-NEXT:      resource_type @adder [limit<1>]
// RC:         graph {
// RC:           operation<@store> @st_re(%{{.+}}, @st_im [dist<1>]) uses[@write_port] [t<7>]
