// x[i] = x[p[i]] + b[i]: a gather through a permutation, into the array it
// reads. No analysis can tell which iteration wrote x[p[i]], so the import
// assumes the previous one did. When no p[i] is below i (the element read
// is not yet written), the dependence is false: -DDECLARE_INDEPENDENT
// declares it so, with the pragma clang turns into
// llvm.loop.parallel_accesses (widths of 1: declare, do not vectorize).
void permute(float *x, const int *p, const float *b, int n) {
#ifdef DECLARE_INDEPENDENT
#pragma clang loop vectorize(assume_safety) vectorize_width(1)                 \
    interleave_count(1)
#endif
  for (int i = 0; i < n; i++)
    x[i] = x[p[i]] + b[i];
}
