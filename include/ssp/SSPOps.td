//===- SSPOps.td - Problem-instance operations -------------*- tablegen -*-===//

#ifndef SSP_OPS_TD
#define SSP_OPS_TD

include "ssp/SSPBase.td"
include "ssp/SSPAttributes.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/RegionKindInterface.td"
include "mlir/IR/SymbolInterfaces.td"

def DependenceArrayAttr
    : TypedArrayAttrBase<DependenceAttr, "dependence array attribute">;

// The container ops make `ssp` the default dialect of their body, so the
// dialect's ops inside are written without prefix.
defvar SSPDefaultDialect = DeclareOpInterfaceMethods<OpAsmOpInterface,
                                                     ["getDefaultDialect"]>;
defvar SSPOptionalSymbol = DeclareOpInterfaceMethods<Symbol,
                                                     ["isOptionalSymbol"]>;

class SSPContainerOp<string mnemonic, list<Trait> traits = []>
    : SSPOp<mnemonic, !listconcat([NoRegionArguments, SingleBlock,
                                   NoTerminator], traits)> {
  let regions = (region SizedRegion<1>:$body);
  let extraClassDefinition = [{
    ::llvm::StringRef $cppClass::getDefaultDialect() { return "ssp"; }
  }] # !if(!gt(!size(!filter(t, traits, !eq(t, SSPOptionalSymbol))), 0), [{
    bool $cppClass::isOptionalSymbol() { return true; }
  }], "");
}

def InstanceOp : SSPContainerOp<"instance", [IsolatedFromAbove,
    SSPDefaultDialect, SymbolTable, SSPOptionalSymbol]> {
  let summary = "A problem instance: libraries and a dependence graph.";
  let description = [{
    The root of one scheduling problem. `problemName` names the kind of
    problem (the dialect does not interpret it); the optional property array
    holds instance-wide properties such as the initiation interval of a
    modulo schedule. The body holds exactly one operator library followed by
    exactly one dependence graph, and any number of resource libraries.

    ```mlir
    ssp.instance @mac of "ModuloProblem" [II<1>] {
      library { operator_type @mul [latency<3>] }
      resource { resource_type @dsp [limit<1>] }
      graph { operation<@mul>() uses[@dsp] [t<0>] }
    }
    ```
  }];
  let arguments = (ins OptionalAttr<SymbolNameAttr>:$sym_name,
                       StrAttr:$problemName,
                       OptionalAttr<ArrayAttr>:$sspProperties);
  let assemblyFormat = [{
    ($sym_name^)? `of` $problemName custom<SSPProperties>($sspProperties)
    $body attr-dict
  }];
  let skipDefaultBuilders = 1;
  let builders = [
    OpBuilder<(ins "::mlir::StringAttr":$problemName,
                   "::mlir::ArrayAttr":$sspProperties), [{
      $_state.addAttribute(getProblemNameAttrName($_state.name), problemName);
      if (sspProperties)
        $_state.addAttribute(getSspPropertiesAttrName($_state.name),
                             sspProperties);
      $_state.addRegion()->emplaceBlock();
    }]>
  ];
  let hasVerifier = 1;
  let extraClassDeclaration = [{
    /// The first operator library, resource library or dependence graph in
    /// the body, or a null op when the body holds none.
    OperatorLibraryOp getOperatorLibrary();
    ResourceLibraryOp getResourceLibrary();
    DependenceGraphOp getDependenceGraph();
  }];
}

class SSPLibraryOp<string mnemonic, string typeOp>
    : SSPContainerOp<mnemonic, [SSPDefaultDialect, SymbolTable,
                                SSPOptionalSymbol]> {
  let description = [{
    A symbol table of `}] # typeOp # [{` ops. A named library can be
    referenced from outside by nested symbol references
    (`@library::@type`). It may stand inside an instance or beside it.
  }];
  let arguments = (ins OptionalAttr<SymbolNameAttr>:$sym_name);
  let assemblyFormat = "($sym_name^)? $body attr-dict";
  let skipDefaultBuilders = 1;
  let builders = [
    OpBuilder<(ins), [{ $_state.addRegion()->emplaceBlock(); }]>
  ];
}

def OperatorLibraryOp : SSPLibraryOp<"library", "operator_type"> {
  let summary = "The operator library of a problem instance.";
}

def ResourceLibraryOp : SSPLibraryOp<"resource", "resource_type"> {
  let summary = "A resource library of a problem instance.";
}

def DependenceGraphOp : SSPContainerOp<"graph", [HasParent<"InstanceOp">,
    HasOnlyGraphRegion, SSPDefaultDialect, SymbolTable]> {
  let summary = "The dependence graph of a problem instance.";
  let description = [{
    Holds the instance's `operation` ops. Its body is a symbol table, so
    named operations can be the sources of auxiliary dependences.
  }];
  let assemblyFormat = "$body attr-dict";
  let skipDefaultBuilders = 1;
  let builders = [
    OpBuilder<(ins), [{ $_state.addRegion()->emplaceBlock(); }]>
  ];
}

class SSPTypeOp<string mnemonic, string parent>
    : SSPOp<mnemonic, [HasParent<parent>, Symbol]> {
  let arguments = (ins SymbolNameAttr:$sym_name,
                       OptionalAttr<ArrayAttr>:$sspProperties);
  let assemblyFormat = "$sym_name custom<SSPProperties>($sspProperties) attr-dict";
}

def OperatorTypeOp : SSPTypeOp<"operator_type", "OperatorLibraryOp"> {
  let summary = "An operator type and its properties.";
  let description = [{
    Declares an operator type in an operator library, typically with its
    latency and its incoming and outgoing delays.

    ```mlir
    operator_type @mul [latency<3>, incDelay<0.5 : f32>, outDelay<0.5 : f32>]
    ```
  }];
}

def ResourceTypeOp : SSPTypeOp<"resource_type", "ResourceLibraryOp"> {
  let summary = "A resource type and its properties.";
  let description = [{
    Declares a resource type in a resource library, typically with its limit.

    ```mlir
    resource_type @mem_port [limit<2>]
    ```
  }];
}

def OperationOp : SSPOp<"operation", [HasParent<"DependenceGraphOp">,
    DeclareOpInterfaceMethods<SymbolUserOpInterface>]> {
  let summary = "An operation to schedule.";
  let description = [{
    One node of the dependence graph. SSA operands are def-use dependences;
    `@name` entries in the operand list are auxiliary dependences on named
    operations. The linked operator type stands in angle brackets, the linked
    resource types in `uses[...]`, further properties in the trailing array.

    ```mlir
    %1 = operation<@mul> @op1(%0 [#ssp.dist<1>], @op0 [dist<2>]) uses[@mem] [t<3>]
    ```
  }];
  let arguments = (ins Variadic<NoneType>:$operands,
                       OptionalAttr<SymbolNameAttr>:$sym_name,
                       OptionalAttr<DependenceArrayAttr>:$dependences,
                       OptionalAttr<ArrayAttr>:$sspProperties);
  let results = (outs Variadic<NoneType>:$results);
  let hasCustomAssemblyFormat = 1;
  let hasVerifier = 1;
  let skipDefaultBuilders = 1;
  let builders = [
    OpBuilder<(ins "unsigned":$numResults, "::mlir::ValueRange":$operands,
                   "::mlir::StringAttr":$sym_name,
                   "::mlir::ArrayAttr":$dependences,
                   "::mlir::ArrayAttr":$sspProperties)>
  ];
  let extraClassDeclaration = [{
    /// The first linked operator type or linked resource types attribute in
    /// `sspProperties`, or null.
    LinkedOperatorTypeAttr getLinkedOperatorTypeAttr();
    LinkedResourceTypesAttr getLinkedResourceTypesAttr();

  }];
}

#endif // SSP_OPS_TD
