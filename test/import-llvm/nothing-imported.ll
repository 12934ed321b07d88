; An import that yields no instance says so, and why, but is no error: the
; output is an empty module and the exit code 0.
; RUN: ssp-translate --import-llvm-loops %s 2>&1 | FileCheck %s --check-prefix=NO-LOOPS
; NO-LOOPS: nothing-imported.ll:0:0: warning: no instances imported: the input has no loops
; NO-LOOPS: module {
; NO-LOOPS-NEXT: }

; Every loop skipped: the count, after the remarks that give the reasons.
; RUN: sed -n 's/^;ALL //p' %s > %t.ll
; RUN: ssp-translate --import-llvm-loops %t.ll -o %t.mlir 2>&1 | FileCheck %s --check-prefix=ALL
; RUN: ssp-opt %t.mlir | FileCheck %s --check-prefix=EMPTY
; ALL-COUNT-2: remark: loop '{{.*}}' skipped: it calls function 'work'
; ALL: warning: no instances imported: all 2 loops were skipped (see the remarks)
; EMPTY: module {
; EMPTY-NEXT: }

; A function without a body is not one to import.
; RUN: sed -n 's/^;DECL //p' %s > %t.decl.ll
; RUN: ssp-translate --import-llvm-functions %t.decl.ll 2>&1 | FileCheck %s --check-prefix=DECL
; DECL: warning: no instances imported: the input defines no functions

define i32 @straight(i32 %a, i32 %b) {
  %s = add i32 %a, %b
  ret i32 %s
}

;ALL declare void @work(i64)
;ALL define void @twice(i64 %n) {
;ALL entry:
;ALL   br label %first
;ALL first:
;ALL   %i = phi i64 [ 0, %entry ], [ %i.next, %first ]
;ALL   call void @work(i64 %i)
;ALL   %i.next = add i64 %i, 1
;ALL   %done = icmp eq i64 %i.next, %n
;ALL   br i1 %done, label %second, label %first
;ALL second:
;ALL   %j = phi i64 [ 0, %first ], [ %j.next, %second ]
;ALL   call void @work(i64 %j)
;ALL   %j.next = add i64 %j, 1
;ALL   %done2 = icmp eq i64 %j.next, %n
;ALL   br i1 %done2, label %exit, label %second
;ALL exit:
;ALL   ret void
;ALL }

;DECL declare void @external(i64)
