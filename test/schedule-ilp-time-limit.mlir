// A time limit stops the exact scheduler early: it returns the best schedule
// found, valid, with the best bound and a note that the limit was reached,
// both as attributes and in --ssp-print-bounds. The numbers depend on where
// the solver stopped, so only the shape is checked.
// RUN: %python %S/gen-shared-units.py 50 2 > %t.mlir
// RUN: ssp-opt %t.mlir --ssp-schedule="scheduler=ilp time-limit=0.01" --ssp-verify-schedule --ssp-print-bounds -o %t.out | FileCheck %s --check-prefix=BOUNDS
// RUN: FileCheck %s --check-prefix=ATTRS < %t.out

// BOUNDS: @ties (SharedOperatorsProblem): 250 operations, 150 dependences; bounds: critical path 5, ResMII 50; solution: latency {{[0-9]+}} (bound {{[0-9]+}}: time limit reached)
// ATTRS: } {ssp.bound = {{[0-9]+}} : i64, ssp.latency_bound = {{[0-9]+}} : i64, ssp.latency_optimal = false, ssp.latency_unproven = "time limit reached", ssp.optimal = false, ssp.time_limit_reached}

// A limit beyond what the clock can count from now is no limit: the exact
// schedulers prove the optimum instead of stopping at once.
// RUN: ssp-opt %examples/mac_loop.mlir --ssp-schedule="scheduler=ilp time-limit=1e10" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=HUGE
// RUN: ssp-opt %examples/mac_loop.mlir --ssp-schedule="scheduler=ilp time-limit=99999999999999999999" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=HUGE
// RUN: ssp-opt %examples/mac_loop.mlir --ssp-schedule="scheduler=ilp time-limit=1e300" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=HUGE
// RUN: ssp-opt %examples/mac_loop.mlir --ssp-schedule="scheduler=sat time-limit=1e11" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=HUGE
// RUN: ssp-opt %examples/mac_loop.mlir --ssp-schedule="scheduler=exact time-limit=1e300" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=HUGE
// RUN: ssp-opt %examples/mlir/fir.mlir --ssp-annotate-loops="scheduler=ilp time-limit=1e10" | FileCheck %s --check-prefix=LOOP

// HUGE: solution: II 2 (optimal)
// LOOP: ssp.II = 2
