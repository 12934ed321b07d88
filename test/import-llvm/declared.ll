; What a loop may declare, and what it may not drop. x[i] = x[idx[i]] + 1
; reads x where the analysis cannot tell: without a declaration the load of
; the next iteration waits for the store (distance 1, assumed). Access groups
; the loop declares parallel (llvm.loop.parallel_accesses, what clang emits
; for `#pragma clang loop vectorize(assume_safety)` and `#pragma omp simd`)
; drop the dependences the loop carries among them; the order within one
; iteration stays.
; RUN: ssp-translate --import-llvm-loops %s | FileCheck %s
; RUN: ssp-translate --import-llvm-loops %s | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=II

; CHECK-LABEL: ssp.instance @plain_loop
; CHECK:         operation<@load> @v(%{{.*}}, @store0 [dist<1>]) uses[@mem_x] {ssp.assumed = {store0 = "the distance is unknown{{.*}}"}}
; CHECK:         operation<@store> @store0(%{{.*}}, %{{.*}}, @v) uses[@mem_x] {ssp.assumed = {v = "the distance is unknown{{.*}}"}}
; CHECK-LABEL: ssp.instance @declared_loop
; CHECK:         operation<@load> @v(%{{.*}}) uses[@mem_x]{{ *$}}
; CHECK:         operation<@store> @store0(%{{.*}}, %{{.*}}, @v) uses[@mem_x] {ssp.assumed = {v = "the distance is unknown{{.*}}"}}
; A group the loop does not declare keeps every dependence.
; CHECK-LABEL: ssp.instance @other_group_loop
; CHECK:         operation<@load> @v(%{{.*}}, @store0 [dist<1>]) uses[@mem_x]

; A store before a load of the same iteration: the declaration drops the
; load's wait one iteration back, never the store it follows within one.
; CHECK-LABEL: ssp.instance @within_loop
; CHECK:         operation<@store> @store0(%{{[0-9]+}}) uses[@mem_x]{{ *$}}
; CHECK:         operation<@load> @v(%{{.*}}, @store0) uses[@mem_x] {ssp.assumed = {store0 = "the distance is unknown{{.*}}"}}
; A distance DependenceAnalysis proves (x[i] = x[i-1] + 1) is dropped too:
; the declaration is the program's word, and wrong here.
; CHECK-LABEL: ssp.instance @proven_loop
; CHECK:         operation<@load> @v(%{{.*}}) uses[@mem_x]{{ *$}}
; CHECK:         operation<@store> @store0(%{{.*}}, %{{.*}}) uses[@mem_x]{{ *$}}

; II: @plain_loop {{.*}}solution: II 4,
; II: @declared_loop {{.*}}solution: II 1,
; II: @other_group_loop {{.*}}solution: II 4,

define void @plain(ptr noalias %x, ptr noalias %idx, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %pi = getelementptr i64, ptr %idx, i64 %i
  %k = load i64, ptr %pi
  %px = getelementptr i32, ptr %x, i64 %k
  %v = load i32, ptr %px
  %w = add i32 %v, 1
  %qx = getelementptr i32, ptr %x, i64 %i
  store i32 %w, ptr %qx
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @declared(ptr noalias %x, ptr noalias %idx, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %pi = getelementptr i64, ptr %idx, i64 %i
  %k = load i64, ptr %pi, !llvm.access.group !1
  %px = getelementptr i32, ptr %x, i64 %k
  %v = load i32, ptr %px, !llvm.access.group !1
  %w = add i32 %v, 1
  %qx = getelementptr i32, ptr %x, i64 %i
  store i32 %w, ptr %qx, !llvm.access.group !1
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop, !llvm.loop !0
exit:
  ret void
}

define void @other_group(ptr noalias %x, ptr noalias %idx, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %pi = getelementptr i64, ptr %idx, i64 %i
  %k = load i64, ptr %pi, !llvm.access.group !4
  %px = getelementptr i32, ptr %x, i64 %k
  %v = load i32, ptr %px, !llvm.access.group !4
  %w = add i32 %v, 1
  %qx = getelementptr i32, ptr %x, i64 %i
  store i32 %w, ptr %qx, !llvm.access.group !4
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop, !llvm.loop !3
exit:
  ret void
}

define void @within(ptr noalias %x, ptr noalias %idx, ptr noalias %out, i32 %w, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %qx = getelementptr i32, ptr %x, i64 %i
  store i32 %w, ptr %qx, !llvm.access.group !6
  %pi = getelementptr i64, ptr %idx, i64 %i
  %k = load i64, ptr %pi, !llvm.access.group !6
  %px = getelementptr i32, ptr %x, i64 %k
  %v = load i32, ptr %px, !llvm.access.group !6
  %po = getelementptr i32, ptr %out, i64 %i
  store i32 %v, ptr %po, !llvm.access.group !6
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop, !llvm.loop !5
exit:
  ret void
}

define void @proven(ptr noalias %x, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 1, %entry ], [ %i.next, %loop ]
  %im1 = add i64 %i, -1
  %px = getelementptr i32, ptr %x, i64 %im1
  %v = load i32, ptr %px, !llvm.access.group !8
  %w = add i32 %v, 1
  %qx = getelementptr i32, ptr %x, i64 %i
  store i32 %w, ptr %qx, !llvm.access.group !8
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop, !llvm.loop !7
exit:
  ret void
}

!0 = distinct !{!0, !2}
!1 = distinct !{}
!2 = !{!"llvm.loop.parallel_accesses", !1}
!3 = distinct !{!3, !2}
!4 = distinct !{}
!5 = distinct !{!5, !9}
!6 = distinct !{}
!7 = distinct !{!7, !10}
!8 = distinct !{}
!9 = !{!"llvm.loop.parallel_accesses", !6}
!10 = !{!"llvm.loop.parallel_accesses", !8}
