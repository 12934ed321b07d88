; Memory dependences from Polly's polyhedral model where a loop is a static
; control part: exact where DependenceAnalysis assumes, with the analysis and
; a varying distance's range in ssp.proven; outside one, DependenceAnalysis
; assumes and says why the model could not tell. Every schedule is verified.
; REQUIRES: clang-22
; RUN: split-file %s %t
; RUN: clang-22 -g -O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -fno-discard-value-names -S -emit-llvm %t/kernels.c -o %t/kernels.ll
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments %t/kernels.ll | FileCheck %s
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments %t/kernels.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=II
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments --polyhedral-dependences=false %t/kernels.ll | FileCheck %s --check-prefix=DA
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments --polyhedral-dependences=false %t/kernels.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=DA-II

; The load of x[j] is independent of the store to x[i]; the store follows
; itself at every distance.
; CHECK-LABEL: ssp.instance @trsv_l4
; CHECK:         %[[XJ:.*]] = operation<@load> @load1(%{{.*}}) uses[@mem_x]{{ *$}}
; CHECK:         operation<@store> @store0(%{{.*}}, @store0 [dist<1>]) uses[@mem_x] {ssp.proven = {store0 = "polyhedral, distances 1 and up"}}
; DA-LABEL:    ssp.instance @trsv_l4
; DA:            operation<@load> @load1(%{{.*}}, @store0 [dist<1>]) uses[@mem_x] {ssp.assumed = {store0 = "the distance is unknown"}}
; II:    @trsv_l4 (ModuloProblem): {{.*}}; solution: II 4,
; DA-II: @trsv_l4 (ModuloProblem): {{.*}}; solution: II 10,

; a[i + m] and a[i]: m iterations apart for any m, at least 1 back and 0
; ahead.
; CHECK-LABEL: ssp.instance @shift_l10
; CHECK:         operation<@load> @load0(%{{.*}}, @store0 [dist<1>]) uses[@mem_a] {ssp.proven = {store0 = "polyhedral, distances 1 and up"}}
; CHECK:         operation<@store> @store0(%{{.*}}, %{{.*}}, @load0) uses[@mem_a] {ssp.proven = {load0 = "polyhedral, distances 0 and up"}}

; CHECK-LABEL: ssp.instance @histogram_l16
; CHECK:         operation<@load> @load1(%{{.*}}, @store0 [dist<1>]) uses[@mem_count] {ssp.assumed = {store0 = "the distance is unknown (not a static control part: non affine access function)"}}

; A varying distance is its smallest, with its range.
; CHECK-LABEL: ssp.instance @reverse_l22
; CHECK:         operation<@load> @load0(%{{.*}}, @store0 [dist<1>]) uses[@mem_b] {ssp.proven = {store0 = "polyhedral, distances 1..7"}}
; CHECK:         operation<@store> @store0(%{{.*}}, %{{.*}}, @load0 [dist<1>]) uses[@mem_b] {ssp.proven = {load0 = "polyhedral, distances 1..7"}}

;--- kernels.c
// Forward substitution: x[j], j < i, never meets the x[i] being summed.
void trsv(int n, double L[][64], double *x) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < i; j++)
      x[i] = x[i] - L[i][j] * x[j];
}

// A shift by a distance known only at run time.
void shift(int n, int m, double *a) {
  for (int i = 0; i < n; i++)
    a[i + m] = a[i] * 0.5;
}

// Through an index array: no static control part.
void histogram(int n, const int *key, int *count) {
  for (int i = 0; i < n; i++)
    count[key[i]] += 1;
}

// A reversal in place: b[7 - i] meets b[i] 1, 3, 5 or 7 iterations later.
void reverse(double *b) {
  for (int i = 0; i < 8; i++)
    b[i] = b[7 - i] + 1;
}
