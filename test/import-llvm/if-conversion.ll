; A loop with an if inside: the body's blocks become one region. The phi
; that merges the two sides is a multiplexer on the branch condition, and the
; store on one side is enabled by it.
; RUN: ssp-translate --import-llvm-loops %s | FileCheck %s
; RUN: ssp-translate --import-llvm-loops %s | ssp-opt --ssp-schedule --ssp-verify-schedule

;   for (i = 0; i < n; ++i) {
;     int v = x[i];
;     if (v > limit) { y[i] = limit; count[0] += 1; } else { y[i] = v * 3; }
;   }
; The read-modify-write of count[0] is a recurrence through memory: the load
; waits for the store of the iteration before.
; CHECK-LABEL: ssp.instance @clamp_for_body
; CHECK:       graph {
; CHECK-NEXT:    %[[IDX:.*]] = operation<@add> @arrayidx(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    %[[V:.*]] = operation<@load> @load0(%[[IDX]]) uses[@mem_x]
; CHECK-NEXT:    %[[CMP:.*]] = operation<@cmp> @cmp1(%[[V]])
; CHECK-NEXT:    %[[MUL:.*]] = operation<@mul> @mul(%[[V]]) uses[@dsp]
; CHECK-NEXT:    %[[C:.*]] = operation<@load> @load1(@store0 [dist<1>]) uses[@mem_count]
; CHECK-NEXT:    %[[INC:.*]] = operation<@add> @add(%[[C]])
; CHECK-NEXT:    operation<@store> @store0(%[[INC]], %[[CMP]], @load1, @store0 [dist<1>]) uses[@mem_count]
; CHECK-NEXT:    %[[SEL:.*]] = operation<@select> @mul_sink(%[[CMP]], %[[MUL]])
; CHECK-NEXT:    %[[IDX2:.*]] = operation<@add> @gep0(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    operation<@store> @store1(%[[SEL]], %[[IDX2]]) uses[@mem_y]{{ *$}}
; CHECK-NEXT:    %[[NEXT:.*]] = operation<@add> @indvars_iv_next(@indvars_iv_next [dist<1>])
; CHECK-NEXT:    operation<@cmp> @exitcond_not(%[[NEXT]])
; CHECK-NEXT:  }
define void @clamp(ptr noalias %x, ptr noalias %y, ptr noalias %count, i32 %limit, i32 %n) {
entry:
  %cmp20 = icmp sgt i32 %n, 0
  br i1 %cmp20, label %for.body.preheader, label %for.cond.cleanup

for.body.preheader:
  %wide.trip.count = zext nneg i32 %n to i64
  br label %for.body

for.cond.cleanup:
  ret void

for.body:
  %indvars.iv = phi i64 [ 0, %for.body.preheader ], [ %indvars.iv.next, %if.end ]
  %arrayidx = getelementptr inbounds nuw i32, ptr %x, i64 %indvars.iv
  %0 = load i32, ptr %arrayidx, align 4
  %cmp1 = icmp sgt i32 %0, %limit
  br i1 %cmp1, label %if.then, label %if.else

if.then:
  %1 = load i32, ptr %count, align 4
  %add = add nsw i32 %1, 1
  store i32 %add, ptr %count, align 4
  br label %if.end

if.else:
  %mul = mul nsw i32 %0, 3
  br label %if.end

if.end:
  %mul.sink = phi i32 [ %limit, %if.then ], [ %mul, %if.else ]
  %2 = getelementptr inbounds nuw i32, ptr %y, i64 %indvars.iv
  store i32 %mul.sink, ptr %2, align 4
  %indvars.iv.next = add nuw nsw i64 %indvars.iv, 1
  %exitcond.not = icmp eq i64 %indvars.iv.next, %wide.trip.count
  br i1 %exitcond.not, label %for.cond.cleanup, label %for.body
}

; A triangle (if without else) and an early exit: the phi selects by the
; branch it comes from; the store after the exit test is enabled by it.
; CHECK-LABEL: ssp.instance @search_loop
; CHECK:       graph {
; CHECK-NEXT:    %[[P:.*]] = operation<@add> @p(@i_next [dist<1>])
; CHECK-NEXT:    %[[V:.*]] = operation<@load> @v(%[[P]]) uses[@mem_a]
; CHECK-NEXT:    %[[NEG:.*]] = operation<@cmp> @neg(%[[V]])
; CHECK-NEXT:    %[[FLIP:.*]] = operation<@add> @flip(%[[V]])
; CHECK-NEXT:    %[[ABS:.*]] = operation<@select> @abs(%[[V]], %[[NEG]], %[[FLIP]])
; CHECK-NEXT:    %[[STOP:.*]] = operation<@cmp> @stop(%[[ABS]])
; CHECK-NEXT:    %[[Q:.*]] = operation<@add> @q(@i_next [dist<1>])
; CHECK-NEXT:    operation<@store> @store0(%[[ABS]], %[[Q]], %[[STOP]]) uses[@mem_b]{{ *$}}
define void @search(ptr noalias %a, ptr noalias %b, i64 %n) {
entry:
  br label %loop

loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %latch ]
  %p = getelementptr i32, ptr %a, i64 %i
  %v = load i32, ptr %p
  %neg = icmp slt i32 %v, 0
  br i1 %neg, label %flip.block, label %merge

flip.block:
  %flip = sub i32 0, %v
  br label %merge

merge:
  %abs = phi i32 [ %v, %loop ], [ %flip, %flip.block ]
  %stop = icmp sgt i32 %abs, 1000
  br i1 %stop, label %exit, label %latch

latch:
  %q = getelementptr i32, ptr %b, i64 %i
  store i32 %abs, ptr %q
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop

exit:
  ret void
}
