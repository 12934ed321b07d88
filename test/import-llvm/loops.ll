; The dependences the importer finds in the innermost loops of small kernels,
; and every instance schedules and verifies.
; RUN: ssp-translate --import-llvm-loops %s | FileCheck %s
; RUN: ssp-translate --import-llvm-loops %s | ssp-opt --ssp-schedule --ssp-verify-schedule

; int s = 0; for (i = 0; i < n; ++i) s += a[i];
; The accumulator and the induction variable depend on themselves one
; iteration back; header phis and the branch are no operations; loads of a
; loop that does not write have no memory dependences.
; CHECK-LABEL: ssp.instance @accumulate_for_body of "ModuloProblem"
; CHECK:       library {
; CHECK:         operator_type @load [latency<2>
; CHECK:       resource {
; CHECK-NEXT:    resource_type @mem_a [limit<2>]
; CHECK:       graph {
; CHECK-NEXT:    %[[IDX:.*]] = operation<@add> @arrayidx(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    %[[LD:.*]] = operation<@load> @load0(%[[IDX]]) uses[@mem_a]
; CHECK-NEXT:    operation<@add> @add(%[[LD]], @add [dist<1>])
; CHECK-NEXT:    %[[NEXT:.*]] = operation<@add> @indvars_iv_next(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    operation<@cmp> @exitcond_not(%[[NEXT]])
; CHECK-NEXT:  }
define i32 @accumulate(ptr %a, i32 %n) {
entry:
  %cmp4 = icmp sgt i32 %n, 0
  br i1 %cmp4, label %for.body.preheader, label %for.cond.cleanup

for.body.preheader:
  %wide.trip.count = zext nneg i32 %n to i64
  br label %for.body

for.cond.cleanup:
  %s.0.lcssa = phi i32 [ 0, %entry ], [ %add, %for.body ]
  ret i32 %s.0.lcssa

for.body:
  %indvars.iv = phi i64 [ 0, %for.body.preheader ], [ %indvars.iv.next, %for.body ]
  %s.05 = phi i32 [ 0, %for.body.preheader ], [ %add, %for.body ]
  %arrayidx = getelementptr inbounds nuw i32, ptr %a, i64 %indvars.iv
  %0 = load i32, ptr %arrayidx, align 4
  %add = add nsw i32 %0, %s.05
  %indvars.iv.next = add nuw nsw i64 %indvars.iv, 1
  %exitcond.not = icmp eq i64 %indvars.iv.next, %wide.trip.count
  br i1 %exitcond.not, label %for.cond.cleanup, label %for.body
}

; for (i = 2; i < n; ++i) a[i] = a[i - 2] + x;
; The load reads what the store wrote two iterations before; nothing else
; (the store never writes the same element twice).
; CHECK-LABEL: ssp.instance @recurrence_for_body
; CHECK:       graph {
; CHECK-NEXT:    %[[P:.*]] = operation<@add> @gep0(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    %[[IDX:.*]] = operation<@add> @arrayidx(%[[P]])
; CHECK-NEXT:    %[[LD:.*]] = operation<@load> @load0(%[[IDX]], @store0 [dist<2>]) uses[@mem_a]
; CHECK-NEXT:    %[[ADD:.*]] = operation<@add> @add(%[[LD]])
; CHECK-NEXT:    operation<@store> @store0(%[[ADD]], %[[P]]) uses[@mem_a]{{ *$}}
define void @recurrence(ptr %a, i32 %x, i32 %n) {
entry:
  %cmp7 = icmp sgt i32 %n, 2
  br i1 %cmp7, label %for.body.preheader, label %for.cond.cleanup

for.body.preheader:
  %wide.trip.count = zext nneg i32 %n to i64
  br label %for.body

for.cond.cleanup:
  ret void

for.body:
  %indvars.iv = phi i64 [ 2, %for.body.preheader ], [ %indvars.iv.next, %for.body ]
  %0 = getelementptr i32, ptr %a, i64 %indvars.iv
  %arrayidx = getelementptr i8, ptr %0, i64 -8
  %1 = load i32, ptr %arrayidx, align 4
  %add = add nsw i32 %1, %x
  store i32 %add, ptr %0, align 4
  %indvars.iv.next = add nuw nsw i64 %indvars.iv, 1
  %exitcond.not = icmp eq i64 %indvars.iv.next, %wide.trip.count
  br i1 %exitcond.not, label %for.cond.cleanup, label %for.body
}

; for (i = 0; i < n; ++i) b[i] = a[i] * 3;   with restrict pointers
; Independent: no memory dependence at all; the multiplier uses a DSP.
; CHECK-LABEL: ssp.instance @map_for_body
; CHECK:       graph {
; CHECK-NEXT:    %[[IDX:.*]] = operation<@add> @arrayidx(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    %[[LD:.*]] = operation<@load> @load0(%[[IDX]]) uses[@mem_a]
; CHECK-NEXT:    %[[MUL:.*]] = operation<@mul> @mul(%[[LD]]) uses[@dsp]
; CHECK-NEXT:    %[[IDX2:.*]] = operation<@add> @arrayidx2(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    operation<@store> @store0(%[[MUL]], %[[IDX2]]) uses[@mem_b]{{ *$}}
define void @map(ptr noalias %a, ptr noalias %b, i32 %n) {
entry:
  %cmp6 = icmp sgt i32 %n, 0
  br i1 %cmp6, label %for.body.preheader, label %for.cond.cleanup

for.body.preheader:
  %wide.trip.count = zext nneg i32 %n to i64
  br label %for.body

for.cond.cleanup:
  ret void

for.body:
  %indvars.iv = phi i64 [ 0, %for.body.preheader ], [ %indvars.iv.next, %for.body ]
  %arrayidx = getelementptr inbounds nuw i32, ptr %a, i64 %indvars.iv
  %0 = load i32, ptr %arrayidx, align 4
  %mul = mul nsw i32 %0, 3
  %arrayidx2 = getelementptr inbounds nuw i32, ptr %b, i64 %indvars.iv
  store i32 %mul, ptr %arrayidx2, align 4
  %indvars.iv.next = add nuw nsw i64 %indvars.iv, 1
  %exitcond.not = icmp eq i64 %indvars.iv.next, %wide.trip.count
  br i1 %exitcond.not, label %for.cond.cleanup, label %for.body
}

; The same loop on pointers that may alias: the store follows the load of
; its iteration, and the next iteration's load follows the store. Both
; dependences are assumed, and say so.
; CHECK-LABEL: ssp.instance @may_alias_for_body
; CHECK:       graph {
; CHECK-NEXT:    %[[IDX:.*]] = operation<@add> @arrayidx(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    %[[LD:.*]] = operation<@load> @load0(%[[IDX]], @store0 [dist<1>]) uses[@mem_a] {ssp.assumed = {store0 = "the arrays may alias"}}
; CHECK-NEXT:    %[[ADD:.*]] = operation<@add> @add(%[[LD]])
; CHECK-NEXT:    %[[IDX2:.*]] = operation<@add> @arrayidx2(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    operation<@store> @store0(%[[ADD]], %[[IDX2]], @load0) uses[@mem_b] {ssp.assumed = {load0 = "the arrays may alias"}}{{ *$}}
define void @may_alias(ptr %a, ptr %b, i32 %n) {
entry:
  %cmp6 = icmp sgt i32 %n, 0
  br i1 %cmp6, label %for.body.preheader, label %for.cond.cleanup

for.body.preheader:
  %wide.trip.count = zext nneg i32 %n to i64
  br label %for.body

for.cond.cleanup:
  ret void

for.body:
  %indvars.iv = phi i64 [ 0, %for.body.preheader ], [ %indvars.iv.next, %for.body ]
  %arrayidx = getelementptr inbounds nuw i32, ptr %a, i64 %indvars.iv
  %0 = load i32, ptr %arrayidx, align 4
  %add = add nsw i32 %0, 1
  %arrayidx2 = getelementptr inbounds nuw i32, ptr %b, i64 %indvars.iv
  store i32 %add, ptr %arrayidx2, align 4
  %indvars.iv.next = add nuw nsw i64 %indvars.iv, 1
  %exitcond.not = icmp eq i64 %indvars.iv.next, %wide.trip.count
  br i1 %exitcond.not, label %for.cond.cleanup, label %for.body
}

; A delay line through two header phis: the store writes the value loaded
; two iterations before.
; CHECK-LABEL: ssp.instance @delay_loop
; CHECK:       graph {
; CHECK-NEXT:    %[[IDX:.*]] = operation<@add> @pa(@i_next [dist<1>])
; CHECK-NEXT:    operation<@load> @v(%[[IDX]]) uses[@mem_a]
; CHECK-NEXT:    %[[IDX2:.*]] = operation<@add> @pb(@i_next [dist<1>])
; CHECK-NEXT:    operation<@store> @store0(%[[IDX2]], @v [dist<2>]) uses[@mem_b]
define void @delay(ptr noalias %a, ptr noalias %b, i64 %n) {
entry:
  br label %loop

loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %d2 = phi i32 [ 0, %entry ], [ %d1, %loop ]
  %d1 = phi i32 [ 0, %entry ], [ %v, %loop ]
  %pa = getelementptr i32, ptr %a, i64 %i
  %v = load i32, ptr %pa
  %pb = getelementptr i32, ptr %b, i64 %i
  store i32 %d2, ptr %pb
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop

exit:
  ret void
}

; y[i] = a * x[i] + y[i]: llvm.fmuladd becomes a multiply and an add.
; CHECK-LABEL: ssp.instance @saxpy_for_body
; CHECK:       %[[X:.*]] = operation<@load> @load0
; CHECK:       %[[Y:.*]] = operation<@load> @load1
; CHECK-NEXT:  %[[MUL:.*]] = operation<@fmul> @fmuladd0_mul(%[[X]]) uses[@dsp]
; CHECK-NEXT:  %[[FMA:.*]] = operation<@fadd> @fmuladd0(%[[MUL]], %[[Y]])
; CHECK-NEXT:  operation<@store> @store0(%[[FMA]], %{{.*}}, @load1)
define void @saxpy(ptr noalias %x, ptr noalias %y, float %a, i32 %n) {
entry:
  %cmp10 = icmp sgt i32 %n, 0
  br i1 %cmp10, label %for.body.preheader, label %for.cond.cleanup

for.body.preheader:
  %wide.trip.count = zext nneg i32 %n to i64
  br label %for.body

for.cond.cleanup:
  ret void

for.body:
  %indvars.iv = phi i64 [ 0, %for.body.preheader ], [ %indvars.iv.next, %for.body ]
  %arrayidx = getelementptr inbounds nuw float, ptr %x, i64 %indvars.iv
  %0 = load float, ptr %arrayidx, align 4
  %arrayidx2 = getelementptr inbounds nuw float, ptr %y, i64 %indvars.iv
  %1 = load float, ptr %arrayidx2, align 4
  %2 = tail call float @llvm.fmuladd.f32(float %a, float %0, float %1)
  store float %2, ptr %arrayidx2, align 4
  %indvars.iv.next = add nuw nsw i64 %indvars.iv, 1
  %exitcond.not = icmp eq i64 %indvars.iv.next, %wide.trip.count
  br i1 %exitcond.not, label %for.cond.cleanup, label %for.body
}

declare float @llvm.fmuladd.f32(float, float, float)
