; The loop kernels of bench/kernels, imported with the polyhedral
; dependences and with DependenceAnalysis alone, against a run of their C
; on small sizes: every pair of accesses that meets there is ordered by the
; instance, no more than a quarter of what DependenceAnalysis assumes stays
; assumed, and every schedule verifies.
; REQUIRES: clang-22
; RUN: %python %S/../../bench/kernel-dependences.py --check --clang clang-22 --translate ssp-translate --opt ssp-opt | FileCheck %s
; CHECK: kernels: 15 innermost loops
; CHECK: assumed dependences: 0 of the 36
; CHECK: @trsv_l{{[0-9]+}}: 10 -> 4
; CHECK: @lu_l{{[0-9]+}}: 10 -> 2
; The rotated loop's guard, n > 1, keeps Polly's model valid.
; CHECK: @triangle_l{{[0-9]+}}: 4 -> 3
; CHECK-NOT: dropped
; CHECK-NOT: unmatched
