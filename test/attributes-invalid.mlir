// RUN: ssp-opt --allow-unregistered-dialect -split-input-file -verify-diagnostics %s
// Columns and the order of the two messages of a malformed parameter:
// RUN: not ssp-opt --allow-unregistered-dialect -split-input-file %s 2>&1 | FileCheck %s

// The unknown-attribute diagnostic points at the start of the mnemonic.
// CHECK: attributes-invalid.mlir:[[@LINE+2]]:23: error: unknown attribute `foo` in dialect `ssp`
// expected-error @+1 {{unknown attribute `foo` in dialect `ssp`}}
"test.op"() {a = #ssp.foo<1>} : () -> ()

// -----

// Mnemonics are case-sensitive.
// expected-error @+1 {{unknown attribute `ii` in dialect `ssp`}}
"test.op"() {a = #ssp.ii<2>} : () -> ()

// -----

// expected-error @+1 {{unknown attribute `Latency` in dialect `ssp`}}
"test.op"() {a = #ssp.Latency<1>} : () -> ()

// -----

// No keyword after the dialect name: only the parser's own message.
// expected-error @+1 {{expected valid keyword}}
"test.op"() {a = #ssp.<1>} : () -> ()

// -----

// The dialect has no types.
// expected-error @+1 {{dialect 'ssp' provides no type parsing hook}}
"test.op"() : () -> !ssp.foo

// -----

//===----------------------------------------------------------------------===//
// Unsigned parameters
//===----------------------------------------------------------------------===//

// A known mnemonic with a bad value gets no unknown-attribute diagnostic; any
// unexpected diagnostic fails -verify-diagnostics.
// CHECK: attributes-invalid.mlir:[[@LINE+4]]:31: error: expected integer value
// CHECK: attributes-invalid.mlir:[[@LINE+3]]:31: error: failed to parse LatencyProp parameter
// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse LatencyProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.latency<x>} : () -> ()

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse StartTimeProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.t<x>} : () -> ()

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse DistanceProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.dist<1.5>} : () -> ()

// -----

// CHECK: attributes-invalid.mlir:[[@LINE+4]]:31: error: integer value too large
// CHECK: attributes-invalid.mlir:[[@LINE+3]]:41: error: failed to parse LatencyProp parameter
// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse LatencyProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.latency<4294967296>} : () -> ()

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse LimitProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.limit<99999999999999999999999999>} : () -> ()

// -----

// A negative literal would wrap around; it is rejected for every unsigned
// parameter.
// CHECK: attributes-invalid.mlir:[[@LINE+4]]:25: error: expected a non-negative integer value
// CHECK: attributes-invalid.mlir:[[@LINE+3]]:27: error: failed to parse StartTimeProp parameter
// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse StartTimeProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.t<-1>} : () -> ()

// -----

// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse LatencyProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.latency<-1>} : () -> ()

// -----

// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse DistanceProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.dist<-4294967295>} : () -> ()

// -----

// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse InitiationIntervalProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.II<-2>} : () -> ()

// -----

// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse LimitProp parameter 'value' which is to be a `unsigned`}}
"test.op"() {a = #ssp.limit<-0x1>} : () -> ()

// -----

// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'operandIdx' which is to be a `unsigned`}}
"test.op"() {a = #ssp.dependence<-1, @load>} : () -> ()

// -----

//===----------------------------------------------------------------------===//
// Attribute-valued parameters
//===----------------------------------------------------------------------===//

// An integer literal is an integer attribute, not a float. The kind error
// points where the value began.
// CHECK: attributes-invalid.mlir:[[@LINE+4]]:25: error: invalid kind of attribute specified
// CHECK: attributes-invalid.mlir:[[@LINE+3]]:26: error: failed to parse StartTimeInCycleProp parameter
// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse StartTimeInCycleProp parameter 'value' which is to be a `::mlir::FloatAttr`}}
"test.op"() {a = #ssp.z<1>} : () -> ()

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse IncomingDelayProp parameter 'value' which is to be a `::mlir::FloatAttr`}}
"test.op"() {a = #ssp.incDelay<@a>} : () -> ()

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse OutgoingDelayProp parameter 'value' which is to be a `::mlir::FloatAttr`}}
"test.op"() {a = #ssp.outDelay<"0.5">} : () -> ()

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse LinkedOperatorTypeProp parameter 'value' which is to be a `::mlir::SymbolRefAttr`}}
"test.op"() {a = #ssp.opr<5>} : () -> ()

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse LinkedOperatorTypeProp parameter 'value' which is to be a `::mlir::SymbolRefAttr`}}
"test.op"() {a = #ssp.opr<#ssp.opr<@add>>} : () -> ()

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse LinkedResourceTypesProp parameter 'value' which is to be a `::mlir::ArrayAttr`}}
"test.op"() {a = #ssp.rsrcs<@mem>} : () -> ()

// -----

// A syntax error of the generic attribute parser comes first.
// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse LinkedResourceTypesProp parameter 'value' which is to be a `::mlir::ArrayAttr`}}
"test.op"() {a = #ssp.rsrcs<[mem]>} : () -> ()

// -----

//===----------------------------------------------------------------------===//
// Dependence
//===----------------------------------------------------------------------===//

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'operandIdx' which is to be a `unsigned`}}
"test.op"() {a = #ssp.dependence<@load>} : () -> ()

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'operandIdx' which is to be a `unsigned`}}
"test.op"() {a = #ssp.dependence<4294967296>} : () -> ()

// -----

// The source is a flat reference.
// CHECK: attributes-invalid.mlir:[[@LINE+4]]:37: error: invalid kind of attribute specified
// CHECK: attributes-invalid.mlir:[[@LINE+3]]:48: error: failed to parse DependenceAttr parameter 'sourceRef'
// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'sourceRef' which is to be a `::mlir::FlatSymbolRefAttr`}}
"test.op"() {a = #ssp.dependence<1, @lib::@load>} : () -> ()

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'sourceRef' which is to be a `::mlir::FlatSymbolRefAttr`}}
"test.op"() {a = #ssp.dependence<1, 5>} : () -> ()

// -----

// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'sourceRef' which is to be a `::mlir::FlatSymbolRefAttr`}}
"test.op"() {a = #ssp.dependence<1,>} : () -> ()

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'properties' which is to be a `::mlir::ArrayAttr`}}
"test.op"() {a = #ssp.dependence<0 : @load>} : () -> ()

// -----

// The source comes before the properties.
// CHECK: attributes-invalid.mlir:[[@LINE+2]]:52: error: expected '>'
// expected-error @+1 {{expected '>'}}
"test.op"() {a = #ssp.dependence<0 : [#ssp.dist<1>], @load>} : () -> ()

// -----

// Inside the attribute the properties stand in long form.
// CHECK: attributes-invalid.mlir:[[@LINE+4]]:39: error: expected attribute value
// CHECK: attributes-invalid.mlir:[[@LINE+3]]:39: error: failed to parse DependenceAttr parameter 'properties'
// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse DependenceAttr parameter 'properties' which is to be a `::mlir::ArrayAttr`}}
"test.op"() {a = #ssp.dependence<0 : [dist<1>]>} : () -> ()

// -----

//===----------------------------------------------------------------------===//
// Brackets and junk: only the parser's own message
//===----------------------------------------------------------------------===//

// expected-error @+1 {{expected '<'}}
"test.op"() {a = #ssp.latency} : () -> ()

// -----

// expected-error @+1 {{expected '<'}}
"test.op"() {a = #ssp.dependence} : () -> ()

// -----

// expected-error @+1 {{expected '>'}}
"test.op"() {a = #ssp.latency<3 4>} : () -> ()

// -----

// expected-error @+1 {{expected '>'}}
"test.op"() {a = #ssp.opr<@a @b>} : () -> ()

// -----

// expected-error @+1 {{expected '>'}}
"test.op"() {a = #ssp.dependence<0, @a, @b>} : () -> ()

// -----

// expected-error @+1 {{unbalanced '<' character in pretty dialect name}}
"test.op"() {a = #ssp.dependence<0, @} : () -> ()

// -----

// expected-error @+1 {{@ identifier expected to start with letter or '_'}}
"test.op"() {a = #ssp.dependence<0, @>} : () -> ()

// -----

// expected-error @+1 {{unbalanced '[' character in pretty dialect name}}
"test.op"() {a = #ssp.dependence<0 : [>} : () -> ()
