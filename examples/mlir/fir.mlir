// A 4-tap FIR filter: y[i] = c0*x[i] + c1*x[i+1] + c2*x[i+2] + c3*x[i+3].
// Every load reads `x`, which the loop never writes, so the affine analysis
// finds no memory dependence between iterations: the II is bounded by the
// memory ports and multipliers only.
func.func @fir(%x: memref<1027xf32>, %y: memref<1024xf32>,
               %c0: f32, %c1: f32, %c2: f32, %c3: f32) {
  affine.for %i = 0 to 1024 {
    %x0 = affine.load %x[%i] : memref<1027xf32>
    %x1 = affine.load %x[%i + 1] : memref<1027xf32>
    %x2 = affine.load %x[%i + 2] : memref<1027xf32>
    %x3 = affine.load %x[%i + 3] : memref<1027xf32>
    %p0 = arith.mulf %x0, %c0 : f32
    %p1 = arith.mulf %x1, %c1 : f32
    %p2 = arith.mulf %x2, %c2 : f32
    %p3 = arith.mulf %x3, %c3 : f32
    %s0 = arith.addf %p0, %p1 : f32
    %s1 = arith.addf %p2, %p3 : f32
    %s = arith.addf %s0, %s1 : f32
    affine.store %s, %y[%i] : memref<1024xf32>
  }
  return
}
