; --target=FILE replaces the built-in target library: each instance holds a
; copy of the operator and resource types it uses, without the libraries'
; names; operations use only the resource types it defines, but for the
; memories, whose ports default to the limit of its @mem_port.
; RUN: split-file %s %t
; RUN: ssp-translate --import-llvm-loops --target=%t/target.mlir %t/scale.ll | FileCheck %s
; RUN: ssp-translate --import-llvm-loops --target=%t/target.mlir %t/scale.ll | ssp-opt --ssp-schedule --ssp-verify-schedule -o /dev/null
; The shipped default is a target library of the same shape.
; RUN: ssp-translate --import-llvm-loops --target=%S/../../src/import/DefaultTarget.mlir %t/scale.ll | FileCheck %s --check-prefix=DEFAULT
; RUN: ssp-translate --import-llvm-loops %t/scale.ll | FileCheck %s --check-prefix=DEFAULT

; CHECK-LABEL: ssp.instance @scale_loop of "ModuloProblem"
; CHECK-NEXT:    library {
; CHECK-NEXT:      operator_type @add [latency<2>]
; CHECK-NEXT:      operator_type @mul [latency<5>]
; CHECK-NEXT:      operator_type @load [latency<3>]
; CHECK-NEXT:      operator_type @store [latency<1>]
; CHECK-NEXT:      operator_type @cmp [latency<1>]
; CHECK-NEXT:    }
; CHECK-NEXT:    resource {
; CHECK-NEXT:      resource_type @mem_p [limit<1>]
; CHECK-NEXT:    }
; CHECK:         operation<@load> @v(%{{.*}}) uses[@mem_p]
; CHECK-NEXT:    operation<@mul> @w(%{{.*}}){{ *$}}

; DEFAULT-LABEL: ssp.instance @scale_loop
; DEFAULT-NOT:     operator_type @fdiv
; DEFAULT:         operator_type @mul [latency<3>
; DEFAULT:         resource_type @dsp [limit<2>]
; DEFAULT-NEXT:    resource_type @mem_p [limit<2>]
; DEFAULT:         operation<@mul> @w(%{{.*}}) uses[@dsp]

;--- scale.ll
define void @scale(ptr noalias %p, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %q = getelementptr i32, ptr %p, i64 %i
  %v = load i32, ptr %q
  %w = mul i32 %v, 5
  store i32 %w, ptr %q
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}
;--- target.mlir
ssp.library @asic {
  operator_type @add [latency<2>]
  operator_type @mul [latency<5>]
  operator_type @load [latency<3>]
  operator_type @store [latency<1>]
  operator_type @cmp [latency<1>]
}
ssp.resource @ports {
  resource_type @mem_port [limit<1>]
}
