; Why a C loop has its II: compiled with -g, the imported operations carry
; the C source locations, each assumed dependence is recorded and reported
; there, and the explanation names the recurrence it closes. With distinct
; arguments the alias analyses separate x and y, and the memory ports bind.
; REQUIRES: clang-22
; RUN: clang-22 -g -O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -fno-discard-value-names -S -emit-llvm %S/../../examples/c/saxpy.c -o %t.ll
; RUN: ssp-translate --import-llvm-loops --import-remarks --mlir-print-debuginfo %t.ll -o %t.mlir 2> %t.remarks
; RUN: FileCheck %s --check-prefix=REMARK < %t.remarks
; RUN: FileCheck %s --check-prefix=LOC < %t.mlir
; RUN: ssp-opt %t.mlir --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=TEXT
; RUN: ssp-opt %t.mlir --ssp-schedule --ssp-verify-schedule --ssp-print-bounds=format=json -o /dev/null | FileCheck %s --check-prefix=JSON
; RUN: ssp-translate --import-llvm-loops --assume-distinct-arguments --import-remarks --mlir-print-debuginfo %t.ll -o %t.distinct.mlir 2> %t.distinct.remarks
; RUN: FileCheck %s --check-prefix=DISTINCT-REMARK --allow-empty < %t.distinct.remarks
; RUN: ssp-opt %t.distinct.mlir --ssp-schedule --ssp-verify-schedule --ssp-print-bounds=format=json -o /dev/null | FileCheck %s --check-prefix=DISTINCT

; The load of x[i] waits for the store to y[i - 1], and the store for the
; load of its own iteration: both only because the arrays may alias.
; REMARK: saxpy.c:6:16: remark: dependence @store0 -> @load0 (distance 1, arrays 'y' and 'x') assumed: the arrays may alias (in @saxpy_l5 at saxpy.c:5)
; REMARK: saxpy.c:6:10: remark: dependence @load0 -> @store0 (distance 0, arrays 'x' and 'y') assumed: the arrays may alias

; Operations are at their C source locations, the instance at its loop's.
; LOC: operation<@load> @load0({{.*}} loc(#[[LOAD:loc[0-9]+]])
; LOC: {{^ *}}} loc(#[[LOOP:loc[0-9]+]])
; LOC-DAG: #[[LOAD]] = loc("{{.*}}saxpy.c":6:16)
; LOC-DAG: #[[LOOP]] = loc("{{.*}}saxpy.c":5:3)

; TEXT: @saxpy_l5 (ModuloProblem): {{.*}}RecMII 10, MII 10; solution: II 10
; TEXT-NEXT: why: II 10: recurrence @store0 -> @load0 -> @fmuladd0_mul -> @fmuladd0 -> @store0 (latency 10, distance 1), through a dependence assumed because the arrays may alias (saxpy.c:6);

; JSON:      "II": {
; JSON-NEXT:   "bound": "RecMII",
; JSON:        "assumed": [
; JSON-NEXT:     {
; JSON-NEXT:       "from": "@store0",
; JSON-NEXT:       "to": "@load0",
; JSON-NEXT:       "reason": "the arrays may alias"
; JSON:        "loc": {
; JSON-NEXT:     "@store0": "saxpy.c:6:10",
; JSON-NEXT:     "@load0": "saxpy.c:6:16",
; JSON:      "assumedDependences": [
; JSON-NEXT:   {
; JSON-NEXT:     "from": "@store0",
; JSON-NEXT:     "to": "@load0",
; JSON-NEXT:     "reason": "the arrays may alias",
; JSON-NEXT:     "loc": "saxpy.c:6:16"
; JSON-NEXT:   },
; JSON-NEXT:   {
; JSON-NEXT:     "from": "@load0",
; JSON-NEXT:     "to": "@store0",
; JSON-NEXT:     "reason": "the arrays may alias",
; JSON-NEXT:     "loc": "saxpy.c:6:10"
; JSON-NEXT:   }
; JSON-NEXT: ]

; The views say the same: the report's header and its list of assumed
; dependences, and the DOT's dotted edges.
; RUN: ssp-opt %t.mlir --ssp-schedule --mlir-print-debuginfo | ssp-translate --ssp-to-html | FileCheck %s --check-prefix=HTML
; RUN: ssp-opt %t.mlir --ssp-schedule | ssp-translate --ssp-to-dot | FileCheck %s --check-prefix=DOT
; With the locations kept, a node shows its resource and C source line.
; RUN: ssp-opt %t.mlir --ssp-schedule --mlir-print-debuginfo | ssp-translate --ssp-to-dot | FileCheck %s --check-prefix=DOT-NODE
; DOT-NODE: [label="@load0\nload (2)\nt=1\n@mem_x\nsaxpy.c:6"
; HTML: <p class="why">II 10: recurrence @store0 -&gt; @load0 -&gt; @fmuladd0_mul -&gt; @fmuladd0 -&gt; @store0 (latency 10, distance 1), through a dependence assumed because the arrays may alias (saxpy.c:6).
; HTML: <td class="assumed">2: @store0 &rarr; @load0 (the arrays may alias, saxpy.c:6:16); @load0 &rarr; @store0 (the arrays may alias, saxpy.c:6:10)</td>
; DOT: [style=dotted, xlabel="dist 1, assumed", tooltip="assumed: the arrays may alias", constraint=false, color="#d62728"
; DOT: [style=dotted, xlabel="dist 0, assumed", tooltip="assumed: the arrays may alias"];

; DISTINCT-REMARK-NOT: remark
; A memory per array: y's dual-port memory serves its load and its store in
; one step.
; DISTINCT:      "II": 1
; DISTINCT:      "why": {
; DISTINCT-NEXT:   "II": {
; DISTINCT-NEXT:     "bound": "smallest",
; DISTINCT-NEXT:     "full": "@mem_y",
; DISTINCT-NEXT:     "users": 2,
; DISTINCT-NEXT:     "limit": 2
; DISTINCT:      "assumedDependences": []

; Without debug info the locations stay in the .ll.
; RUN: clang-22 -O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -fno-discard-value-names -S -emit-llvm %S/../../examples/c/saxpy.c -o %t.nodebug.ll
; RUN: ssp-translate --import-llvm-loops --import-remarks %t.nodebug.ll -o /dev/null 2>&1 | FileCheck %s --check-prefix=NODEBUG
; NODEBUG: why-c.ll.tmp.nodebug.ll:{{[0-9]+}}:{{[0-9]+}}: remark: dependence @store0 -> @load0 (distance 1, arrays 'y' and 'x') assumed: the arrays may alias
