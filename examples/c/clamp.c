// Rectify and scale a signal: an if inside the loop. The body has several
// blocks; the importer if-converts it into one region.
void clamp(const int *restrict x, int *restrict y, int *restrict count,
           int limit, int n) {
  for (int i = 0; i < n; ++i) {
    int v = x[i];
    if (v > limit) {
      y[i] = limit;
      count[0] += 1;
    } else {
      y[i] = v * 3;
    }
  }
}
