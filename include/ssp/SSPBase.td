//===- SSPBase.td - The ssp dialect ------------------------*- tablegen -*-===//

#ifndef SSP_BASE_TD
#define SSP_BASE_TD

include "mlir/IR/OpBase.td"

def SSPDialect : Dialect {
  let name = "ssp";
  let cppNamespace = "::orvane::ssp";
  let summary = "Static scheduling problems written down as MLIR";
  let description = [{
    The `ssp` dialect writes down an instance of a static scheduling problem
    as ordinary MLIR, so that schedulers can read problems from text or
    bytecode, and write their solutions back, with MLIR's own parser,
    printer, verifier and bytecode support. It has no passes and no
    scheduler: it is the exchange format between the tool that builds a
    problem and the scheduler that solves it.

    A problem instance (`ssp.instance`) holds:

    * an operator library (`library`): the *operator types*, each with the
      properties every operation of that type shares, such as its latency;
    * any number of resource libraries (`resource`): the *resource types*,
      each with its limit;
    * the dependence graph (`graph`): the *operations* to schedule. Each
      operation is linked to one operator type and to any resource types it
      uses, and depends on other operations either through SSA operands
      (def-use dependences) or by naming them (auxiliary dependences).

    Facts and solutions are carried by the dialect's property attributes
    (`latency`, `limit`, `dist`, `t`, `II`, ...), collected in *property
    arrays* on the instance, the types, the operations and the dependences.
    Inside the ops' syntax a property array is a bracketed list in which the
    dialect's attributes drop their `#ssp.` prefix and attributes of other
    dialects keep their usual form: `[latency<3>, t<0>, 7 : i32]`. The
    dialect checks the structure of an instance and the symbol references
    of its operations; it attaches no rule to which properties stand where,
    and `problemName` is free text for the tools that share the instance.

    A scheduler typically reads an instance, takes the latencies and limits
    from the libraries and the edges from the graph, computes a start time
    for every operation and writes it back as a `t<...>` property (and, for
    a modulo schedule, the initiation interval as `II<...>` on the
    instance). A solved instance of a loop body with one memory port:

    ```mlir
    ssp.instance @fir of "ModuloProblem" [II<2>] {
      library {
        operator_type @load [latency<1>]
        operator_type @mul [latency<3>]
        operator_type @add [latency<1>]
        operator_type @store [latency<1>]
      }
      resource {
        resource_type @port [limit<1>]
      }
      graph {
        %x = operation<@load> @x() uses[@port] [t<0>]
        %m = operation<@mul> @m(%x) [t<1>]
        %a = operation<@add> @acc(%m, @acc [dist<1>]) [t<4>]
        operation<@store>(%a) uses[@port] [t<5>]
      }
    }
    ```

    Here `@acc` depends on its own result of the previous iteration (an
    auxiliary dependence with distance 1), and the load and the store share
    the single memory port because they start in different time steps
    modulo the initiation interval (0 and 5).
  }];

  let useDefaultAttributePrinterParser = 1;
  let extraClassDeclaration = [{
    void registerAttributes();
  }];
}

class SSPOp<string mnemonic, list<Trait> traits = []>
    : Op<SSPDialect, mnemonic, traits>;

#endif // SSP_BASE_TD
