// A loop with a condition on its index: the first 16 elements are scaled,
// the others copied, and a running maximum is kept. The `affine.if` is
// flattened: its condition becomes a compare, its results selects, and the
// loads and stores inside it wait for the condition.
func.func @clamp(%a: memref<128xi32>, %b: memref<128xi32>, %k: i32) -> i32 {
  %init = arith.constant 0 : i32
  %max = affine.for %i = 0 to 128 iter_args(%m = %init) -> (i32) {
    %v = affine.load %a[%i] : memref<128xi32>
    %r = affine.if affine_set<(d0) : (15 - d0 >= 0)>(%i) -> i32 {
      %s = arith.muli %v, %k : i32
      affine.yield %s : i32
    } else {
      affine.yield %v : i32
    }
    affine.store %r, %b[%i] : memref<128xi32>
    %gt = arith.cmpi sgt, %r, %m : i32
    %n = arith.select %gt, %r, %m : i32
    affine.yield %n : i32
  }
  return %max : i32
}
