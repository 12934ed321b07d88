; The inlining trap, from C: at -O2 clang inlines a static kernel into main,
; whose loops have no pointer argument for --assume-distinct-arguments to
; mark, and the import says so. With -finline-hint-functions (only `inline`
; helpers inlined) an external kernel keeps its arguments, --function
; selects it, and its arrays are distinct memories: II 1.
; REQUIRES: clang-22
; RUN: split-file %s %t
; RUN: clang-22 -g -O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -S -emit-llvm %t/static.c -o %t/static.ll
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments %t/static.ll 2>&1 | FileCheck %s --check-prefix=TRAP
; RUN: clang-22 -g -O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -finline-hint-functions -S -emit-llvm %t/external.c -o %t/external.ll
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments --function=kernel %t/external.ll 2>&1 | FileCheck %s --check-prefix=WHOLE
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments --function=kernel %t/external.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=II

; TRAP: warning: --assume-distinct-arguments: function 'main' has no pointer argument to mark
; TRAP: ssp.instance @main_l

; WHOLE-NOT: warning
; WHOLE:     ssp.instance @kernel_l3
; WHOLE-NOT: ssp.instance

; II: @kernel_l3 (ModuloProblem): {{.*}}solution: II 1,

;--- static.c
static inline float scale(float v) { return v * 0.5f; }
static void kernel(float *x, const float *y, int n) {
  for (int i = 0; i < n; i++)
    x[i] = scale(y[i]) + x[i];
}
float buf[64], in[64];
int main(void) { kernel(buf, in, 64); return (int)buf[3]; }
;--- external.c
static inline float scale(float v) { return v * 0.5f; }
void kernel(float *x, const float *y, int n) {
  for (int i = 0; i < n; i++)
    x[i] = scale(y[i]) + x[i];
}
float buf[64], in[64];
int main(void) { kernel(buf, in, 64); return (int)buf[3]; }
