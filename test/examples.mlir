// The shipped examples verify and read back from their printed form, also
// through the generic form. (Their schedules are checked by the unit tests.)
// RUN: ssp-opt %examples/mac_loop.mlir | ssp-opt | FileCheck %s --check-prefix=MAC
// RUN: ssp-opt %examples/mac_loop.mlir --mlir-print-op-generic | ssp-opt | FileCheck %s --check-prefix=MAC
// RUN: ssp-opt %examples/fir_modulo.mlir | ssp-opt | FileCheck %s --check-prefix=FIR
// RUN: ssp-opt %examples/fir_modulo.mlir --mlir-print-op-generic | ssp-opt | FileCheck %s --check-prefix=FIR

// MAC-LABEL: ssp.instance @mac of "ModuloProblem" [II<2>]
// MAC:         %[[I:.+]] = operation<@add> @inc(@inc [dist<1>]) [t<0>]
// MAC:         %[[A:.+]] = operation<@load> @ld_a(%[[I]] [#ssp.dist<1>], @cmp [dist<1>]) uses[@mem_port] [t<0>]
// MAC:         %[[P:.+]] = operation<@mul> @mul(%[[A]], %{{.+}}) uses[@dsp] [t<3>]
// MAC:         %[[ACC:.+]] = operation<@add> @acc(%[[P]], @acc [dist<1>]) [t<6>]
// MAC-NEXT:    operation<@store> @st(%[[ACC]], %[[I]] [#ssp.dist<1>], @st [dist<1>]) uses[@out_port] [t<7>]

// FIR-LABEL: ssp.instance @fir4 of "ModuloProblem" [II<2>]
// FIR:         operation<@mul> @p3(@x [dist<3>]) uses[@multiplier] [t<2>]
// FIR:         operation<@store> @st(%{{.+}}, @st [dist<1>]) uses[@mem_port] [t<7>]
