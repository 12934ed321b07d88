// An in-place prefix sum: each element adds the sum of the ones before, a
// loop-carried dependence of distance 1. At -O2 the compiler keeps a[i - 1]
// in a register, so the recurrence runs through the adder alone (a phi of
// the loop header); the load and the store of a[i] stay in order within the
// iteration, and DependenceAnalysis proves them free of the next iteration.
void prefix_sum(int *a, int n) {
  for (int i = 1; i < n; ++i)
    a[i] = a[i] + a[i - 1];
}
