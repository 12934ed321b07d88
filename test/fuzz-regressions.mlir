// Inputs the fuzzers found, reduced to what shows the fault.
// RUN: ssp-opt -split-input-file -verify-diagnostics %s | FileCheck %s

// The result list sets the number of results without any types written: a
// count of a few digits made the parser allocate memory for billions of
// results. Counts above 65536 are refused.
ssp.instance of "Problem" {
  library {}
  graph {
    // expected-error@+1 {{declares 4294967295 results; at most 65536 are supported}}
    %r:4294967295 = operation<>()
  }
}

// -----

// CHECK-LABEL: ssp.instance @most_results
// CHECK: %[[R:.+]]:65536 = operation<>()
// CHECK: operation<>(%[[R]]#65535)
ssp.instance @most_results of "Problem" {
  library {}
  graph {
    %r:65536 = operation<>()
    operation<>(%r#65535)
  }
}
