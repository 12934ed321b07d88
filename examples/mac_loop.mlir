// A multiply-accumulate loop as a modulo scheduling problem:
//
//   for (i = 0; i < n; ++i) { acc += a[i] * b[i]; y[i] = acc; }
//
// @inc computes the index of the next iteration, so the loads and the store
// use the result of @inc one iteration back (def-use dependences with
// distance 1). SSA operands must be defined before their use, so the
// recurrences of @inc and @acc on themselves are auxiliary dependences with
// distance 1. The loads of an iteration wait for the loop test of the one
// before (auxiliary dependences on @cmp), and the stores stay in order
// (@st on itself). Both loads share one memory port, so no schedule has an
// initiation interval below 2.
//
// The solution has II = 2: every dependence u -> v with distance d holds
// t(v) >= t(u) + latency(u) - d * II, and in each modulo slot (t mod II) no
// resource is used more often than its limit:
//   slot 0: ld_a (mem_port)
//   slot 1: ld_b (mem_port), mul (dsp), st (out_port)
ssp.instance @mac of "ModuloProblem" [II<2>] {
  library {
    operator_type @add [latency<1>]
    operator_type @cmp [latency<1>]
    operator_type @load [latency<2>]
    operator_type @mul [latency<3>]
    operator_type @store [latency<1>]
  }
  resource {
    resource_type @mem_port [limit<1>]
    resource_type @out_port [limit<1>]
    resource_type @dsp [limit<1>]
  }
  graph {
    %i = operation<@add> @inc(@inc [dist<1>]) [t<0>]
    operation<@cmp> @cmp(%i) [t<1>]
    %a = operation<@load> @ld_a(%i [#ssp.dist<1>], @cmp [dist<1>]) uses[@mem_port] [t<0>]
    %b = operation<@load> @ld_b(%i [#ssp.dist<1>], @cmp [dist<1>]) uses[@mem_port] [t<1>]
    %p = operation<@mul> @mul(%a, %b) uses[@dsp] [t<3>]
    %acc = operation<@add> @acc(%p, @acc [dist<1>]) [t<6>]
    operation<@store> @st(%acc, %i [#ssp.dist<1>], @st [dist<1>]) uses[@out_port] [t<7>]
  }
}
