// An in-place prefix sum: each element adds the one written by the previous
// iteration, a memory recurrence of distance 1 (store a[i], load a[i]
// in the next iteration as a[i - 1]).
void prefix_sum(int *a, int n) {
  for (int i = 1; i < n; ++i)
    a[i] = a[i] + a[i - 1];
}
