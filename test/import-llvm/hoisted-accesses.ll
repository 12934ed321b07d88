; Resource uses are counted on the loop as the importer reads it: with
; restrict, clang keeps c[i * n + j] in a register over the k loop, so the
; load and store of c leave the loop and its memory serves nothing there.
; The inner loop has one load of a and one of b, one use of each memory.
; REQUIRES: clang-22
; RUN: sed -n 's/^;C //p' %s > %t.c
; RUN: clang-22 -O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -fno-discard-value-names -S -emit-llvm %t.c -o %t.ll
; RUN: ssp-translate --import-llvm-loops %t.ll | ssp-opt --ssp-schedule --ssp-verify-schedule | ssp-translate --ssp-to-html | FileCheck %s
; RUN: not ssp-translate --import-llvm-loops --memory-ports=c:1 %t.ll -o /dev/null 2>&1 | FileCheck %s --check-prefix=NO-C

;C void matmul(int n, const float *restrict a, const float *restrict b,
;C             float *restrict c) {
;C   for (int i = 0; i < n; ++i)
;C     for (int j = 0; j < n; ++j)
;C       for (int k = 0; k < n; ++k)
;C         c[i * n + j] += a[i * n + k] * b[k * n + j];
;C }

; CHECK: <h2>@matmul
; CHECK-NOT: @mem_c
; CHECK: <tr class="resource"><th>@mem_a</th><td>2</td><td>1</td>
; CHECK-NOT: @mem_c
; CHECK: <tr class="resource"><th>@mem_b</th><td>2</td><td>1</td>
; CHECK-NOT: @mem_c
; NO-C: error: --memory-ports names 'c', which is no array of the imported loops (arrays: a, b)
