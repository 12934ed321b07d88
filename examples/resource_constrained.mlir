// A loop that scales a complex signal by a constant complex weight w:
//
//   for (i = 0; i < n; ++i) {
//     y_re[i] = x_re[i] * w_re - x_im[i] * w_im;
//     y_im[i] = x_re[i] * w_im + x_im[i] * w_re;
//   }
//
// The loop body is pipelined on a datapath with two multipliers and one
// adder, a single read port and a single write port. Every resource type is
// needed twice per iteration by at most its limit, so the initiation
// interval is at least 2. The operator types give latencies in cycles and
// the combinational delays before the first and after the last register
// (fractions of a cycle), for schedulers that chain operations.
//
// The solution has II = 2. Slots (t mod II) per resource type:
//   slot 0: ld_re (read_port), mul_rr and mul_ri (multiplier), sub (adder),
//           st_im (write_port)
//   slot 1: ld_im (read_port), mul_ir and mul_ii (multiplier), add (adder),
//           st_re (write_port)
// The stores of an iteration follow those of the one before (@st_re waits
// for @st_im one iteration back).
ssp.instance @complex_scale of "ModuloProblem" [II<2>] {
  library {
    operator_type @load [latency<2>, incDelay<0.0 : f32>, outDelay<0.6 : f32>]
    operator_type @mul [latency<3>, incDelay<0.8 : f32>, outDelay<0.75 : f32>]
    operator_type @add [latency<1>, incDelay<0.4 : f32>, outDelay<0.4 : f32>]
    operator_type @sub [latency<1>, incDelay<0.4 : f32>, outDelay<0.4 : f32>]
    operator_type @store [latency<1>, incDelay<0.2 : f32>, outDelay<0.0 : f32>]
  }
  resource @memory {
    resource_type @read_port [limit<1>]
    resource_type @write_port [limit<1>]
  }
  resource @datapath {
    resource_type @multiplier [limit<2>]
    resource_type @adder [limit<1>]
  }
  graph {
    %re = operation<@load> @ld_re() uses[@read_port] [t<0>]
    %im = operation<@load> @ld_im() uses[@read_port] [t<1>]
    %rr = operation<@mul> @mul_rr(%re) uses[@multiplier] [t<2>]
    %ri = operation<@mul> @mul_ri(%re) uses[@multiplier] [t<2>]
    %ir = operation<@mul> @mul_ir(%im) uses[@multiplier] [t<3>]
    %ii = operation<@mul> @mul_ii(%im) uses[@multiplier] [t<3>]
    %y_re = operation<@sub> @sub(%rr, %ii) uses[@adder] [t<6>]
    %y_im = operation<@add> @add(%ri, %ir) uses[@adder] [t<7>]
    operation<@store> @st_re(%y_re, @st_im [dist<1>]) uses[@write_port] [t<7>]
    operation<@store> @st_im(%y_im) uses[@write_port] [t<8>]
  }
}
