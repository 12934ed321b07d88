// Loop kernels of the shapes HLS users pipeline: matrix products, stencils,
// a triangular solve, LU, dynamic programming and all-pairs shortest paths.
// Every array access is marked (access-trace.h); each innermost loop body
// starts with ITER and the counters of the loops around it. Compiled on
// its own, no kernel has a caller to be inlined into.

#include "access-trace.h"

#define N 8

// Matrix product, k innermost: C[i][j] is a sum kept in a register.
void gemm(int n, double alpha, double C[][N], double A[][N], double B[][N]) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double sum = 0;
      for (int k = 0; k < n; k++) {
        ITER(i, j);
        double a = R(A[i][k]);
        sum += a * R(B[k][j]);
      }
      W(C[i][j], alpha * sum);
    }
}

// Matrix product, j innermost: a row of C updated in place.
void gemm_ikj(int n, double C[][N], double A[][N], double B[][N]) {
  for (int i = 0; i < n; i++)
    for (int k = 0; k < n; k++)
      for (int j = 0; j < n; j++) {
        ITER(i, k);
        double a = R(A[i][k]);
        double b = R(B[k][j]);
        W(C[i][j], R(C[i][j]) + a * b);
      }
}

// Matrix product on flat arrays with a row length given at run time.
void gemm_flat(int n, int m, double *C, double *A, double *B) {
  for (int i = 0; i < n; i++)
    for (int k = 0; k < m; k++)
      for (int j = 0; j < m; j++) {
        ITER(i, k);
        double a = R(A[i * m + k]);
        double b = R(B[k * m + j]);
        W(C[i * m + j], R(C[i * m + j]) + a * b);
      }
}

// Triangular matrix product: B = A' B with A lower triangular.
void trmm(int n, double A[][N], double B[][N]) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int k = i + 1; k < n; k++) {
        ITER(i, j);
        double a = R(A[k][i]);
        double b = R(B[k][j]);
        W(B[i][j], R(B[i][j]) + a * b);
      }
}

// Jacobi stencil in one dimension, one time step into a second array.
void jacobi1d(int n, double *A, double *B) {
  for (int i = 1; i < n - 1; i++) {
    ITER();
    double left = R(A[i - 1]);
    double right = R(A[i + 1]);
    W(B[i], (left + R(A[i]) + right) / 3);
  }
}

// Gauss-Seidel stencil in one dimension, in place: a[i - 1] is this
// sweep's value.
void seidel1d(int steps, int n, double *a) {
  for (int t = 0; t < steps; t++)
    for (int i = 1; i < n - 1; i++) {
      ITER(t);
      double left = R(a[i - 1]);
      double right = R(a[i + 1]);
      W(a[i], (left + R(a[i]) + right) / 3);
    }
}

// Jacobi stencil in two dimensions.
void jacobi2d(int n, double A[][N], double B[][N]) {
  for (int i = 1; i < n - 1; i++)
    for (int j = 1; j < n - 1; j++) {
      ITER(i);
      double up = R(A[i - 1][j]);
      double down = R(A[i + 1][j]);
      double left = R(A[i][j - 1]);
      double right = R(A[i][j + 1]);
      W(B[i][j], (up + down + left + right + R(A[i][j])) / 5);
    }
}

// Forward substitution L x = b, accumulating into x[i]: x[j], j < i, is
// never the element being written.
void trsv(int n, double L[][N], double *x, double *b) {
  for (int i = 0; i < n; i++) {
    W(x[i], R(b[i]));
    for (int j = 0; j < i; j++) {
      ITER(i);
      double l = R(L[i][j]);
      double xj = R(x[j]);
      W(x[i], R(x[i]) - l * xj);
    }
    W(x[i], R(x[i]) / R(L[i][i]));
  }
}

// LU decomposition without pivoting.
void lu(int n, double A[][N]) {
  for (int k = 0; k < n; k++)
    for (int i = k + 1; i < n; i++) {
      W(A[i][k], R(A[i][k]) / R(A[k][k]));
      for (int j = k + 1; j < n; j++) {
        ITER(k, i);
        double aik = R(A[i][k]);
        double akj = R(A[k][j]);
        W(A[i][j], R(A[i][j]) - aik * akj);
      }
    }
}

// Longest common subsequence: the row above and the cell to the left.
void lcs(int n, const int *s, const int *t, int D[][N]) {
  for (int i = 1; i < n; i++)
    for (int j = 1; j < n; j++) {
      ITER(i);
      int up = R(D[i - 1][j]);
      int left = R(D[i][j - 1]);
      int diagonal = R(D[i - 1][j - 1]);
      int si = R(s[i]);
      int match = diagonal + (si == R(t[j]));
      int best = up > left ? up : left;
      W(D[i][j], best > match ? best : match);
    }
}

// Optimal bracketing over a triangle of cells, shortest spans first.
void triangle(int n, int D[][N]) {
  for (int i = n - 2; i >= 0; i--)
    for (int j = i + 1; j < n; j++) {
      ITER(i);
      int below = R(D[i + 1][j]);
      int left = R(D[i][j - 1]);
      int inner = R(D[i + 1][j - 1]);
      int best = below > left ? below : left;
      W(D[i][j], best > inner + 1 ? best : inner + 1);
    }
}

// All-pairs shortest paths.
void floyd(int n, int d[][N]) {
  for (int k = 0; k < n; k++)
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        ITER(k, i);
        int dik = R(d[i][k]);
        int dkj = R(d[k][j]);
        int dij = R(d[i][j]);
        W(d[i][j], dik + dkj < dij ? dik + dkj : dij);
      }
}

// A shift by a distance given at run time.
void shift(int n, int m, double *a) {
  for (int i = 0; i < n; i++) {
    ITER();
    W(a[i + m], R(a[i]) * 0.5);
  }
}

// Fields of one array of structures: y of the element before, x of this one.
struct point {
  double x, y;
};
void fields(int n, struct point *p) {
  for (int i = 1; i < n; i++) {
    ITER();
    double before = R(p[i - 1].y);
    W(p[i].x, R(p[i].x) + before);
  }
}

// Bytes four apart, read before they are written.
void bytes(int n, char *c, const int *w) {
  for (int i = 0; i < n; i++) {
    ITER();
    char ahead = R(c[i + 4]);
    W(c[i], (char)R(w[i]) + ahead);
  }
}
