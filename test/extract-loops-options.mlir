// The options of --ssp-extract-loops and --ssp-annotate-loops: a target
// library of one's own, instances beside the functions, a failing schedule.
// RUN: split-file %s %t

// A target without `fcmp` maps float compares to `cmp`; resource types the
// target lacks are not used, and the instance copies the types it uses. The
// memories take their ports from `@mem_port`.
// RUN: ssp-opt --ssp-extract-loops=target=%t/small-target.mlir %t/kernel.mlir | FileCheck %s --check-prefix=TARGET
// TARGET-LABEL: ssp.instance @kernel_loop0 of "ModuloProblem"
// TARGET-NEXT:    library {
// TARGET-NEXT:      operator_type @cmp [latency<1>]
// TARGET-NEXT:      operator_type @fmul [latency<2>]
// TARGET-NEXT:      operator_type @load [latency<1>]
// TARGET-NEXT:      operator_type @select [latency<0>]
// TARGET-NEXT:      operator_type @store [latency<1>]
// TARGET-NEXT:    }
// TARGET-NEXT:    resource {
// TARGET-NEXT:      resource_type @mem_arg0 [limit<1>]
// TARGET-NEXT:      resource_type @mem_arg1 [limit<1>]
// TARGET-NEXT:    }
// TARGET-NEXT:    graph {
// TARGET-NEXT:      %[[L:.+]] = operation<@load> @load_0() uses[@mem_arg0]
// TARGET-NEXT:      %[[M:.+]] = operation<@fmul> @mulf_1(%[[L]]){{ *$}}
// TARGET-NEXT:      %[[C:.+]] = operation<@cmp> @cmpf_2(%[[M]])
// TARGET-NEXT:      %[[S:.+]] = operation<@select> @select_3(%[[C]], %[[M]])
// TARGET-NEXT:      operation<@store> @store_4(%[[S]]) uses[@mem_arg1]
// TARGET-NEXT:    }
// TARGET-NEXT:  }
// With one port per memref the load and the store start every step; on one
// shared port they need II = 2.
// RUN: ssp-opt --ssp-annotate-loops=target=%t/small-target.mlir %t/kernel.mlir | FileCheck %s --check-prefix=SMALL-II
// SMALL-II: {ssp.II = 1 : i64
// RUN: ssp-opt '--ssp-annotate-loops=target=%t/small-target.mlir memory=shared' %t/kernel.mlir | FileCheck %s --check-prefix=SHARED-II
// SHARED-II: {ssp.II = 2 : i64
// RUN: ssp-opt --ssp-extract-loops=memory=shared %t/kernel.mlir | FileCheck %s --check-prefix=SHARED
// RUN: ssp-opt --ssp-extract-loops=memory=shared %t/kernel.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule -o /dev/null
// SHARED:     resource_type @mem_port [limit<2>]
// SHARED:     operation<@load> @load_0() uses[@mem_port]
// SHARED:     operation<@store> @store_4(%{{.+}}) uses[@mem_port]

// Memories per memref: a view shares the memory of the memref it views, a
// global is named after its symbol, an allocation after its op; ports per
// name from the option.
// RUN: ssp-opt '--ssp-extract-loops=memory-ports=table:1,alloc0:4' %t/memories.mlir | FileCheck %s --check-prefix=MEMORIES
// RUN: ssp-opt '--ssp-extract-loops=memory-ports=table:1,alloc0:4' %t/memories.mlir | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=MEMORIES-II
// MEMORIES-LABEL: ssp.instance @memories_loop0
// MEMORIES:      resource_type @mem_arg0 [limit<2>]
// MEMORIES-NEXT: resource_type @mem_table [limit<1>]
// MEMORIES-NEXT: resource_type @mem_alloc0 [limit<4>]
// MEMORIES:      operation<@load> @load_0() uses[@mem_arg0]
// MEMORIES-NEXT: operation<@load> @load_1() uses[@mem_arg0]
// MEMORIES-NEXT: operation<@load> @load_2() uses[@mem_arg0]
// MEMORIES-NEXT: operation<@load> @load_3() uses[@mem_table]
// MEMORIES:      operation<@store> @store_7(%{{.+}}) uses[@mem_alloc0]
// MEMORIES-LABEL: ssp.instance @view_loop0
// MEMORIES:      operation<@load> @load_0(@store_2 [dist<1>]) uses[@mem_arg0] {ssp.assumed = {store_2 = "the accesses could not be analyzed"}}
// MEMORIES:      operation<@store> @store_2(%{{.+}}, @load_0) uses[@mem_arg0] {ssp.assumed = {load_0 = "the accesses could not be analyzed"}}
// The three reads of %a (one through its subview) need two steps of its two
// ports.
// MEMORIES-II: @memories_loop0 {{.*}}solution: II 2,
// MEMORIES-II-NEXT: why: II 2: resource @mem_arg0, 3 uses of 2 units

// Bad memory options: one error each, and the module is left as it was.
// RUN: not ssp-opt --ssp-extract-loops=memory-ports=nothing:1 %t/memories.mlir 2>&1 | FileCheck %s --check-prefix=NO-ARRAY
// RUN: not ssp-opt --ssp-annotate-loops=memory-ports=nothing:1 %t/memories.mlir 2>&1 | FileCheck %s --check-prefix=NO-ARRAY
// NO-ARRAY: error: --memory-ports names 'nothing', which is no array of the imported loops (arrays: alloc0, arg0, table)
// NO-ARRAY-NOT: ssp.
// RUN: not ssp-opt --ssp-extract-loops=memory-ports=arg0:0 %t/memories.mlir 2>&1 | FileCheck %s --check-prefix=ZERO
// ZERO: error: --memory-ports entry 'arg0:0': the port count must be a positive integer
// RUN: not ssp-opt --ssp-annotate-loops=memory=banked %t/memories.mlir 2>&1 | FileCheck %s --check-prefix=MODE
// MODE: error: --memory must be 'array' or 'shared', not 'banked'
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
// RUN: ssp-opt '--ssp-annotate-loops=target=%t/small-target.mlir memory=shared max-ii=1' \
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

//--- memories.mlir
memref.global "private" constant @table : memref<16xf32> = dense<1.0>
func.func @memories(%a: memref<32xf32>) {
  %t = memref.get_global @table : memref<16xf32>
  %out = memref.alloc() : memref<16xf32>
  %top = memref.subview %a[16] [16] [1] : memref<32xf32> to memref<16xf32, strided<[1], offset: 16>>
  affine.for %i = 0 to 16 {
    %x = affine.load %a[%i] : memref<32xf32>
    %y = affine.load %top[%i] : memref<16xf32, strided<[1], offset: 16>>
    %z = affine.load %a[%i + 1] : memref<32xf32>
    %w = affine.load %t[%i] : memref<16xf32>
    %s = arith.addf %x, %y : f32
    %u = arith.addf %s, %z : f32
    %p = arith.mulf %u, %w : f32
    affine.store %p, %out[%i] : memref<16xf32>
  }
  return
}
// The affine analysis takes distinct memrefs as distinct arrays; a view is
// not: the store through it is ordered against the load of what it views.
func.func @view(%a: memref<32xf32>, %x: f32) {
  %top = memref.subview %a[16] [16] [1] : memref<32xf32> to memref<16xf32, strided<[1], offset: 16>>
  affine.for %i = 0 to 16 {
    %v = affine.load %a[%i + 16] : memref<32xf32>
    %s = arith.addf %v, %x : f32
    affine.store %s, %top[%i] : memref<16xf32, strided<[1], offset: 16>>
  }
  return
}
