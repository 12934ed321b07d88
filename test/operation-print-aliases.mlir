// Before printing, MLIR collects aliases by printing every op into a stream
// that discards the text; the dialect's printers then only hand over the
// attributes. Aliases, their numbering (the order of first use) and symbol
// names that need quotes must come out as if the text had been written.
// RUN: ssp-opt %s -split-input-file | FileCheck %s --strict-whitespace
// RUN: ssp-opt %s -split-input-file --mlir-print-debuginfo | FileCheck %s --check-prefix=DEBUG

// CHECK:      #distinct = distinct[0]<1 : i32>
// CHECK-NEXT: #distinct1 = distinct[1]<2 : i32>
// CHECK-NEXT: #loc = loc("instance")
// CHECK-NEXT: #loc1 = loc("library")
// CHECK-NEXT: #loc2 = loc("first")
// CHECK-NEXT: #loc3 = loc("def-use")
// CHECK-NEXT: #loc4 = loc("aux")
// CHECK-NEXT: #loc5 = loc("dict")
// CHECK-NEXT: #loc6 = loc("second")
// CHECK-NEXT: #loc7 = loc("f")
// CHECK-NEXT: #loc8 = loc("g")
// CHECK-NEXT: #loc9 = loc(callsite(#loc7 at #loc8))
// CHECK:        ssp.instance @aliases of "ChainingProblem" [II<2>, #loc] {
// CHECK:          operator_type @mul [latency<3>, incDelay<5.000000e-01 : f32>, #loc1]{{$}}
// CHECK:          resource_type @mem [limit<1>, #distinct]{{$}}
// CHECK:          %0 = operation<@mul> @op0() [t<0>, #loc2]{{$}}
// CHECK-NEXT:     %1 = operation<@mul> @op1(%0 [#ssp.dist<1>, #loc3], @op0 [dist<2>, #loc4]) uses[@mem] [t<3>, z<2.500000e-01 : f32>, #loc2, #distinct1] {note = #loc5}{{$}}
// CHECK-NEXT:     operation<@mul>(%1 [#loc6]) [#distinct]{{$}}
// CHECK-NEXT:     operation<@mul>(%1) [#loc9]{{$}}

// With locations printed, the ops' own locations are numbered in between.
// DEBUG:      #loc2 = loc("instance")
// DEBUG-NEXT: #loc5 = loc("library")
// DEBUG-NEXT: #loc10 = loc("first")
// DEBUG-NEXT: #loc12 = loc("def-use")
// DEBUG-NEXT: #loc13 = loc("aux")
// DEBUG-NEXT: #loc14 = loc("dict")
// DEBUG-NEXT: #loc16 = loc("second")
// DEBUG-NEXT: #loc18 = loc("f")
// DEBUG-NEXT: #loc19 = loc("g")
// DEBUG-NEXT: #loc20 = loc(callsite(#loc18 at #loc19))
// DEBUG:      %1 = operation<@mul> @op1(%0 [#ssp.dist<1>, #loc12], @op0 [dist<2>, #loc13]) uses[@mem] [t<3>, z<2.500000e-01 : f32>, #loc10, #distinct1] {note = #loc14} loc(#loc11)
// DEBUG:      #loc11 = loc({{.*}}:{{[0-9]+}}:10)
#d0 = distinct[0]<1 : i32>
#d1 = distinct[1]<2 : i32>
ssp.instance @aliases of "ChainingProblem" [II<2>, loc("instance")] {
  library {
    operator_type @mul [latency<3>, incDelay<5.000000e-01 : f32>, loc("library")]
  }
  resource {
    resource_type @mem [limit<1>, #d0]
  }
  graph {
    %0 = operation<@mul> @op0() [t<0>, loc("first")]
    %1 = operation<@mul> @op1(%0 [#ssp.dist<1>, loc("def-use")], @op0 [dist<2>, loc("aux")]) uses[@mem] [t<3>, z<2.500000e-01 : f32>, loc("first"), #d1] {note = loc("dict")}
    operation<@mul>(%1 [loc("second")]) [#d0]
    operation<@mul>(%1) [#ssp.rsrcs<[]>, loc(callsite("f" at "g"))]
  }
}

// -----

// Symbol names that are not plain identifiers keep their quotes wherever the
// operation op writes a reference.
// CHECK-LABEL: ssp.instance @quoting
// CHECK:         operation<@"a b"> @"op 0"() uses[@"r-1", @_x$.y] {{$}}
// CHECK-NEXT:    operation<@_x$.y> @"9"(@"op 0" [dist<1>], @"9") uses[@n::@"m k"] [t<1>]{{$}}
ssp.instance @quoting of "Problem" {
  library {
    operator_type @"a b" [latency<1>]
    operator_type @_x$.y [latency<1>]
  }
  resource {
    resource_type @"r-1" [limit<1>]
  }
  graph {
    operation<@"a b"> @"op 0"() uses[@"r-1", @_x$.y]
    operation<@_x$.y> @"9"(@"op 0" [dist<1>], @"9") uses[@n::@"m k"] [t<1>]
  }
}
