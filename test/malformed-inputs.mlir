// Over-long, deeply nested, truncated and scrambled inputs: the valid ones
// parse, verify and print; the others give diagnostics, never a crash or a
// hang (`not` fails on a crash). gen-malformed.py writes the inputs.
// RUN: rm -rf %t && mkdir -p %t
// RUN: ssp-opt --mlir-print-op-generic %examples/fir_modulo.mlir -o %t/fir-generic
// RUN: %python %S/gen-malformed.py %t %examples/fir_modulo.mlir %t/fir-generic

// A thousand levels of nesting in a property value, in the properties of a
// dependence and of instances, also through bytecode.
// RUN: ssp-opt %t/deep.mlir | FileCheck %s --check-prefix=DEEP
// RUN: ssp-opt --emit-bytecode %t/deep.mlir | ssp-opt | FileCheck %s --check-prefix=DEEP
// DEEP: ssp.instance @deep_arrays of "P" [rsrcs<{{\[+\]+}}>]
// DEEP: operation<@opr>(%{{.*}} [#ssp.dependence<0 : [#ssp.dependence<0 : [
// DEEP: ssp.instance @level0 of "P"
// DEEP: instance @level999 of "P"
// RUN: ssp-opt -verify-diagnostics %t/deep-invalid.mlir
// RUN: not ssp-opt %t/deep-invalid-dependences.mlir 2>&1 | FileCheck %s --check-prefix=DEEP-INVALID
// DEEP-INVALID: error: unknown attribute `bogus` in dialect `ssp`
// DEEP-INVALID-COUNT-1000: error: failed to parse DependenceAttr parameter 'properties' which is to be a `::mlir::ArrayAttr`
// DEEP-INVALID-NOT: error:

// Integers of a thousand digits, and a limit one past the largest.
// RUN: ssp-opt -split-input-file -verify-diagnostics %t/huge-integers.mlir

// Symbol names of a million characters, resolved and not.
// RUN: ssp-opt %t/long-names.mlir | FileCheck %s --check-prefix=LONG
// LONG: operator_type @long_{{x+}}_end [latency<1>]
// LONG: %[[OP:.+]] = operation<@long_{{x+}}_end> @long_{{x+}}_end()
// LONG: operation<@long_{{x+}}_end>(%[[OP]], @long_{{x+}}_end)
// RUN: ssp-opt -verify-diagnostics %t/long-names-invalid.mlir

// A million elements in one property array, also through bytecode.
// RUN: ssp-opt %t/many-properties.mlir | FileCheck %s --check-prefix=MANY
// RUN: ssp-opt --emit-bytecode %t/many-properties.mlir | ssp-opt | FileCheck %s --check-prefix=MANY
// MANY: operation<@opr>() [t<0>, t<1>, t<2>,
// MANY-SAME: t<499999>, t<500000>,
// MANY-SAME: t<999998>, t<999999>]{{$}}
// RUN: ssp-opt -verify-diagnostics %t/many-properties-invalid.mlir

// Every prefix of an instance, in custom and generic form, and scrambled
// instances: each chunk reports an error.
// RUN: not ssp-opt -split-input-file %t/truncated-0.mlir 2>&1 | FileCheck %t/truncated-0.mlir.check
// RUN: not ssp-opt -split-input-file %t/truncated-1.mlir 2>&1 | FileCheck %t/truncated-1.mlir.check
// RUN: not ssp-opt -split-input-file %t/scrambled.mlir 2>&1 | FileCheck %t/scrambled.mlir.check
