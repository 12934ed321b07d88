// A dot product of two float vectors: the accumulation is a recurrence of
// distance 1 through a floating-point adder.
float dot(const float *a, const float *b, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i)
    sum += a[i] * b[i];
  return sum;
}
