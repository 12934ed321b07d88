// A three-input sum, scaled and stored, with combinational adders that chain
// within a clock cycle of 5.0 time units: @add_ab and @add_abc share step 1
// (ready at 3.0 and 4.5), @add_k no longer fits and starts step 2. The
// solution is ASAP's; verify it with --ssp-verify-schedule=cycle-time=5.0.
ssp.instance @sum_scale of "ChainingProblem" {
  library {
    operator_type @load [latency<1>, incDelay<0.0 : f32>, outDelay<1.5 : f32>]
    operator_type @add [latency<0>, incDelay<1.5 : f32>, outDelay<1.5 : f32>]
    operator_type @mul [latency<2>, incDelay<1.0 : f32>, outDelay<1.0 : f32>]
    operator_type @store [latency<1>, incDelay<0.5 : f32>, outDelay<0.0 : f32>]
  }
  graph {
    %a = operation<@load> @ld_a() [t<0>, z<0.0 : f32>]
    %b = operation<@load> @ld_b() [t<0>, z<0.0 : f32>]
    %c = operation<@load> @ld_c() [t<0>, z<0.0 : f32>]
    %ab = operation<@add> @add_ab(%a, %b) [t<1>, z<1.5 : f32>]
    %abc = operation<@add> @add_abc(%ab, %c) [t<1>, z<3.0 : f32>]
    %k = operation<@add> @add_k(%abc) [t<2>, z<0.0 : f32>]
    %p = operation<@mul> @scale(%k) [t<2>, z<1.5 : f32>]
    operation<@store> @st(%p) [t<4>, z<1.0 : f32>]
  }
}
