// --ssp-annotate-loops on the shipped MLIR kernels: the II, the latency of
// one iteration and whether the II is optimal on each loop, a start time on
// each op of its body. The II of each is its lower bound: FIR by its five
// memory accesses on two ports, the dot product by its float-add
// recurrence, the stencil by the store-to-load recurrence through memory.
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/fir.mlir | FileCheck %s --check-prefix=FIR
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/dot.mlir | FileCheck %s --check-prefix=DOT
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/stencil.mlir | FileCheck %s --check-prefix=STENCIL
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/matvec.mlir | FileCheck %s --check-prefix=MATVEC
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/clamp.mlir | FileCheck %s --check-prefix=CLAMP
// The exact scheduler finds the same II.
// RUN: ssp-opt --ssp-annotate-loops=scheduler=ilp %examples/mlir/fir.mlir | FileCheck %s --check-prefix=FIR
// RUN: ssp-opt --ssp-annotate-loops=scheduler=ilp %examples/mlir/stencil.mlir | FileCheck %s --check-prefix=STENCIL

// The annotated IR uses only the stock dialects: the packaged mlir-opt,
// without plugins, reads it, verifies it and round-trips it.
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/fir.mlir -o %t.fir.mlir
// RUN: %mlir_opt --verify-roundtrip %t.fir.mlir | FileCheck %s --check-prefix=FIR
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/clamp.mlir -o %t.clamp.mlir
// RUN: %mlir_opt --verify-roundtrip %t.clamp.mlir | FileCheck %s --check-prefix=CLAMP
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/matvec.mlir --emit-bytecode -o %t.matvec.mlirbc
// RUN: %mlir_opt --verify-roundtrip %t.matvec.mlirbc | FileCheck %s --check-prefix=MATVEC

// Running the pass again changes nothing.
// RUN: ssp-opt --ssp-annotate-loops %t.fir.mlir | diff %t.fir.mlir -
// RUN: ssp-opt --ssp-annotate-loops %t.clamp.mlir | diff %t.clamp.mlir -
// RUN: ssp-opt --ssp-annotate-loops %examples/mlir/stencil.mlir -o %t.stencil.mlir
// RUN: ssp-opt --ssp-annotate-loops %t.stencil.mlir | diff %t.stencil.mlir -
// Nor does a run with another scheduler leave anything of the first behind.
// RUN: ssp-opt --ssp-annotate-loops=scheduler=ilp %t.stencil.mlir \
// RUN:   | ssp-opt --ssp-annotate-loops | diff %t.stencil.mlir -

// The same problems, extracted, schedule and verify as instances.
// RUN: ssp-opt --ssp-extract-loops %examples/mlir/fir.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule | FileCheck %s --check-prefix=FIR-INST
// RUN: ssp-opt --ssp-extract-loops %examples/mlir/dot.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule | FileCheck %s --check-prefix=DOT-INST
// RUN: ssp-opt --ssp-extract-loops %examples/mlir/stencil.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule | FileCheck %s --check-prefix=STENCIL-INST
// RUN: ssp-opt --ssp-extract-loops %examples/mlir/matvec.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule | FileCheck %s --check-prefix=MATVEC-INST
// RUN: ssp-opt --ssp-extract-loops %examples/mlir/clamp.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule | FileCheck %s --check-prefix=CLAMP-INST
// RUN: ssp-opt --ssp-extract-loops %examples/mlir/stencil.mlir | ssp-opt --ssp-schedule=scheduler=ilp --ssp-verify-schedule | FileCheck %s --check-prefix=STENCIL-INST

// FIR-LABEL: func.func @fir
// FIR:         affine.for
// FIR-COUNT-4:   affine.load {{.+}} {ssp.t = {{[0-9]+}} : i64}
// FIR-COUNT-4:   arith.mulf {{.+}} {ssp.t = {{[0-9]+}} : i64}
// FIR-COUNT-3:   arith.addf {{.+}} {ssp.t = {{[0-9]+}} : i64}
// FIR-NEXT:      affine.store {{.+}} {ssp.t = {{[0-9]+}} : i64}
// FIR-NEXT:    } {ssp.II = 2 : i64, ssp.latency = {{[0-9]+}} : i64, ssp.optimal = true}
// FIR-INST:    ssp.instance @fir_loop0 of "ModuloProblem" [II<2>]

// DOT-LABEL: func.func @dot
// DOT:         affine.for {{.+}} iter_args
// DOT:           arith.addf {{.+}} {ssp.t = {{[0-9]+}} : i64}
// DOT-NEXT:      affine.yield
// DOT-NEXT:    } {ssp.II = 4 : i64, ssp.latency = {{[0-9]+}} : i64, ssp.optimal = true}
// DOT-INST:    ssp.instance @dot_loop0 of "ModuloProblem" [II<4>]

// The chain load (2) - add (4) - multiply (3) - store (1) is one recurrence
// of distance 1: II = latency = 10.
// STENCIL-LABEL: func.func @stencil
// STENCIL:       } {ssp.II = 10 : i64, ssp.latency = 10 : i64, ssp.optimal = true}
// STENCIL-INST:  ssp.instance @stencil_loop0 of "ModuloProblem" [II<10>]

// Only the inner loop is annotated; its integer add has latency 1, and two
// loads fit the two ports, so II = 1.
// MATVEC-LABEL: func.func @matvec
// MATVEC:         affine.for %{{.+}} = 0 to 64 {
// MATVEC:           affine.for
// MATVEC:             arith.muli {{.+}} {ssp.t = {{[0-9]+}} : i64}
// MATVEC:           } {ssp.II = 1 : i64, ssp.latency = {{[0-9]+}} : i64, ssp.optimal = true}
// MATVEC-NEXT:      affine.store %{{[^{]+$}}
// MATVEC-NEXT:    }{{$}}
// MATVEC-INST:  ssp.instance @matvec_loop0 of "ModuloProblem" [II<1>]

// The affine.if holds the start of its condition and of its merge.
// CLAMP-LABEL: func.func @clamp
// CLAMP:           arith.muli {{.+}} {ssp.t = {{[0-9]+}} : i64}
// CLAMP:         } {ssp.merge_t = [{{[0-9]+}}], ssp.t = {{[0-9]+}} : i64}
// CLAMP-NEXT:    affine.store {{.+}} {ssp.t = {{[0-9]+}} : i64}
// CLAMP:         } {ssp.II = 1 : i64, ssp.latency = {{[0-9]+}} : i64, ssp.optimal = true}
// CLAMP-INST:  ssp.instance @clamp_loop0 of "ModuloProblem" [II<1>]
