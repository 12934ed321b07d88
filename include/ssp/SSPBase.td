//===- SSPBase.td - The ssp dialect ------------------------*- tablegen -*-===//

#ifndef SSP_BASE_TD
#define SSP_BASE_TD

include "mlir/IR/OpBase.td"

def SSPDialect : Dialect {
  let name = "ssp";
  let cppNamespace = "::orvane::ssp";
  let summary = "Static scheduling problems written down as MLIR.";
  let description = [{
    The `ssp` dialect describes instances of static scheduling problems: the
    operator and resource types with their latencies, delays and limits, the
    operations to schedule, their dependences and, once a scheduler has run,
    the solution (start times, initiation interval).

    ```mlir
    ssp.instance @fir of "ModuloProblem" [II<2>] {
      library {
        operator_type @mul [latency<3>]
      }
      graph {
        %0 = operation<@mul>() [t<0>]
        operation<@mul>(%0, @acc [dist<1>]) [t<3>]
      }
    }
    ```
  }];

  let useDefaultAttributePrinterParser = 1;
  let extraClassDeclaration = [{
    void registerAttributes();
  }];
}

class SSPOp<string mnemonic, list<Trait> traits = []>
    : Op<SSPDialect, mnemonic, traits>;

#endif // SSP_BASE_TD
