// Runs every kernel of loop-kernels.c, compiled with SSP_TRACE, on small
// sizes and prints each access it makes, one per line:
//   <function> <line> <R|W> <address> <run> <iteration>
// where <run> names one run of an innermost loop (the call and the outer
// loops' counters; "-" outside every innermost loop) and <iteration>
// counts that run's iterations from 0.

#include <stdio.h>
#include <string.h>

// Must equal the N of loop-kernels.c: two-dimensional arrays are passed as rows of N elements, so
// another value here would misplace every row the kernels address.
#define N 8

void gemm(int n, double alpha, double C[][N], double A[][N], double B[][N]);
void gemm_ikj(int n, double C[][N], double A[][N], double B[][N]);
void gemm_flat(int n, int m, double *C, double *A, double *B);
void trmm(int n, double A[][N], double B[][N]);
void jacobi1d(int n, double *A, double *B);
void seidel1d(int steps, int n, double *a);
void jacobi2d(int n, double A[][N], double B[][N]);
void trsv(int n, double L[][N], double *x, double *b);
void lu(int n, double A[][N]);
void lcs(int n, const int *s, const int *t, int D[][N]);
void triangle(int n, int D[][N]);
void floyd(int n, int d[][N]);
void shift(int n, int m, double *a);
struct point {
  double x, y;
};
void fields(int n, struct point *p);
void bytes(int n, char *c, const int *w);

// CALL raises this before each kernel, so calls with equal counters still get distinct run keys;
// shift passes no counters and relies on it.
static unsigned long call;
static char run[256];
static long iteration = -1;
static int inside;

// Builds a key from the call, function, line and outer counters. A key equal to the last one
// counts one more iteration, a new key restarts at 0. In gemm with n = 2, the k loop at i = 0, j =
// 0 gives 0 and 1, then j = 1 starts at 0 again.
int ssp_trace_enter(const char *function, int line, const long *outer,
                    int count) {
  char key[256];
  int length = snprintf(key, sizeof key, "%lu:%s:%d", call, function, line);
  // snprintf returns the length it wanted, which can pass the end of key; the test stops the loop
  // before sizeof key - length could wrap.
  for (int i = 0; i < count && length < (int)sizeof key; ++i)
    length += snprintf(key + length, sizeof key - length, ":%ld", outer[i]);
  if (strcmp(key, run) != 0) {
    strcpy(run, key);
    iteration = 0;
  } else {
    ++iteration;
  }
  inside = 1;
  return 0;
}

// Runs through ITER's cleanup attribute as each iteration's scope ends, so gemm's store of its sum
// prints "-" and -1. The key and count stay for the next iteration to continue.
void ssp_trace_leave(int *context) {
  (void)context;
  inside = 0;
}

void ssp_trace_access(const void *address, const char *function, int line,
                      int writes) {
  printf("%s %d %c %p %s %ld\n", function, line, writes ? 'W' : 'R', address,
         inside ? run : "-", inside ? iteration : -1L);
}

static double fA[N][N], fB[N][N], fC[N][N], flat[3][N * N], line[2][4 * N];
static int iD[N][N], s[N], t[N];
static struct point points[N];
static char text[2 * N];

static void fill(void) {
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      fA[i][j] = 1 + i + j;
      fB[i][j] = 2 + i * j;
      fC[i][j] = 0;
      iD[i][j] = (i * 7 + j * 3) % 11;
    }
  for (int i = 0; i < N * N; ++i)
    for (int k = 0; k < 3; ++k)
      flat[k][i] = i + k;
  for (int i = 0; i < 4 * N; ++i)
    line[0][i] = line[1][i] = i;
  for (int i = 0; i < N; ++i) {
    s[i] = i % 3;
    t[i] = i % 2;
  }
}

#define CALL(...)                                                              \
  do {                                                                         \
    fill();                                                                    \
    ++call;                                                                    \
    __VA_ARGS__;                                                               \
  } while (0)

int main(void) {
  for (int n = 0; n <= N; ++n) {
    CALL(gemm(n, 2.0, fC, fA, fB));
    CALL(gemm_ikj(n, fC, fA, fB));
    CALL(trmm(n, fA, fB));
    CALL(jacobi1d(n, line[0], line[1]));
    CALL(seidel1d(3, n, line[0]));
    CALL(jacobi2d(n, fA, fB));
    CALL(trsv(n, fA, line[0], line[1]));
    CALL(lu(n, fA));
    CALL(lcs(n, s, t, iD));
    CALL(triangle(n, iD));
    CALL(floyd(n, iD));
    // Starting at element 16 of 32 leaves room for negative shifts: with n = 8 the accesses span
    // elements 13 (m = -3) to 26 (m = 3).
    for (int m = -3; m <= 3; ++m)
      CALL(shift(n, m, line[0] + 2 * N));
    CALL(fields(n, points));
    CALL(bytes(n, text, s));
  }
  for (int n = 0; n <= 4; ++n)
    for (int m = 0; m <= 4; ++m)
      CALL(gemm_flat(n, m, flat[0], flat[1], flat[2]));
  return 0;
}
