; Nothing dropped or weakened silently. Atomic accesses with an ordering
; stronger than unordered skip their loop; unordered ones are plain accesses.
; Volatile accesses keep their order within and across iterations, even to
; distinct arrays. A memory intrinsic (a loop the compiler turned into a
; memset) gets a remark; one inside a loop skips the loop (skipped.ll).
; RUN: ssp-translate --import-llvm-loops %s 2>&1 | FileCheck %s
; RUN: ssp-translate --import-llvm-loops %s 2>/dev/null | ssp-opt --ssp-schedule --ssp-verify-schedule -o /dev/null

; CHECK-DAG: remark: loop 'acquire_loop' skipped: it has an atomic load with ordering 'acquire'
; CHECK-DAG: remark: loop 'release_loop' skipped: it has an atomic store with ordering 'release'
; CHECK-DAG: remark: function 'cleared': 'llvm.memset.p0.i64' is not imported; if it was a loop, compile with -fno-builtin to keep it one
; CHECK-LABEL: ssp.instance @unordered_loop
; CHECK:         operation<@load> @f(%{{.*}}) uses[@mem_flag]
; CHECK-LABEL: ssp.instance @volatile_loop
; CHECK:         operation<@store> @store0(@store0 [dist<1>], @store1 [dist<1>]) uses[@mem_a] {ssp.assumed = {store0 = "the accesses are volatile", store1 = "the accesses are volatile"}}
; CHECK:         operation<@store> @store1(@store0, @store1 [dist<1>]) uses[@mem_b] {ssp.assumed = {store0 = "the accesses are volatile", store1 = "the accesses are volatile"}}
; CHECK-NOT:   ssp.instance

; f = atomic_load_explicit(&flag[i], memory_order_acquire); out[i] = data[i] * f;
define void @acquire(ptr noalias %flag, ptr noalias %data, ptr noalias %out, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %pf = getelementptr i32, ptr %flag, i64 %i
  %f = load atomic i32, ptr %pf acquire, align 4
  %pd = getelementptr i32, ptr %data, i64 %i
  %d = load i32, ptr %pd
  %m = mul i32 %d, %f
  %po = getelementptr i32, ptr %out, i64 %i
  store i32 %m, ptr %po
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @release(ptr noalias %flag, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %pf = getelementptr i32, ptr %flag, i64 %i
  store atomic i32 1, ptr %pf release, align 4
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @unordered(ptr noalias %flag, ptr noalias %out, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %pf = getelementptr i32, ptr %flag, i64 %i
  %f = load atomic i32, ptr %pf unordered, align 4
  %po = getelementptr i32, ptr %out, i64 %i
  store i32 %f, ptr %po
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

; Two device registers written in turn: distinct arrays, but volatile.
define void @volatile(ptr noalias %a, ptr noalias %b, i32 %v, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  store volatile i32 %v, ptr %a
  store volatile i32 %v, ptr %b
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @cleared(ptr %p, i64 %n) {
  call void @llvm.memset.p0.i64(ptr %p, i8 0, i64 %n, i1 false)
  ret void
}

declare void @llvm.memset.p0.i64(ptr, i8, i64, i1)

