; A memory per array: out[i] = a[i] + b[i] + c[i] reads three arrays once
; per iteration, each from its own dual-port memory, and starts an iteration
; every step; on one shared pool of two ports the four accesses need two.
; RUN: split-file %s %t
; RUN: ssp-translate --import-llvm-loops %t/sum3.ll | FileCheck %s --check-prefix=ARRAYS
; RUN: ssp-translate --import-llvm-loops %t/sum3.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=II1
; The HTML report's resource table has a row per array.
; RUN: ssp-translate --import-llvm-loops %t/sum3.ll | ssp-opt --ssp-schedule --ssp-verify-schedule | ssp-translate --ssp-to-html | FileCheck %s --check-prefix=HTML
; RUN: ssp-translate --import-llvm-loops --memory=shared %t/sum3.ll | ssp-opt --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=SHARED
; Ports per array, from the command line or from the target.
; RUN: ssp-translate --import-llvm-loops --memory-ports=a:1,out:4 %t/sum3.ll | FileCheck %s --check-prefix=PORTS
; RUN: ssp-translate --import-llvm-loops --target=%t/target.mlir %t/sum3.ll | FileCheck %s --check-prefix=TARGET
; RUN: ssp-translate --import-llvm-loops --target=%t/target.mlir %t/sum3.ll | ssp-opt --ssp-schedule --ssp-verify-schedule -o /dev/null
; Accesses whose object is unknown (a pointer loaded from memory) share one
; fallback memory.
; RUN: ssp-translate --import-llvm-loops %t/unknown.ll | FileCheck %s --check-prefix=UNKNOWN
; Bad ports: one error, no output.
; RUN: not ssp-translate --import-llvm-loops --memory-ports=z:1 %t/sum3.ll -o %t.out 2>&1 | FileCheck %s --check-prefix=NO-ARRAY
; RUN: not test -s %t.out
; RUN: not ssp-translate --import-llvm-loops --memory-ports=a:0 %t/sum3.ll 2>&1 | FileCheck %s --check-prefix=ZERO
; RUN: not ssp-translate --import-llvm-loops --memory-ports=a:-2 %t/sum3.ll 2>&1 | FileCheck %s --check-prefix=ZERO
; RUN: not ssp-translate --import-llvm-loops --memory-ports=a %t/sum3.ll 2>&1 | FileCheck %s --check-prefix=FORM
; RUN: not ssp-translate --import-llvm-loops --memory=banked %t/sum3.ll 2>&1 | FileCheck %s --check-prefix=MODE

; ARRAYS:      resource {
; ARRAYS-NEXT:   resource_type @mem_a [limit<2>]
; ARRAYS-NEXT:   resource_type @mem_b [limit<2>]
; ARRAYS-NEXT:   resource_type @mem_c [limit<2>]
; ARRAYS-NEXT:   resource_type @mem_out [limit<2>]
; ARRAYS-NEXT: }
; ARRAYS:      operation<@load> @load0(%{{.*}}) uses[@mem_a]
; ARRAYS:      operation<@load> @load1(%{{.*}}) uses[@mem_b]
; ARRAYS:      operation<@load> @load2(%{{.*}}) uses[@mem_c]
; ARRAYS:      operation<@store> @store0(%{{.*}}, %{{.*}}) uses[@mem_out]

; HTML-DAG: <tr class="resource"><th>@mem_a</th><td>2</td><td>1</td>
; HTML-DAG: <tr class="resource"><th>@mem_b</th><td>2</td><td>1</td>
; HTML-DAG: <tr class="resource"><th>@mem_c</th><td>2</td><td>1</td>
; HTML-DAG: <tr class="resource"><th>@mem_out</th><td>2</td><td>1</td>

; II1: @sum3_for_body (ModuloProblem): {{.*}}ResMII 1, RecMII 1, MII 1; solution: II 1,
; SHARED: @sum3_for_body (ModuloProblem): {{.*}}ResMII 2, RecMII 1, MII 2; solution: II 2,
; SHARED-NEXT: why: II 2: resource @mem_port, 4 uses of 2 units

; PORTS:      resource_type @mem_a [limit<1>]
; PORTS-NEXT: resource_type @mem_b [limit<2>]
; PORTS-NEXT: resource_type @mem_c [limit<2>]
; PORTS-NEXT: resource_type @mem_out [limit<4>]

; TARGET:      resource_type @mem_a [limit<1>]
; TARGET-NEXT: resource_type @mem_b [limit<3>]
; TARGET-NEXT: resource_type @mem_c [limit<3>]
; TARGET-NEXT: resource_type @mem_out [limit<3>]

; UNKNOWN:      resource_type @mem_unknown [limit<2>]
; UNKNOWN:      operation<@load> @v(%{{.*}}) uses[@mem_unknown]
; UNKNOWN:      operation<@store> @store0(%{{.*}}, %{{.*}}) uses[@mem_unknown]

; NO-ARRAY: error: --memory-ports names 'z', which is no array of the imported loops (arrays: a, b, c, out)
; ZERO: error: --memory-ports entry 'a:{{0|-2}}': the port count must be a positive integer
; FORM: error: --memory-ports entry 'a' is not NAME:PORTS
; MODE: error: --memory must be 'array' or 'shared', not 'banked'

;--- sum3.ll
define void @sum3(ptr noalias %a, ptr noalias %b, ptr noalias %c, ptr noalias %out, i32 %n) {
entry:
  %cmp13 = icmp sgt i32 %n, 0
  br i1 %cmp13, label %for.body.preheader, label %for.cond.cleanup

for.body.preheader:
  %wide.trip.count = zext nneg i32 %n to i64
  br label %for.body

for.cond.cleanup:
  ret void

for.body:
  %indvars.iv = phi i64 [ 0, %for.body.preheader ], [ %indvars.iv.next, %for.body ]
  %arrayidx = getelementptr inbounds nuw i32, ptr %a, i64 %indvars.iv
  %0 = load i32, ptr %arrayidx, align 4
  %arrayidx2 = getelementptr inbounds nuw i32, ptr %b, i64 %indvars.iv
  %1 = load i32, ptr %arrayidx2, align 4
  %add = add nsw i32 %1, %0
  %arrayidx4 = getelementptr inbounds nuw i32, ptr %c, i64 %indvars.iv
  %2 = load i32, ptr %arrayidx4, align 4
  %add5 = add nsw i32 %add, %2
  %arrayidx7 = getelementptr inbounds nuw i32, ptr %out, i64 %indvars.iv
  store i32 %add5, ptr %arrayidx7, align 4
  %indvars.iv.next = add nuw nsw i64 %indvars.iv, 1
  %exitcond.not = icmp eq i64 %indvars.iv.next, %wide.trip.count
  br i1 %exitcond.not, label %for.cond.cleanup, label %for.body
}
;--- target.mlir
ssp.library @lib {
  operator_type @add [latency<1>]
  operator_type @cmp [latency<0>]
  operator_type @load [latency<2>]
  operator_type @store [latency<1>]
}
ssp.resource @res {
  resource_type @mem_port [limit<3>]
  resource_type @mem_a [limit<1>]
}
;--- unknown.ll
define void @indirect(ptr %table, i64 %n) {
entry:
  br label %loop
loop:
  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]
  %slot = getelementptr ptr, ptr %table, i64 %i
  %p = load ptr, ptr %slot
  %v = load i32, ptr %p
  %w = add i32 %v, 1
  store i32 %w, ptr %p
  %i.next = add i64 %i, 1
  %done = icmp eq i64 %i.next, %n
  br i1 %done, label %exit, label %loop
exit:
  ret void
}
