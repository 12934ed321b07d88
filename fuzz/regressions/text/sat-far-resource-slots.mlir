ssp.instance @too_late_resource of "SharedOperatorsProblem"  {
  library {
    operator_type @slow [latency<4294967294>]
    operator_type @quick [latency<1>]
  }
  resource {
    resource_type @r [limit<1>]
  }
  graph {
    %0 = operation<@slow> @a() uses[@r] 
    %1 = operation<@quick> @b(%0) uses[@r] 
    operation<@quick> @z(%0) uses[@r] 
  }
}

