; Loops that cannot be imported are skipped with a remark that says why; the
; other loops of the module are still imported.
; RUN: ssp-translate --import-llvm-loops %s -verify-diagnostics -o %t
; RUN: FileCheck %s --input-file=%t
; RUN: ssp-opt %t --ssp-schedule --ssp-verify-schedule -o /dev/null

; CHECK-NOT:  ssp.instance @calls_loop
; CHECK:      ssp.instance @irreducible_outside_inner
; CHECK:      ssp.instance @fine_loop
; Debug and lifetime intrinsics are dropped, not reasons to skip.
; CHECK-NOT:  lifetime
; CHECK-NOT:  ssp.instance

declare void @work(i64)

define void @calls(i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
; expected-remark @below {{loop 'calls_loop' skipped: it calls function 'work'}}
  call void @work(i64 %i)
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @indirect(ptr %f, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
; expected-remark @below {{loop 'indirect_loop' skipped: it calls a function through a pointer}}
  call void %f(i64 %i)
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @memset(ptr %p, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %q = getelementptr [16 x i8], ptr %p, i64 %i
; expected-remark @below {{loop 'memset_loop' skipped: it calls 'llvm.memset.p0.i64', which may have been a loop: compile with -fno-builtin to keep it one}}
  call void @llvm.memset.p0.i64(ptr %q, i8 0, i64 16, i1 false)
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @asm(i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
; expected-remark @below {{loop 'asm_loop' skipped: it calls inline assembly}}
  call void asm sideeffect "nop", ""()
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @alloca(i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
; expected-remark @below {{loop 'alloca_loop' skipped: it has an unsupported 'alloca' instruction}}
  %slot = alloca i64
  store i64 %i, ptr %slot
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @atomic(ptr %p, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
; expected-remark @below {{loop 'atomic_loop' skipped: it has an unsupported 'atomicrmw' instruction}}
  %old = atomicrmw add ptr %p, i64 1 seq_cst
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define void @empty() {
entry:
  br label %loop
; expected-remark @below {{loop 'empty_loop' skipped: it has no operations}}
loop:
  br label %loop
}

; Two entries into the cycle b -> a -> b inside the loop of header h.
define void @irreducible(i1 %c, i1 %d, i1 %e) {
entry:
  br label %h
; expected-remark @below {{loop 'irreducible_h' skipped: it has irreducible control flow}}
h:
  br i1 %c, label %a, label %b
a:
  br i1 %d, label %b, label %latch
b:
  br i1 %e, label %a, label %latch
latch:
  br label %h
}

; A cycle with two entries, a and b, outside any natural loop: nothing to
; import, but said so. The natural loop inside it is imported.
define void @irreducible_outside(i1 %c, i1 %d, i1 %e, ptr noalias %p, i64 %n) {
entry:
  br i1 %c, label %a, label %b
a:
  store i32 1, ptr %p
  br i1 %d, label %b, label %exit
; expected-remark @below {{function 'irreducible_outside': a cycle with the entries 'a', 'b' is no natural loop (irreducible control flow) and is not imported}}
b:
  br label %inner
inner:
  %i = phi i64 [ 0, %b ], [ %i.next, %inner ]
  %q = getelementptr i64, ptr %p, i64 %i
  store i64 %i, ptr %q
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %b.end, label %inner
b.end:
  br i1 %e, label %a, label %exit
exit:
  ret void
}

define void @fine(ptr noalias %p, i64 %n) {
entry:
  %slot = alloca i64
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  call void @llvm.lifetime.start.p0(ptr %slot)
  %q = getelementptr i64, ptr %p, i64 %i
  store i64 %i, ptr %q
  call void @llvm.lifetime.end.p0(ptr %slot)
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

declare void @llvm.memset.p0.i64(ptr, i8, i64, i1)
declare void @llvm.lifetime.start.p0(ptr)
declare void @llvm.lifetime.end.p0(ptr)
