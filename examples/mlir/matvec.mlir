// A matrix-vector product, y = A x. Only the inner loop is a problem
// instance; the outer loop's index is fixed while it runs, so the accesses
// to A[i][j] and x[j] are independent across its iterations, and the sum is
// carried in `iter_args`.
func.func @matvec(%A: memref<64x64xi32>, %x: memref<64xi32>,
                  %y: memref<64xi32>) {
  affine.for %i = 0 to 64 {
    %zero = arith.constant 0 : i32
    %sum = affine.for %j = 0 to 64 iter_args(%acc = %zero) -> (i32) {
      %a = affine.load %A[%i, %j] : memref<64x64xi32>
      %v = affine.load %x[%j] : memref<64xi32>
      %p = arith.muli %a, %v : i32
      %s = arith.addi %acc, %p : i32
      affine.yield %s : i32
    }
    affine.store %sum, %y[%i] : memref<64xi32>
  }
  return
}
