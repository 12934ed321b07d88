// objective=registers needs a cyclic model.
// RUN: ssp-opt -verify-diagnostics --ssp-schedule="scheduler=ilp objective=registers" %s

// expected-error @+1 {{cannot schedule: objective=registers applies to the cyclic models (CyclicProblem, ModuloProblem), not to SharedOperatorsProblem}}
ssp.instance @acyclic of "SharedOperatorsProblem" {
  library {
    operator_type @op [latency<1>, limit<1>]
  }
  graph {
    operation<@op> @a()
  }
}
