// A 16-tap FIR filter: y[n] = sum_k c[k] * x[n + k]. The inner loop over the
// taps accumulates into one register, a recurrence of distance 1.
#define TAPS 16

void fir(const int *restrict x, const int *restrict c, int *restrict y,
         int n) {
  for (int i = 0; i < n; ++i) {
    int acc = 0;
    for (int k = 0; k < TAPS; ++k)
      acc += c[k] * x[i + k];
    y[i] = acc;
  }
}
