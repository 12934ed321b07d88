// A dot product: the sum is carried from one iteration to the next in
// `iter_args`, so the add depends on itself with distance 1 and the II is
// at least the latency of the add.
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
