; --import-llvm-functions: one acyclic Problem per function body, with every
; block of the body in reverse post-order; values that come around a back
; edge are not dependences. Memory accesses the analysis cannot separate stay
; in program order: p and q may alias.
; RUN: ssp-translate --import-llvm-functions %s | FileCheck %s
; RUN: ssp-translate --import-llvm-functions %s | ssp-opt --ssp-schedule --ssp-verify-schedule -o /dev/null
; Bitcode reads the same.
; RUN: llvm-as %s -o %t.bc
; RUN: ssp-translate --import-llvm-functions %t.bc | FileCheck %s

; CHECK-LABEL: ssp.instance @swap of "Problem"
; CHECK:       graph {
; CHECK-NEXT:    %[[X:.*]] = operation<@load> @x() uses[@mem_p]
; CHECK-NEXT:    %[[Y:.*]] = operation<@load> @y() uses[@mem_q]
; CHECK-NEXT:    operation<@store> @store0(%[[Y]], @x) uses[@mem_p] {ssp.proven = {x = "DependenceAnalysis"}}
; CHECK-NEXT:    operation<@store> @store1(%[[X]], @y, @store0) uses[@mem_q] {ssp.assumed = {store0 = "the arrays may alias"}, ssp.proven = {y = "DependenceAnalysis"}}
; CHECK-NEXT:  }
define void @swap(ptr %p, ptr %q) {
  %x = load i32, ptr %p
  %y = load i32, ptr %q
  store i32 %y, ptr %p
  store i32 %x, ptr %q
  ret void
}

; The loop's phis: the induction variable over the back edge is dropped,
; so @i only selects by the entry branch; the merge of the two exits is a
; select by both branches.
; CHECK-LABEL: ssp.instance @count of "Problem"
; CHECK:       graph {
; CHECK-NEXT:    %[[SKIP:.*]] = operation<@cmp> @skip()
; CHECK-NEXT:    %[[I:.*]] = operation<@select> @i(%[[SKIP]])
; CHECK-NEXT:    %[[NEXT:.*]] = operation<@add> @i_next(%[[I]])
; CHECK-NEXT:    %[[DONE:.*]] = operation<@cmp> @done(%[[NEXT]])
; CHECK-NEXT:    operation<@select> @r(%[[SKIP]], %[[NEXT]], %[[DONE]])
; CHECK-NEXT:  }
define i64 @count(i64 %n) {
entry:
  %skip = icmp eq i64 %n, 0
  br i1 %skip, label %exit, label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  %r = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  ret i64 %r
}

; Declarations have no body and make no instance.
; CHECK-NOT: ssp.instance
declare void @external()
