; The road from C: the kernels of examples/c, compiled at test time, import
; into instances whose bounds show the recurrences of the source.
; REQUIRES: clang-22
; RUN: clang-22 -O2 -fno-unroll-loops -fno-vectorize -fno-discard-value-names -S -emit-llvm %S/../../examples/c/dot.c -o %t.dot.ll
; RUN: ssp-translate --import-llvm-loops %t.dot.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=DOT
; The float accumulator waits for its own adder (latency 4).
; DOT: @dot_for_body (ModuloProblem): {{.*}} RecMII 4, MII 4; solution: II 4

; RUN: clang-22 -O2 -fno-unroll-loops -fno-vectorize -fno-discard-value-names -S -emit-llvm %S/../../examples/c/clamp.c -o %t.clamp.ll
; RUN: ssp-translate --import-llvm-loops %t.clamp.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=CLAMP
; count[0] += 1 on one side of the if: load, add and store in a memory
; recurrence of distance 1 (2 + 1 + 1 cycles).
; CLAMP: @clamp_for_body (ModuloProblem): {{.*}} RecMII 4, MII 4; solution: II 4

; RUN: clang-22 -O2 -fno-unroll-loops -fno-vectorize -fno-discard-value-names -S -emit-llvm %S/../../examples/c/fir.c -o %t.fir.ll
; RUN: ssp-translate --import-llvm-loops %t.fir.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=FIR
; Only the inner loop over the taps is an instance: an integer accumulator
; (latency 1) and two loads on two memory ports start every cycle.
; FIR: @fir_for_body4 (ModuloProblem): {{.*}} MII 1; solution: II 1
; FIR-NOT: (ModuloProblem)
