// Names with a control character or invalid UTF-8 are quoted as MLIR prints
// them: the text report keeps one line per instance, and names that differ
// only in invalid bytes stay apart in JSON (the "loc" keys) and in DOT.
// RUN: ssp-opt %s --ssp-schedule --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=TEXT
// RUN: ssp-opt %s --ssp-schedule --ssp-verify-schedule --ssp-print-bounds=format=json -o /dev/null | FileCheck %s --check-prefix=JSON
// RUN: ssp-opt %s --ssp-schedule | ssp-translate --ssp-to-dot | FileCheck %s --check-prefix=DOT

// TEXT: @"two\0Alines" (ModuloProblem): 3 operations, 3 dependences; {{.*}}; solution: II 4
// TEXT-NEXT: why: II 4: recurrence @"\FEx" -> @"\FFx" -> @"\FEx" (latency 4, distance 1)
// JSON: "name": "\"two\\0Alines\""
// JSON: "loc": {
// JSON-NEXT: "@\"\\FEx\"": "{{.*}}print-bounds-names.mlir:22:
// JSON-NEXT: "@\"\\FFx\"": "{{.*}}print-bounds-names.mlir:21:
// DOT: "op0" [label="@\"\\FFx\"\n
// DOT: "op1" [label="@\"\\FEx\"\n

ssp.instance @"two\0Alines" of "ModuloProblem" {
  library { operator_type @t [latency<2>] }
  resource { resource_type @"r\FF" [limit<1>] }
  graph {
    %a = operation<@t> @"\FFx"(@"\FEx" [dist<1>]) uses[@"r\FF"]
    %b = operation<@t> @"\FEx"(%a) uses[@"r\FF"]
    operation<@t> @"q\"uote\\"(%b)
  }
}
