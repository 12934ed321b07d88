// Instances that iterative modulo scheduling cannot schedule: one error at
// the instance each, and the instance is left as it was.
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule=max-ii=3 %s
// RUN: not ssp-opt -split-input-file --ssp-schedule=max-ii=3 --mlir-print-op-on-diagnostic=false %s 2>&1 | FileCheck %s
// A budget of 0 finds nothing; the error names the II range tried.
// RUN: not ssp-opt --ssp-schedule="budget=0 max-ii=5" --mlir-print-op-on-diagnostic=false %s 2>&1 | FileCheck %s --check-prefix=BUDGET

// BUDGET: error: cannot schedule: no modulo schedule found with II from 4 to 5 (budget 0 steps per operation; raise budget or max-ii)

// Four multiplications on one multiplier need II >= 4.
// CHECK: error: cannot schedule: the largest II allowed, 3, is below the lower bound MII = 4
// expected-error @+1 {{cannot schedule: the largest II allowed, 3, is below the lower bound MII = 4}}
ssp.instance @res_mii of "ModuloProblem" {
  library {
    operator_type @mul [latency<3>, limit<1>]
  }
  graph {
    operation<@mul> @m0() [t<0>]
    operation<@mul> @m1()
    operation<@mul> @m2()
    operation<@mul> @m3()
  }
}

// -----

// The recurrence needs II >= 7, above the largest II allowed.
// CHECK: error: cannot schedule: the largest II allowed, 3, is below the lower bound MII = 7
// expected-error @+1 {{cannot schedule: the largest II allowed, 3, is below the lower bound MII = 7}}
ssp.instance @rec_mii of "ModuloProblem" {
  library {
    operator_type @div [latency<7>]
  }
  graph {
    operation<@div> @d(@d [dist<1>])
  }
}

// -----

// MII = 3 has no schedule (see schedule-ims.mlir); 4 is not allowed.
// CHECK: error: cannot schedule: no modulo schedule found with II from 3 to 3
// expected-error @+1 {{cannot schedule: no modulo schedule found with II from 3 to 3}}
ssp.instance @mii_infeasible of "ModuloProblem" {
  library {
    operator_type @mul [latency<3>]
  }
  resource {
    resource_type @mul [limit<1>]
  }
  graph {
    %0 = operation<@mul> @m1(@m2 [dist<2>]) uses[@mul]
    operation<@mul> @m2(%0) uses[@mul]
  }
}

// -----

// Start times are 32-bit: the third operation would start in step 2^33 - 2.
// CHECK: error: cannot schedule: the schedule would start @c at 8589934590, beyond 2^32-1
// expected-error @+1 {{cannot schedule: the schedule would start @c at 8589934590}}
ssp.instance @too_late of "ModuloProblem" {
  library {
    operator_type @slow [latency<4294967295>]
  }
  graph {
    %a = operation<@slow> @a()
    %b = operation<@slow> @b(%a)
    operation<@slow> @c(%b)
  }
}
