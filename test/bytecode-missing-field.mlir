// Ops that lack a required field cannot be written faithfully: the writer
// reports each of them and puts a unit attribute in the field's slot, so
// the file is refused when read instead of reading back as another op.
// RUN: ssp-opt --mlir-very-unsafe-disable-verifier-on-parsing --verify-each=false \
// RUN:   --emit-bytecode %s -o %t.mlirbc 2>&1 | FileCheck %s --check-prefix=WRITE
// RUN: not ssp-opt %t.mlirbc 2>&1 | FileCheck %s --check-prefix=READ
// RUN: not %mlir_opt --load-dialect-plugin=%ssp_plugin %t.mlirbc 2>&1 | FileCheck %s --check-prefix=READ

// The packaged mlir-opt writes through the same hooks.
// RUN: %mlir_opt --load-dialect-plugin=%ssp_plugin --mlir-very-unsafe-disable-verifier-on-parsing \
// RUN:   --verify-each=false --emit-bytecode %s -o %t.plugin.mlirbc 2>&1 | FileCheck %s --check-prefix=WRITE
// RUN: not ssp-opt %t.plugin.mlirbc 2>&1 | FileCheck %s --check-prefix=READ

// WRITE-DAG: [[# @LINE + 5]]:1: error: 'ssp.instance' op requires attribute 'problemName' to be written to bytecode
// WRITE-DAG: [[# @LINE + 6]]:5: error: 'ssp.operator_type' op requires attribute 'sym_name' to be written to bytecode
// WRITE-DAG: [[# @LINE + 8]]:5: error: 'ssp.resource_type' op requires attribute 'sym_name' to be written to bytecode
// READ: error: expected mlir::StringAttr, but got: unit
// READ-NOT: error:
"ssp.instance"() <{sspProperties = [#ssp.II<1>], sym_name = "unnamed"}> ({
  "ssp.library"() ({
    "ssp.operator_type"() <{sspProperties = [#ssp.latency<1>]}> : () -> ()
  }) : () -> ()
  "ssp.resource"() ({
    "ssp.resource_type"() : () -> ()
  }) : () -> ()
  "ssp.graph"() ({
  }) : () -> ()
}) : () -> ()
