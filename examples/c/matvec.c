// A matrix-vector product y = A x on an n-by-m row-major matrix. The inner
// loop is a dot product of one row with x; y may alias neither input.
void matvec(const float *restrict a, const float *restrict x,
            float *restrict y, int n, int m) {
  for (int i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (int j = 0; j < m; ++j)
      sum += a[i * m + j] * x[j];
    y[i] = sum;
  }
}
