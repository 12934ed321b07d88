// A four-tap FIR filter, y[n] = sum_k c[k] * x[n-k], as a modulo scheduling
// problem. The delay line reads x[n-1..n-3] from earlier iterations through
// auxiliary dependences with distances; the accumulation chain is def-use.
// One load port and two multipliers are shared; the schedule has II = 2.
ssp.instance @fir4 of "ModuloProblem" [II<2>] {
  library {
    operator_type @load [latency<1>, incDelay<0.0 : f32>, outDelay<0.5 : f32>]
    operator_type @mul [latency<3>, incDelay<0.25 : f32>, outDelay<0.25 : f32>]
    operator_type @add [latency<1>, incDelay<0.1 : f32>, outDelay<0.1 : f32>]
    operator_type @store [latency<1>]
  }
  resource {
    resource_type @mem_port [limit<1>]
    resource_type @multiplier [limit<2>]
  }
  graph {
    %x = operation<@load> @x() uses[@mem_port] [t<0>, z<0.0 : f32>]
    %p0 = operation<@mul> @p0(%x) uses[@multiplier] [t<1>]
    %p1 = operation<@mul> @p1(@x [dist<1>]) uses[@multiplier] [t<1>]
    %p2 = operation<@mul> @p2(@x [dist<2>]) uses[@multiplier] [t<2>]
    %p3 = operation<@mul> @p3(@x [dist<3>]) uses[@multiplier] [t<2>]
    %s0 = operation<@add> @s0(%p0, %p1) [t<4>]
    %s1 = operation<@add> @s1(%p2, %p3) [t<5>]
    %y = operation<@add> @y(%s0, %s1) [t<6>]
    operation<@store> @st(%y, @st [dist<1>]) uses[@mem_port] [t<7>]
  }
}
