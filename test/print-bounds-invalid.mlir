// Bad options are errors, not an empty report.
// RUN: not ssp-opt %s --ssp-print-bounds=format=xml -o /dev/null 2>&1 | FileCheck %s --check-prefix=FORMAT
// RUN: not ssp-opt %s --ssp-print-bounds=output=%t.missing/out.txt -o /dev/null 2>&1 | FileCheck %s --check-prefix=OUTPUT

// A failed write is an error of the pass, not a fatal one.
// RUN: not ssp-opt %s --ssp-print-bounds=output=/dev/full --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=FULL
// FULL-NOT: LLVM ERROR
// FULL: error: ssp-print-bounds: cannot write '/dev/full': {{.+}}
// FULL-NOT: LLVM ERROR
// FORMAT: error: ssp-print-bounds: unknown format 'xml'; use text or json
// OUTPUT: error: ssp-print-bounds: {{.*}}out.txt

ssp.instance @a of "Problem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    operation<@op> @a() [t<0>]
  }
}
