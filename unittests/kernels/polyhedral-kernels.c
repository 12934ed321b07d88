// Loop kernels whose memory dependences the polyhedral analysis is tested on.
// Each access of an innermost loop is on a line of its own (a load and a
// store of one element may share one), named by the marker at its end.

// Triangular solve, accumulating into x[i]: x[j] with j < i never meets it.
void trsv(int n, double L[restrict 16][16], double *restrict x) {
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < i; j++)
      x[i] -= // @xi
          L[i][j] * // @L
          x[j]; // @xj
    x[i] /= L[i][i];
  }
}

// The second half of an array feeds the first: independent for every n.
void fold(int n, double *restrict a) {
  for (int i = 0; i < n; i++)
    a[i] = // @low
        a[i + n] * 0.5; // @high
}

// A shift by a parameter: distance m for m > 0, m back for m < 0.
void shift(int n, int m, double *restrict a) {
  for (int i = 0; i < n; i++)
    a[i + m] = // @to
        a[i] + 1.0; // @from
}

// A stencil with distances 2 and 3.
void stencil(int n, double *restrict a) {
  for (int i = 3; i < n; i++)
    a[i] = // @a0
        a[i - 2] + // @a2
        a[i - 3]; // @a3
}

// LU decomposition without pivoting: in the innermost loop the row of the
// pivot and the column k are never written.
void lu(int n, double A[restrict 16][16]) {
  for (int k = 0; k < n; k++)
    for (int i = k + 1; i < n; i++) {
      A[i][k] /= A[k][k];
      for (int j = k + 1; j < n; j++)
        A[i][j] -= // @Aij
            A[i][k] * // @Aik
            A[k][j]; // @Akj
    }
}

// All-pairs shortest paths: d[i][k] and d[k][j] meet d[i][j] at j == k and
// at i == k.
void paths(int n, int d[restrict 16][16]) {
  for (int k = 0; k < n; k++)
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        int through =
            d[i][k] + // @dik
            d[k][j]; // @dkj
        int direct =
            d[i][j]; // @dij
        d[i][j] = through < direct ? through : direct; // @dij
      }
}

// Dynamic programming over a row at distance 2 (the previous row too).
void dp(int n, int D[restrict 16][16], const int *restrict w) {
  for (int i = 1; i < n; i++)
    for (int j = 2; j < n; j++)
      D[i][j] = // @Dij
          D[i - 1][j] + // @Dup
          D[i][j - 2] + // @Dleft
          w[j]; // @w
}

// Spans of a triangle, shortest first: a rotated loop whose model is valid
// only for n > 1, which its guard ensures.
void spans(int n, int D[restrict 16][16]) {
  for (int i = n - 2; i >= 0; i--)
    for (int j = i + 1; j < n; j++)
      D[i][j] = // @Dspan
          D[i + 1][j - 1] + // @Ddiagonal
          D[i + 1][j]; // @Dbelow
}

// An indirect subscript is not affine: no static control part.
void histogram(int n, const int *restrict key, int *restrict count) {
  for (int i = 0; i < n; i++)
    count[key[i]] += 1; // @count
}

// Pointers that may alias: no static control part without a run-time check.
void copy(int n, const double *from, double *to) {
  for (int i = 0; i < n; i++)
    to[i] = from[i]; // @copy
}
