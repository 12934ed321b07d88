// The default target of ssp-translate's importers: operator types per class
// of LLVM instruction, with latencies in cycles and the combinational delays
// before the first and after the last register (fractions of a 1-cycle clock)
// of a typical FPGA flow around 250 MHz. Memory ports and multipliers
// (DSP blocks) are limited resources; operations name them in `uses[...]`.
// Each array is a memory `@mem_<array>` of its own with the ports of
// `@mem_port`, unless a resource type `@mem_<array>` here gives its own.
//
// A replacement passed with --target=FILE has the same shape: one
// `ssp.library` and one `ssp.resource` at the top of the module. It must
// define every operator type name the importer uses (see the table in
// src/import/LLVMOpcodeTable.cpp); resource types it does not define are not
// used, but for the memories.
module {
  ssp.library @default_target {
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
    // Block RAM reads return a cycle after the address.
    operator_type @load [latency<2>, incDelay<0.1 : f32>, outDelay<0.6 : f32>]
    operator_type @store [latency<1>, incDelay<0.1 : f32>, outDelay<0.0 : f32>]
  }
  ssp.resource @default_resources {
    // Dual-ported block RAM: two accesses per cycle, for each array.
    resource_type @mem_port [limit<2>]
    // Integer and float multipliers.
    resource_type @dsp [limit<2>]
  }
}
