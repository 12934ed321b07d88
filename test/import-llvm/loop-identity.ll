; Imported loops from C know where they are: instances named after the
; function and line, ssp.loop with the C label or function:line, depth,
; parent, the loops around and the trip count from ScalarEvolution (a
; number, an expression in the arguments, or unknown); print-bounds adds
; cycles and the nests. Every schedule is verified.
; REQUIRES: clang-22
; RUN: split-file %s %t
; RUN: clang-22 -g -O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -fno-discard-value-names -S -emit-llvm %t/kernels.c -o %t/kernels.ll
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments %t/kernels.ll | FileCheck %s --check-prefix=LOOP
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments %t/kernels.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=BOUNDS

; LOOP-LABEL: ssp.instance @kernel_gemm_l4 of "ModuloProblem"
; LOOP: } {ssp.loop = {depth = 2 : i64, function = "kernel_gemm", line = 4 : i64, name = "kernel_gemm:4", outer = [{line = 3 : i64, name = "rows", trip = "ni"}], parent = "rows", trip = "nj"}}
; LOOP-LABEL: ssp.instance @fixed_l9 of "ModuloProblem"
; LOOP: } {ssp.loop = {depth = 1 : i64, function = "fixed", line = 9 : i64, name = "fixed:9", trip = 100 : i64}}
; The inner trip count is the outer loop's counter: unknown.
; LOOP-LABEL: ssp.instance @tri_l15 of "ModuloProblem"
; LOOP: } {ssp.loop = {depth = 2 : i64, function = "tri", line = 15 : i64, name = "tri:15", outer = [{line = 14 : i64, name = "tri:14", trip = "n"}], parent = "tri:14", trip = "unknown"}}
; A start of n - 2 and a bound of 1 counting down: n - 2 trips.
; LOOP-LABEL: ssp.instance @down_l20 of "ModuloProblem"
; LOOP: } {ssp.loop = {depth = 1 : i64, function = "down", line = 20 : i64, name = "down:20", trip = "n - 2"}}

; BOUNDS-LABEL: @kernel_gemm_l4 (ModuloProblem): {{.*}}; solution: II 1, latency 11, {{.*}}
; BOUNDS:       loop: kernel_gemm:4 (kernel_gemm, line 4, depth 2, in rows); trip nj, cycles nj + 10
; BOUNDS-LABEL: @fixed_l9 (ModuloProblem): {{.*}}; solution: II 1, latency 8, {{.*}}
; BOUNDS:       loop: fixed:9 (fixed, line 9, depth 1); trip 100, cycles 107
; BOUNDS-LABEL: @tri_l15 (ModuloProblem):
; BOUNDS:       loop: tri:15 (tri, line 15, depth 2, in tri:14); trip unknown
; BOUNDS-LABEL: loops of kernel_gemm:
; BOUNDS-NEXT:    rows, line 3: trip ni, cycles ni * (nj + 10)
; BOUNDS-NEXT:      kernel_gemm:4, line 4: @kernel_gemm_l4, trip nj, II 1, latency 11, cycles nj + 10
; BOUNDS-NEXT:  loops of fixed:
; BOUNDS-NEXT:    fixed:9, line 9: @fixed_l9, trip 100, II 1, latency 8, cycles 107
; BOUNDS-NEXT:  loops of tri:
; BOUNDS-NEXT:    tri:14, line 14: trip n, cycles unknown
; BOUNDS-NEXT:      tri:15, line 15: @tri_l15, trip unknown, II 1, latency 8, cycles unknown

; A loop from m: its counter starts as a copy of m, which is still m.
; LOOP-LABEL: ssp.instance @range_l25 of "ModuloProblem"
; LOOP: } {ssp.loop = {depth = 1 : i64, function = "range", line = 25 : i64, name = "range:25", trip = "n - m"}}

;--- kernels.c
void kernel_gemm(int ni, int nj, double C[][64], double A[][64]) {
rows:
  for (int i = 0; i < ni; i++)
    for (int j = 0; j < nj; j++)
      C[i][j] = C[i][j] * 2 + A[i][j];
}

void fixed(double *a) {
  for (int i = 0; i < 100; i++)
    a[i] = a[i] + 1;
}

void tri(int n, double *a) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < i; j++)
      a[j] += 1;
}

void down(int n, double *a) {
  for (int i = n - 2; i > 0; i--)
    a[i] = a[i] * 3;
}

void range(int m, int n, double *a) {
  for (int i = m; i < n; i++)
    a[i] = a[i] + 1;
}
