; Input that is not LLVM IR, or IR that does not verify, gets the parser's or
; the verifier's message and a non-zero exit; so does a bad target library.
; RUN: split-file %s %t

; RUN: not ssp-translate --import-llvm-loops %t/garbage.ll 2>&1 | FileCheck %s --check-prefix=PARSE
; PARSE: garbage.ll:1:1: error: expected top-level entity
; PARSE-NEXT: this is not IR

; RUN: not ssp-translate --import-llvm-loops %t/undefined.ll 2>&1 | FileCheck %s --check-prefix=UNDEFINED
; UNDEFINED: undefined.ll:2:16: error: use of undefined value '%y'

; RUN: not ssp-translate --import-llvm-functions %t/unverified.ll 2>&1 | FileCheck %s --check-prefix=VERIFY
; VERIFY: error: the input is not valid LLVM IR: Instruction does not dominate all uses!

; RUN: llvm-as %t/good.ll -o %t/good.bc
; RUN: head -c 60 %t/good.bc > %t/truncated.bc
; RUN: not ssp-translate --import-llvm-loops %t/truncated.bc 2>&1 | FileCheck %s --check-prefix=BITCODE
; BITCODE: truncated.bc:0:0: error: {{.+}}

; RUN: not ssp-translate --import-llvm-loops --target=%t/absent.mlir %t/good.ll 2>&1 | FileCheck %s --check-prefix=ABSENT
; ABSENT: error: cannot open target library '{{.*}}absent.mlir':

; RUN: not ssp-translate --import-llvm-loops --target=%t/syntax.mlir %t/good.ll 2>&1 | FileCheck %s --check-prefix=SYNTAX
; SYNTAX: syntax.mlir:1:48: error: expected operation name in quotes

; RUN: not ssp-translate --import-llvm-loops --target=%t/no-resource.mlir %t/good.ll 2>&1 | FileCheck %s --check-prefix=SHAPE
; SHAPE: error: a target library holds one 'ssp.library' of operator types and one 'ssp.resource' of resource types at its top level

; RUN: not ssp-translate --import-llvm-loops --target=%t/no-mul.mlir %t/good.ll 2>&1 | FileCheck %s --check-prefix=LACKS
; LACKS: good.ll:8:3: error: the target library has no operator type '@mul', which 'mul' instructions map to

;--- garbage.ll
this is not IR
;--- undefined.ll
define i32 @f(i32 %x) {
  %z = add i32 %y, %x
  ret i32 %z
}
;--- unverified.ll
define i32 @f(i32 %x) {
  %a = add i32 %b, %x
  %b = add i32 %x, 1
  ret i32 %a
}
;--- good.ll
define void @scale(ptr noalias %p, i64 %n) {
loop.entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %loop.entry ], [ %i.next, %loop ]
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
;--- syntax.mlir
ssp.library { operator_type @add [latency<1>] } }
;--- no-resource.mlir
ssp.library {
  operator_type @add [latency<1>]
}
;--- no-mul.mlir
ssp.library {
  operator_type @add [latency<1>]
  operator_type @load [latency<1>]
  operator_type @store [latency<1>]
  operator_type @cmp [latency<0>]
}
ssp.resource {
}
