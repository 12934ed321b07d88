// Truncated or damaged bytecode is rejected with an error, never a crash
// (`not` fails on a crash).
// RUN: ssp-opt --emit-bytecode %s -o %t.mlirbc
// RUN: head -c 4 %t.mlirbc > %t.magic
// RUN: not ssp-opt %t.magic 2>&1 | FileCheck %s
// RUN: head -c 64 %t.mlirbc > %t.head
// RUN: not ssp-opt %t.head 2>&1 | FileCheck %s
// RUN: head -c -200 %t.mlirbc > %t.tail200
// RUN: not ssp-opt %t.tail200 2>&1 | FileCheck %s
// RUN: head -c -1 %t.mlirbc > %t.tail1
// RUN: not ssp-opt %t.tail1 2>&1 | FileCheck %s
// RUN: not %mlir_opt --load-dialect-plugin=%ssp_plugin %t.tail1 2>&1 | FileCheck %s

// The dialect's name changed in place: the sizes stay right, the contents
// name a dialect that does not exist.
// RUN: env LC_ALL=C sed -e 's/ssp/sxq/g' %t.mlirbc > %t.renamed
// RUN: not ssp-opt %t.renamed 2>&1 | FileCheck %s

// CHECK: error:
ssp.instance @truncated of "ModuloProblem" [II<2>] {
  library {
    operator_type @load [latency<1>, outDelay<0.5 : f32>]
    operator_type @mul [latency<3>]
  }
  resource {
    resource_type @port [limit<1>]
  }
  graph {
    %0 = operation<@load> @ld() uses[@port] [t<0>]
    %1 = operation<@mul> @m(%0, @ld [dist<1>]) [t<1>]
    operation<@mul>(%1 [#ssp.dist<1>]) [t<4>]
  }
}
