// y = a * x + y. Nothing tells the compiler that x and y do not overlap, so
// the store to y[i] may feed the load of x[i + 1]: a recurrence through
// memory of distance 1, unless the arguments are distinct arrays.
void saxpy(int n, float a, const float *x, float *y) {
  for (int i = 0; i < n; i++)
    y[i] = a * x[i] + y[i];
}
