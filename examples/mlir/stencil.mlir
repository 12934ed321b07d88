// A one-dimensional smoothing stencil that works in place:
// a[i] = (a[i-1] + a[i]) * w. The load of a[i-1] reads what the store of the
// previous iteration wrote: a memory dependence with distance 1 from the
// store to the first load, which bounds the II from below by the latency of
// the load-add-multiply-store chain.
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
