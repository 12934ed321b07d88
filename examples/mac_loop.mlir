// A multiply-accumulate loop as a modulo scheduling problem:
//
//   for (i = 0; i < n; ++i) { acc += a[i] * b[i]; y[i] = acc; }
//
// The index and the accumulator are carried from one iteration to the next
// (def-use dependences on themselves with distance 1). The loads of an
// iteration wait for the loop test of the one before (auxiliary
// dependences on @cmp with distance 1), and the stores stay in order (an
// auxiliary dependence of @st on itself). Both loads share one memory port,
// so no schedule has an initiation interval below 2.
//
// The solution has II = 2; every dependence u -> v with distance d holds
// t(v) >= t(u) + latency(u) - d * II, and in each modulo slot (t mod 2) no
// resource is used more often than its limit:
//   slot 0: ld_b (mem_port), mul (dsp), st (out_port)
//   slot 1: ld_a (mem_port)
ssp.instance @mac of "ModuloProblem" [II<2>] {
  library {
    operator_type @add [latency<1>, incDelay<0.2 : f32>, outDelay<0.2 : f32>]
    operator_type @cmp [latency<1>, incDelay<0.1 : f32>, outDelay<0.1 : f32>]
    operator_type @load [latency<2>, incDelay<0.0 : f32>, outDelay<0.4 : f32>]
    operator_type @mul [latency<3>, incDelay<0.3 : f32>, outDelay<0.3 : f32>]
    operator_type @store [latency<1>]
  }
  resource {
    resource_type @mem_port [limit<1>]
    resource_type @out_port [limit<1>]
    resource_type @dsp [limit<1>]
  }
  graph {
    %i = operation<@add> @inc(%i [#ssp.dist<1>]) [t<0>, z<0.0 : f32>]
    %c = operation<@cmp> @cmp(%i) [t<1>, z<0.0 : f32>]
    %a = operation<@load> @ld_a(%i, @cmp [dist<1>]) uses[@mem_port] [t<1>]
    %b = operation<@load> @ld_b(%i, @cmp [dist<1>]) uses[@mem_port] [t<2>]
    %p = operation<@mul> @mul(%a, %b) uses[@dsp] [t<4>]
    %acc = operation<@add> @acc(%p, %acc [#ssp.dist<1>]) [t<7>]
    operation<@store> @st(%acc, %i, @st [dist<1>]) uses[@out_port] [t<8>]
  }
}
