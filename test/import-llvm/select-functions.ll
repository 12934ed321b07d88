; --function imports the loops of the functions it names, in module order;
; a name the module does not define, or a function without loops, is an
; error that lists the functions with loops. --assume-distinct-arguments
; warns, once, for each imported function with loops but no pointer
; argument: typically a caller its kernel was inlined into, where marking
; arguments does nothing.
; RUN: ssp-translate --import-llvm-loops --function=kernel %s | FileCheck %s --check-prefix=KERNEL
; RUN: ssp-translate --import-llvm-loops --function=kernel %s | ssp-opt --ssp-schedule --ssp-verify-schedule -o /dev/null
; RUN: ssp-translate --import-llvm-loops --function=main,kernel %s | FileCheck %s --check-prefix=BOTH
; RUN: ssp-translate --import-llvm-loops --function=main --function=kernel %s | FileCheck %s --check-prefix=BOTH
; RUN: not ssp-translate --import-llvm-loops --function=kernal %s -o %t.out 2>&1 | FileCheck %s --check-prefix=UNKNOWN
; RUN: not test -s %t.out
; RUN: not ssp-translate --import-llvm-loops --function=helper %s 2>&1 | FileCheck %s --check-prefix=NO-LOOPS
; RUN: ssp-translate --import-llvm-functions --function=helper %s | FileCheck %s --check-prefix=BODY
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments %s 2>&1 | FileCheck %s --check-prefix=WARN
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments --function=kernel %s 2>&1 | FileCheck %s --check-prefix=NO-WARN

; KERNEL-NOT:  ssp.instance @main
; KERNEL:      ssp.instance @kernel_loop
; KERNEL:        operation<@load> @v(%{{.*}}) uses[@mem_y]
; KERNEL-NOT:  ssp.instance

; BOTH:        ssp.instance @main_loop
; BOTH:        ssp.instance @kernel_loop

; UNKNOWN: error: --function names 'kernal', which the module does not define; functions with loops: main, kernel
; NO-LOOPS: error: --function names 'helper', which has no loops; functions with loops: main, kernel

; BODY:        ssp.instance @helper of "Problem"
; BODY-NOT:    ssp.instance

; WARN:     warning: --assume-distinct-arguments: function 'main' has no pointer argument to mark, its loops keep their dependences; to import a kernel with its own arguments, compile with -finline-hint-functions (or -fno-inline-functions), do not make it static, and select it with --function=NAME
; WARN-NOT: warning: --assume-distinct-arguments
; NO-WARN-NOT: warning

@buf = global [64 x i32] zeroinitializer
@in = global [64 x i32] zeroinitializer

; A kernel inlined into main: its loop reads and writes the globals.
define i32 @main() {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %p = getelementptr i32, ptr @in, i64 %i
  %v = load i32, ptr %p
  %q = getelementptr i32, ptr @buf, i64 %i
  store i32 %v, ptr %q
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, 64
  br i1 %done, label %exit, label %loop
exit:
  %r = call i32 @helper(i32 %v)
  ret i32 %r
}

define void @kernel(ptr %x, ptr %y, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %p = getelementptr i32, ptr %y, i64 %i
  %v = load i32, ptr %p
  %q = getelementptr i32, ptr %x, i64 %i
  store i32 %v, ptr %q
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}

define i32 @helper(i32 %v) {
  %w = add i32 %v, 1
  ret i32 %w
}
