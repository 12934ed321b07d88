"ssp.instance"() <{problemName = "Problem"}> ({
  "ssp.library"() ({
    "ssp.operator_type"() <{sspProperties = [#ssp.latency<1>], sym_name = ""}> : () -> ()
  }) : () -> ()
  "ssp.graph"() ({
  }) : () -> ()
}) : () -> ()
