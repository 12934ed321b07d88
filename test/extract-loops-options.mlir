// The options of --ssp-extract-loops and --ssp-annotate-loops: a target
// library of one's own, instances beside the functions, a failing schedule.
// RUN: split-file %s %t

// A target without `fcmp` maps float compares to `cmp`; resource types the
// target lacks are not used, and the instance copies the target's libraries.
// RUN: ssp-opt --ssp-extract-loops=target=%t/small-target.mlir %t/kernel.mlir | FileCheck %s --check-prefix=TARGET
// TARGET-LABEL: ssp.instance @kernel_loop0 of "ModuloProblem"
// TARGET-NEXT:    library @small {
// TARGET-NEXT:      operator_type @cmp [latency<1>]
// TARGET-NEXT:      operator_type @fmul [latency<2>]
// TARGET-NEXT:      operator_type @load [latency<1>]
// TARGET-NEXT:      operator_type @select [latency<0>]
// TARGET-NEXT:      operator_type @store [latency<1>]
// TARGET-NEXT:    }
// TARGET-NEXT:    resource @ports {
// TARGET-NEXT:      resource_type @mem_port [limit<1>]
// TARGET-NEXT:    }
// TARGET-NEXT:    graph {
// TARGET-NEXT:      %[[L:.+]] = operation<@load> @load_0() uses[@mem_port]
// TARGET-NEXT:      %[[M:.+]] = operation<@fmul> @mulf_1(%[[L]]){{ *$}}
// TARGET-NEXT:      %[[C:.+]] = operation<@cmp> @cmpf_2(%[[M]])
// TARGET-NEXT:      %[[S:.+]] = operation<@select> @select_3(%[[C]], %[[M]])
// TARGET-NEXT:      operation<@store> @store_4(%[[S]]) uses[@mem_port]
// TARGET-NEXT:    }
// TARGET-NEXT:  }
// With one memory port the two accesses need II = 2.
// RUN: ssp-opt --ssp-annotate-loops=target=%t/small-target.mlir %t/kernel.mlir | FileCheck %s --check-prefix=SMALL-II
// SMALL-II: {ssp.II = 2 : i64
// RUN: ssp-opt --ssp-annotate-loops %t/kernel.mlir | FileCheck %s --check-prefix=DEFAULT-II
// DEFAULT-II: {ssp.II = 1 : i64

// A target without an op's operator type skips the loop.
// RUN: ssp-opt --ssp-extract-loops=target=%t/small-target.mlir %t/add.mlir 2>&1 | FileCheck %s --check-prefix=NO-ADD
// NO-ADD: remark: loop skipped: 'arith.addf' has no operator type in the target
// NO-ADD: module {
// NO-ADD-NEXT: }

// A target file that does not exist or is not a target stops the pass.
// RUN: not ssp-opt --ssp-extract-loops=target=%t/missing.mlir %t/kernel.mlir 2>&1 | FileCheck %s --check-prefix=MISSING
// RUN: not ssp-opt --ssp-annotate-loops=target=%t/missing.mlir %t/kernel.mlir 2>&1 | FileCheck %s --check-prefix=MISSING
// MISSING: cannot open target library '{{.*}}missing.mlir'
// RUN: not ssp-opt --ssp-extract-loops=target=%t/kernel.mlir %t/kernel.mlir 2>&1 | FileCheck %s --check-prefix=NOT-TARGET
// NOT-TARGET: a target library holds one 'ssp.library'
// RUN: not ssp-opt --ssp-extract-loops=into=elsewhere %t/kernel.mlir 2>&1 | FileCheck %s --check-prefix=INTO
// INTO: 'into' must be 'module' or 'beside', not 'elsewhere'

// into=beside: each instance follows the function of its loop, the program
// stays, and an instance name taken by the program is made unique.
// RUN: ssp-opt --ssp-extract-loops=into=beside %t/beside.mlir | FileCheck %s --check-prefix=BESIDE
// RUN: ssp-opt --ssp-extract-loops=into=beside %t/beside.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule -o /dev/null
// BESIDE-LABEL: func.func @f(
// BESIDE:         affine.for
// BESIDE:         affine.for
// BESIDE:       ssp.instance @f_loop0_0 of
// BESIDE:       ssp.instance @f_loop1 of
// BESIDE-LABEL: func.func @f_loop0()
// BESIDE-LABEL: func.func @g(
// BESIDE:       ssp.instance @g_loop0 of
// BESIDE-NOT:   ssp.instance

// A loop whose II cannot be found gets a warning and loses the annotation of
// an earlier run.
// RUN: ssp-opt --ssp-annotate-loops %t/kernel.mlir -o %t/annotated.mlir
// RUN: ssp-opt '--ssp-annotate-loops=target=%t/small-target.mlir max-ii=1' \
// RUN:   --mlir-print-op-on-diagnostic=false %t/annotated.mlir 2>&1 | FileCheck %s --check-prefix=MAX-II
// MAX-II: warning: loop not scheduled: {{.+}}MII = 2
// MAX-II-NOT: ssp.

//--- small-target.mlir
ssp.library @small {
  operator_type @cmp [latency<1>]
  operator_type @fmul [latency<2>]
  operator_type @load [latency<1>]
  operator_type @select [latency<0>]
  operator_type @store [latency<1>]
}
ssp.resource @ports {
  resource_type @mem_port [limit<1>]
}

//--- kernel.mlir
func.func @kernel(%a: memref<8xf32>, %b: memref<8xf32>, %x: f32) {
  affine.for %i = 0 to 8 {
    %v = affine.load %a[%i] : memref<8xf32>
    %m = arith.mulf %v, %x : f32
    %c = arith.cmpf ogt, %m, %x : f32
    %s = arith.select %c, %m, %x : f32
    affine.store %s, %b[%i] : memref<8xf32>
  }
  return
}

//--- add.mlir
func.func @add(%x: f32) {
  affine.for %i = 0 to 8 {
    %s = arith.addf %x, %x : f32
  }
  return
}

//--- beside.mlir
func.func @f(%x: f32) {
  affine.for %i = 0 to 8 {
    %s = arith.addf %x, %x : f32
  }
  affine.for %i = 0 to 8 {
    %s = arith.mulf %x, %x : f32
  }
  return
}
func.func @f_loop0() {
  return
}
func.func @g(%x: f32) {
  affine.for %i = 0 to 8 {
    %s = arith.divf %x, %x : f32
  }
  return
}
