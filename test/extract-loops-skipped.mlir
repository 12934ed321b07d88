// Loops --ssp-extract-loops cannot model are skipped with a remark naming
// the op; the others in the same input are still extracted, and with
// into=beside the program is left as it was.
// RUN: ssp-opt -split-input-file -verify-diagnostics --mlir-print-op-on-diagnostic=false \
// RUN:   --ssp-extract-loops=into=beside %s | FileCheck %s
// RUN: ssp-opt -split-input-file -verify-diagnostics --mlir-print-op-on-diagnostic=false \
// RUN:   --ssp-annotate-loops %s | FileCheck %s --check-prefix=ANNOTATE
// RUN: ssp-opt -split-input-file -verify-diagnostics --mlir-print-op-on-diagnostic=false \
// RUN:   --ssp-extract-loops %s | FileCheck %s --check-prefix=MODULE

// CHECK-LABEL: func.func @callee
// CHECK-LABEL: func.func @call
// CHECK:         affine.for
// CHECK-NEXT:      func.call @callee
// CHECK-NOT:     ssp.instance
// ANNOTATE-LABEL: func.func @call
// ANNOTATE-NOT:   ssp.
func.func @callee(%x: f32) {
  return
}
func.func @call(%x: f32) {
  // expected-remark@+1 {{loop skipped: 'func.call' is a call}}
  affine.for %i = 0 to 10 {
    // expected-note@+1 {{the op is here}}
    func.call @callee(%x) : (f32) -> ()
  }
  return
}

// -----

// An op the target has no operator type for.
func.func @exp(%a: memref<10xf32>) {
  // expected-remark@+1 {{loop skipped: 'math.exp' has no operator type in the target}}
  affine.for %i = 0 to 10 {
    %v = affine.load %a[%i] : memref<10xf32>
    // expected-note@+1 {{the op is here}}
    %e = math.exp %v : f32
    affine.store %e, %a[%i] : memref<10xf32>
  }
  return
}

// -----

// Regions other than affine.if are not flattened.
func.func @scf_if(%a: memref<10xf32>, %c: i1) {
  // expected-remark@+1 {{loop skipped: 'scf.if' has regions that cannot be flattened}}
  affine.for %i = 0 to 10 {
    // expected-note@+1 {{the op is here}}
    scf.if %c {
      %v = affine.load %a[%i] : memref<10xf32>
    }
  }
  return
}

// -----

// An affine.if is flattened only when everything inside it can be modelled.
func.func @if_exp(%a: memref<10xf32>) {
  // expected-remark@+1 {{loop skipped: 'math.exp' has no operator type in the target}}
  affine.for %i = 0 to 10 {
    affine.if affine_set<(d0) : (d0 - 5 >= 0)>(%i) {
      %v = affine.load %a[%i] : memref<10xf32>
      // expected-note@+1 {{the op is here}}
      %e = math.exp %v : f32
      affine.store %e, %a[%i] : memref<10xf32>
    }
  }
  return
}

// -----

// A skipped loop does not stop the others, nor shift their names; a loop
// holding another loop (here inside an affine.if) is not innermost.
// CHECK-LABEL: func.func @mixed
// CHECK:       ssp.instance @mixed_loop1
// CHECK:       ssp.instance @mixed_loop2
// CHECK-NOT:   ssp.instance
// ANNOTATE-LABEL: func.func @mixed
// ANNOTATE:         math.exp %{{[^{]+$}}
// ANNOTATE-NEXT:  }{{$}}
// ANNOTATE:       } {ssp.II = {{.+}}}
// ANNOTATE:       affine.if
// ANNOTATE:         } {ssp.II = {{.+}}}
// ANNOTATE-NEXT:  }{{$}}
// ANNOTATE-NEXT:  }{{$}}
func.func @mixed(%a: memref<10xf32>, %x: f32) {
  // expected-remark@+1 {{loop skipped: 'math.exp' has no operator type in the target}}
  affine.for %i = 0 to 10 {
    // expected-note@+1 {{the op is here}}
    %e = math.exp %x : f32
  }
  affine.for %i = 0 to 10 {
    %v = arith.addf %x, %x : f32
  }
  affine.for %i = 0 to 10 {
    affine.if affine_set<(d0) : (d0 - 5 >= 0)>(%i) {
      affine.for %j = 0 to 10 {
        %w = arith.mulf %x, %x : f32
      }
    }
  }
  return
}

// -----

// A loop with nothing to schedule (an empty body, or one that only passes an
// iter_arg on) is skipped; the loops beside it are still extracted.
// CHECK-LABEL: func.func @nothing
// CHECK:       ssp.instance @nothing_loop2
// MODULE:      ssp.instance @nothing_loop2
// CHECK-NOT:   ssp.instance
// ANNOTATE-LABEL: func.func @nothing
// ANNOTATE:       } {ssp.II = {{.+}}}
func.func @nothing(%x: f32) -> f32 {
  // expected-remark@+1 {{loop skipped: 'affine.for' has no operations to schedule}}
  affine.for %i = 0 to 4 {
  }
  // expected-remark@+1 {{loop skipped: 'affine.for' has no operations to schedule}}
  %r = affine.for %i = 0 to 4 iter_args(%acc = %x) -> (f32) {
    affine.yield %acc : f32
  }
  affine.for %i = 0 to 4 {
    %v = arith.addf %x, %x : f32
  }
  return %r : f32
}
