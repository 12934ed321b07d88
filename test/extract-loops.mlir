// The problems --ssp-extract-loops builds from innermost loops: operations,
// def-use, loop-carried and memory dependences with their distances.
// RUN: ssp-opt -split-input-file --ssp-extract-loops %s | FileCheck %s
// Every instance it builds schedules and verifies.
// RUN: ssp-opt -split-input-file --ssp-extract-loops %s \
// RUN:   | ssp-opt -split-input-file --ssp-schedule --ssp-verify-schedule | FileCheck %s --check-prefix=SCHED
// The packaged mlir-opt runs the pass from the plugin.
// RUN: %mlir_opt -split-input-file --load-dialect-plugin=%ssp_plugin \
// RUN:   --load-pass-plugin=%ssp_pass_plugin --pass-pipeline='builtin.module(ssp-extract-loops)' %s \
// RUN:   | FileCheck %s

// SCHED-COUNT-16: ssp.instance @{{.+}} of "ModuloProblem" [II<{{[0-9]+}}>]

// A value carried in iter_args: the add depends on itself one iteration
// back; accesses to distinct memrefs are independent. Each instance holds
// copies of the default target's types it uses, a dual-port memory per
// memref, and its loop.
// CHECK-LABEL: ssp.instance @dot_loop0 of "ModuloProblem"
// CHECK-NEXT:    library {
// CHECK:           operator_type @fadd [latency<4>
// CHECK:         resource {
// CHECK-NEXT:      resource_type @dsp [limit<2>]
// CHECK-NEXT:      resource_type @mem_arg0 [limit<2>]
// CHECK-NEXT:      resource_type @mem_arg1 [limit<2>]
// CHECK:         graph {
// CHECK-NEXT:      %[[X:.+]] = operation<@load> @load_0() uses[@mem_arg0]
// CHECK-NEXT:      %[[Y:.+]] = operation<@load> @load_1() uses[@mem_arg1]
// CHECK-NEXT:      %[[P:.+]] = operation<@fmul> @mulf_2(%[[X]], %[[Y]]) uses[@dsp]
// CHECK-NEXT:      operation<@fadd> @addf_3(%[[P]], @addf_3 [dist<1>]){{ *$}}
// CHECK-NEXT:    }
// CHECK-NEXT:  } {ssp.loop = {depth = 1 : i64, function = "dot", line = [[#@LINE+3]] : i64, name = "dot:[[#@LINE+3]]", trip = 256 : i64}}
func.func @dot(%a: memref<256xf32>, %b: memref<256xf32>) -> f32 {
  %zero = arith.constant 0.0 : f32
  %sum = affine.for %i = 0 to 256 iter_args(%acc = %zero) -> (f32) {
    %x = affine.load %a[%i] : memref<256xf32>
    %y = affine.load %b[%i] : memref<256xf32>
    %p = arith.mulf %x, %y : f32
    %s = arith.addf %acc, %p : f32
    affine.yield %s : f32
  }
  return %sum : f32
}

// -----

// a[i] = a[i-2] + x: the store feeds the load two iterations later, and
// nothing else orders the two accesses.
// CHECK-LABEL: ssp.instance @dist2_loop0
// CHECK:         %[[L:.+]] = operation<@load> @load_0(@store_2 [dist<2>]) uses[@mem_arg0] {ssp.proven = {store_2 = "affine analysis"}}{{ *$}}
// CHECK-NEXT:    %[[S:.+]] = operation<@fadd> @addf_1(%[[L]])
// CHECK-NEXT:    operation<@store> @store_2(%[[S]]) uses
func.func @dist2(%a: memref<100xf32>, %x: f32) {
  affine.for %i = 2 to 100 {
    %v = affine.load %a[%i - 2] : memref<100xf32>
    %s = arith.addf %v, %x : f32
    affine.store %s, %a[%i] : memref<100xf32>
  }
  return
}

// -----

// Distances count iterations, not values of the index: with step 2,
// a[i] = a[i-4] is two iterations back.
// CHECK-LABEL: ssp.instance @step_loop0
// CHECK:         operation<@load> @load_0(@store_2 [dist<2>])
func.func @step(%a: memref<100xf32>, %x: f32) {
  affine.for %i = 4 to 100 step 2 {
    %v = affine.load %a[%i - 4] : memref<100xf32>
    %s = arith.addf %v, %x : f32
    affine.store %s, %a[%i] : memref<100xf32>
  }
  return
}

// -----

// Independent accesses to one memref: the loop reads the upper half and
// writes the lower half, so neither access waits for the other.
// CHECK-LABEL: ssp.instance @halves_loop0
// CHECK:         %[[L:.+]] = operation<@load> @load_0() uses
// CHECK-NEXT:    %[[S:.+]] = operation<@fadd> @addf_1(%[[L]])
// CHECK-NEXT:    operation<@store> @store_2(%[[S]]) uses
func.func @halves(%a: memref<200xf32>, %x: f32) {
  affine.for %i = 0 to 100 {
    %v = affine.load %a[%i + 100] : memref<200xf32>
    %s = arith.addf %v, %x : f32
    affine.store %s, %a[%i] : memref<200xf32>
  }
  return
}

// -----

// The in-place stencil: the store waits for the load of the same element in
// its iteration (distance 0) and feeds the other load one iteration later.
// CHECK-LABEL: ssp.instance @stencil_loop0
// CHECK:         operation<@load> @load_0(@store_4 [dist<1>])
// CHECK-NEXT:    operation<@load> @load_1() uses
// CHECK:         operation<@store> @store_4(%{{.+}}, @load_1) uses
func.func @stencil(%a: memref<1024xf32>, %w: f32) {
  affine.for %i = 1 to 1024 {
    %l = affine.load %a[%i - 1] : memref<1024xf32>
    %c = affine.load %a[%i] : memref<1024xf32>
    %s = arith.addf %l, %c : f32
    %r = arith.mulf %s, %w : f32
    affine.store %r, %a[%i] : memref<1024xf32>
  }
  return
}

// -----

// A store to the same element in every iteration is ordered after itself.
// CHECK-LABEL: ssp.instance @same_loop0
// CHECK:         operation<@store> @store_0(@store_0 [dist<1>])
func.func @same(%a: memref<4xf32>, %x: f32) {
  affine.for %i = 0 to 100 {
    affine.store %x, %a[0] : memref<4xf32>
  }
  return
}

// -----

// In a nest, only the innermost loop is a problem, and dependences count at
// its depth: a[i-1][j] was written by an earlier iteration of the outer
// loop, which is over when the inner loop runs; a[i][j-1] was written one
// inner iteration back.
// The loop knows the one around it.
// CHECK-LABEL: ssp.instance @nest_loop0
// CHECK:         operation<@load> @load_0() uses
// CHECK-NEXT:    operation<@load> @load_1(@store_3 [dist<1>])
// CHECK:       } {ssp.loop = {depth = 2 : i64, function = "nest", line = [[#@LINE+4]] : i64, name = "nest:[[#@LINE+4]]", outer = [{line = [[#@LINE+3]] : i64, name = "nest:[[#@LINE+3]]", trip = 9 : i64}], parent = "nest:[[#@LINE+3]]", trip = 9 : i64}}
// CHECK-NOT:   ssp.instance
func.func @nest(%a: memref<10x10xf32>) {
  affine.for %i = 1 to 10 {
    affine.for %j = 1 to 10 {
      %v = affine.load %a[%i - 1, %j] : memref<10x10xf32>
      %w = affine.load %a[%i, %j - 1] : memref<10x10xf32>
      %s = arith.addf %v, %w : f32
      affine.store %s, %a[%i, %j] : memref<10x10xf32>
    }
  }
  return
}

// -----

// scf.for with memrefs that may alias (function arguments): every pair with
// a store is ordered, in program order within an iteration and with
// distance 1 across; two loads are never ordered. Each of these is assumed,
// with its reason.
// CHECK-LABEL: ssp.instance @scf_loop0
// CHECK:         operation<@load> @load_0(@store_4 [dist<1>]) uses[@mem_arg0] {ssp.assumed = {store_4 = "the arrays may alias"}}
// CHECK-NEXT:    %[[J:.+]] = operation<@add> @addi_1()
// CHECK-NEXT:    operation<@load> @load_2(%[[J]], @store_4 [dist<1>])
// CHECK:         operation<@store> @store_4(%{{.+}}, @load_0, @load_2, @store_4 [dist<1>]) uses[@mem_arg1] {ssp.assumed = {load_0 = "the arrays may alias", load_2 = "the arrays may alias", store_4 = "the accesses could not be analyzed"}}
func.func @scf(%a: memref<100xf32>, %b: memref<100xf32>) {
  %c0 = arith.constant 0 : index
  %c1 = arith.constant 1 : index
  %c99 = arith.constant 99 : index
  scf.for %i = %c0 to %c99 step %c1 {
    %v = memref.load %a[%i] : memref<100xf32>
    %j = arith.addi %i, %c1 : index
    %w = memref.load %a[%j] : memref<100xf32>
    %s = arith.addf %v, %w : f32
    memref.store %s, %b[%i] : memref<100xf32>
  }
  return
}

// -----

// Distinct allocations do not alias, also in scf.for: the load is not
// ordered against the store, which is still ordered against itself.
// CHECK-LABEL: ssp.instance @allocs_loop0
// CHECK:         %[[L:.+]] = operation<@load> @load_0() uses
// CHECK-NEXT:    operation<@store> @store_1(%[[L]], @store_1 [dist<1>]) uses
func.func @allocs() {
  %a = memref.alloc() : memref<100xf32>
  %b = memref.alloc() : memref<100xf32>
  %c0 = arith.constant 0 : index
  %c1 = arith.constant 1 : index
  %c100 = arith.constant 100 : index
  scf.for %i = %c0 to %c100 step %c1 {
    %v = memref.load %a[%i] : memref<100xf32>
    memref.store %v, %b[%i] : memref<100xf32>
  }
  return
}

// -----

// A memref.load in an affine loop is beyond the affine analysis: it is
// ordered against the store as if it could touch any element; the affine
// store is not ordered against itself.
// CHECK-LABEL: ssp.instance @gather_loop0
// CHECK:         %[[J:.+]] = operation<@mul> @muli_0() uses[@dsp]
// CHECK-NEXT:    operation<@load> @load_1(%[[J]], @store_3 [dist<1>])
// CHECK:         operation<@store> @store_3(%{{.+}}, @load_1) uses[@mem_arg0] {ssp.assumed = {load_1 = "the accesses could not be analyzed"}}
func.func @gather(%a: memref<100xf32>, %x: f32) {
  affine.for %i = 0 to 10 {
    %j = arith.muli %i, %i : index
    %v = memref.load %a[%j] : memref<100xf32>
    %s = arith.addf %v, %x : f32
    affine.store %s, %a[%i] : memref<100xf32>
  }
  return
}

// -----

// If-conversion: the condition is a compare that the load and store inside
// the branch wait for; the multiply runs speculatively; the result is a
// select of both branches. A value yielded back as an iter_arg of the other
// iter_arg crosses two iterations.
// CHECK-LABEL: ssp.instance @guarded_loop0
// CHECK:         %[[C:.+]] = operation<@cmp> @if_0()
// CHECK-NEXT:    %[[L:.+]] = operation<@load> @load_1(%[[C]])
// CHECK-NEXT:    %[[M:.+]] = operation<@mul> @muli_2(%[[L]], @merge_4 [dist<2>])
// CHECK-NEXT:    operation<@store> @store_3(%[[M]], %[[C]])
// CHECK-NEXT:    %[[R:.+]] = operation<@select> @merge_4(%[[C]], %[[M]], @merge_4 [dist<2>])
// CHECK-NEXT:    operation<@add> @addi_5(%[[R]])
// CHECK-NEXT:  }
func.func @guarded(%a: memref<128xi32>, %b: memref<128xi32>) -> i32 {
  %one = arith.constant 1 : i32
  %r:2 = affine.for %i = 0 to 128 iter_args(%x = %one, %y = %one) -> (i32, i32) {
    %m = affine.if affine_set<(d0) : (d0 - 16 >= 0)>(%i) -> i32 {
      %v = affine.load %a[%i] : memref<128xi32>
      %p = arith.muli %v, %y : i32
      affine.store %p, %b[%i] : memref<128xi32>
      affine.yield %p : i32
    } else {
      affine.yield %y : i32
    }
    %n = arith.addi %m, %one : i32
    affine.yield %m, %x : i32, i32
  }
  return %r#0 : i32
}

// -----

// Instances are named after the function and the position of the loop among
// its innermost loops.
// CHECK-LABEL: ssp.instance @two_loop0
// CHECK:         operation<@fadd> @addf_0()
// CHECK-LABEL: ssp.instance @two_loop1
// CHECK:         operation<@fmul> @mulf_0()
// CHECK-LABEL: ssp.instance @other_loop0
// CHECK:         operation<@fdiv> @divf_0()
func.func @two(%x: f32) {
  affine.for %i = 0 to 4 {
    %s = arith.addf %x, %x : f32
  }
  affine.for %i = 0 to 4 {
    %s = arith.mulf %x, %x : f32
  }
  return
}
func.func @other(%x: f32) {
  affine.for %i = 0 to 4 {
    %s = arith.divf %x, %x : f32
  }
  return
}

// -----

// Functions of one name in two modules: the second instance name gets a
// suffix.
// CHECK-LABEL: ssp.instance @f_loop0 of
// CHECK:         operation<@fadd> @addf_0()
// CHECK-LABEL: ssp.instance @f_loop0_0 of
// CHECK:         operation<@fmul> @mulf_0()
module @a {
  func.func @f(%x: f32) {
    affine.for %i = 0 to 4 {
      %s = arith.addf %x, %x : f32
    }
    return
  }
}
module @b {
  func.func @f(%x: f32) {
    affine.for %i = 0 to 4 {
      %s = arith.mulf %x, %x : f32
    }
    return
  }
}

// -----

// Loops without a file location are named by their place in the function.
// CHECK-LABEL: ssp.instance @unlocated_loop0 of
// CHECK:       } {ssp.loop = {depth = 2 : i64, function = "unlocated", name = "unlocated_loop0", outer = [{name = "unlocated:loop0", trip = 3 : i64}], parent = "unlocated:loop0", trip = 4 : i64}}
func.func @unlocated(%x: f32) {
  affine.for %i = 0 to 3 {
    affine.for %j = 0 to 4 {
      %s = arith.addf %x, %x : f32
    } loc(unknown)
  } loc(unknown)
  return
}
