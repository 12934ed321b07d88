module {
  module @a {
    func.func @f(%arg0: f32) {
      affine.for %arg1 = 0 to 4 {
        %0 = arith.addf %arg0, %arg0 : f32
      }
      return
    }
  }
  module @b {
    func.func @f(%arg0: f32) {
      affine.for %arg1 = 0 to 4 {
      }
      return
    }
  }
}
