// Bad options are errors, not an empty report.
// RUN: not ssp-opt %s --ssp-print-bounds=format=xml -o /dev/null 2>&1 | FileCheck %s --check-prefix=FORMAT
// RUN: not ssp-opt %s --ssp-print-bounds=output=%t.missing/out.txt -o /dev/null 2>&1 | FileCheck %s --check-prefix=OUTPUT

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
