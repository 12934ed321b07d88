// Instances SDC scheduling refuses: one error at the instance each, naming
// the solver's status where a solver decided. (Bad option values are in
// schedule-pass-invalid.mlir.)
// RUN: ssp-opt -split-input-file -verify-diagnostics --ssp-schedule=scheduler=sdc %s
// RUN: not ssp-opt -split-input-file --ssp-schedule="scheduler=sdc solver=clp" --mlir-print-op-on-diagnostic=false %s 2>&1 | FileCheck %s --check-prefix=CLP

// The recurrence (latency 5 over distance 2) needs II >= 3: at the given II
// the constraints have a cycle of positive weight, which the flow problem
// sees as a negative-cost cycle.
// CLP: error: cannot schedule: no schedule at the instance's II 2: CLP: primal infeasible
// expected-error @+1 {{cannot schedule: no schedule at the instance's II 2: network simplex: flow unbounded (primal infeasible)}}
ssp.instance @given of "CyclicProblem" [II<2>] {
  library {
    operator_type @ld [latency<2>]
    operator_type @mul [latency<3>]
  }
  graph {
    %a = operation<@ld> @a(@m [dist<2>])
    operation<@mul> @m(%a)
  }
}

// -----

// CLP: error: cannot schedule: ChainingProblem needs a positive cycle time (cycle-time=...)
// expected-error @+1 {{cannot schedule: ChainingProblem needs a positive cycle time (cycle-time=...)}}
ssp.instance @no_cycle_time of "ChainingProblem" {
  library {
    operator_type @and [latency<0>, incDelay<2.0 : f32>, outDelay<2.0 : f32>]
  }
  graph {
    operation<@and> @a()
  }
}

// -----

// Resource limits are not difference constraints.
// CLP: error: cannot schedule: scheduler 'sdc' does not apply to SharedOperatorsProblem
// expected-error @+1 {{cannot schedule: scheduler 'sdc' does not apply to SharedOperatorsProblem}}
ssp.instance @shared of "SharedOperatorsProblem" {
  library {
    operator_type @and [latency<1>]
  }
  graph {
    operation<@and> @a()
  }
}
