// A smaller target for --target= and target=: the default target's operator
// types, but single-ported memory with one more cycle of read latency and
// one multiplier. Same shape as src/import/DefaultTarget.mlir.
module {
  ssp.library @single_port_target {
    // Values only renamed (phis, free casts): no hardware.
    operator_type @phi [latency<0>, incDelay<0.0 : f32>, outDelay<0.0 : f32>]
    // Integer add/sub.
    operator_type @add [latency<1>, incDelay<0.3 : f32>, outDelay<0.3 : f32>]
    // and/or/xor.
    operator_type @logic [latency<0>, incDelay<0.1 : f32>, outDelay<0.1 : f32>]
    operator_type @shift [latency<0>, incDelay<0.2 : f32>, outDelay<0.2 : f32>]
    // Integer compare.
    operator_type @cmp [latency<0>, incDelay<0.3 : f32>, outDelay<0.3 : f32>]
    operator_type @select [latency<0>, incDelay<0.1 : f32>, outDelay<0.1 : f32>]
    // Width changes and conversions that are only wiring.
    operator_type @cast [latency<0>, incDelay<0.0 : f32>, outDelay<0.0 : f32>]
    operator_type @mul [latency<3>, incDelay<0.5 : f32>, outDelay<0.4 : f32>]
    // Integer div/rem, pipelined.
    operator_type @div [latency<18>, incDelay<0.3 : f32>, outDelay<0.3 : f32>]
    // Float add/sub and float/int conversions.
    operator_type @fadd [latency<4>, incDelay<0.4 : f32>, outDelay<0.4 : f32>]
    operator_type @fmul [latency<3>, incDelay<0.5 : f32>, outDelay<0.4 : f32>]
    operator_type @fdiv [latency<12>, incDelay<0.4 : f32>, outDelay<0.4 : f32>]
    operator_type @fcmp [latency<1>, incDelay<0.3 : f32>, outDelay<0.3 : f32>]
    // Reads return two cycles after the address.
    operator_type @load [latency<3>, incDelay<0.1 : f32>, outDelay<0.6 : f32>]
    operator_type @store [latency<1>, incDelay<0.1 : f32>, outDelay<0.0 : f32>]
  }
  ssp.resource @single_port_resources {
    // Single-ported memory: one access per cycle.
    resource_type @mem_port [limit<1>]
    // One multiplier, integer and float.
    resource_type @dsp [limit<1>]
  }
}
