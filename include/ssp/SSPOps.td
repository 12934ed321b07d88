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
// A symbol name, when set, is not empty: `@""` prints in a form that does
// not parse back.
def SSPNonEmptySymbolName : NativeOpTrait<"NonEmptySymbolName"> {
  let cppNamespace = "::orvane::ssp";
}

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
    SSPDefaultDialect, SymbolTable, SSPOptionalSymbol,
    SSPNonEmptySymbolName]> {
  let summary = "One scheduling problem: its libraries and dependence graph";
  let description = [{
    The root of one problem instance. After the optional symbol name and
    the keyword `of` stands `problemName`, a string naming the kind of
    problem ("ModuloProblem", "ChainingProblem", ...): the dialect stores
    it for the tools that share the instance and does not interpret it.
    The optional property array holds the instance-wide properties, for
    example the initiation interval `II<...>` of a modulo schedule.

    The body holds exactly one operator library (`library`) followed,
    somewhere later, by exactly one dependence graph (`graph`), and any
    number of resource libraries (`resource`), anywhere; other ops are left
    alone. Violations are reported as "must contain exactly one 'library'
    op and one 'graph' op" and "must contain the 'library' op followed by
    the 'graph' op". The instance is isolated from above and is a symbol
    table, so named libraries inside it can be referenced as `@lib::@type`.

    ```mlir
    ssp.instance @mac of "ModuloProblem" [II<1>] {
      library {
        operator_type @mul [latency<3>]
      }
      resource {
        resource_type @dsp [limit<1>]
      }
      graph {
        operation<@mul>() uses[@dsp] [t<0>]
      }
    }
    ```

    In C++, `InstanceOp::create(builder, loc, problemName, sspProperties)`
    makes an instance with an empty body block (set the name with
    `setSymName`); `getOperatorLibrary()`, `getResourceLibrary()` and
    `getDependenceGraph()` return the first op of each kind in the body.
  }];
  let arguments = (ins OptionalAttr<SymbolNameAttr>:$sym_name,
                       StrAttr:$problemName,
                       OptionalAttr<ArrayAttr>:$sspProperties);
  // custom<ProblemName> also prints a half-built instance without crashing.
  let assemblyFormat = [{
    ($sym_name^)? `of` custom<ProblemName>($problemName)
    custom<SSPProperties>($sspProperties) $body attr-dict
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
  // Hand-written: the required `problemName` needs a guard when absent.
  let useCustomPropertiesEncoding = 1;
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
                                SSPOptionalSymbol, SSPNonEmptySymbolName]> {
  let description = [{
    A symbol table of `}] # typeOp # [{` ops, with an optional name. Inside
    an instance its ops are found by their own names (`@type`); a named
    library is also found from outside by a nested reference
    (`@library::@type`). A library may stand inside an instance or beside
    it, for example in a module shared by several instances.
  }];
  let arguments = (ins OptionalAttr<SymbolNameAttr>:$sym_name);
  let assemblyFormat = "($sym_name^)? $body attr-dict";
  let skipDefaultBuilders = 1;
  let builders = [
    OpBuilder<(ins), [{ $_state.addRegion()->emplaceBlock(); }]>
  ];
}

def OperatorLibraryOp : SSPLibraryOp<"library", "operator_type"> {
  let summary = "A library of operator types";
  let description = [{
    A symbol table of `operator_type` ops, with an optional name. Every
    instance holds exactly one, before its graph: an operation's linked
    operator type (`operation<@mul>`) is looked up there first. A named
    library beside the instances, for example directly in the module, is
    found through a nested reference after the instance's own library and
    the instance itself:

    ```mlir
    ssp.library @shared {
      operator_type @add [latency<1>]
    }
    ssp.instance of "Problem" {
      library {
        operator_type @mul [latency<3>]
      }
      graph {
        %0 = operation<@mul>()
        operation<@shared::@add>(%0)
      }
    }
    ```
  }];
}

def ResourceLibraryOp : SSPLibraryOp<"resource", "resource_type"> {
  let summary = "A library of resource types";
  let description = [{
    A symbol table of `resource_type` ops, with an optional name. An
    instance may hold any number of them, anywhere in its body; operations
    name the resource types they use in `uses[...]`, which the dialect does
    not resolve.

    ```mlir
    ssp.instance of "SharedOperatorsProblem" {
      library {
        operator_type @load [latency<1>]
      }
      resource {
        resource_type @port [limit<2>]
      }
      graph {
        operation<@load>() uses[@port] [t<0>]
        operation<@load>() uses[@port] [t<0>]
      }
    }
    ```
  }];
}

def DependenceGraphOp : SSPContainerOp<"graph", [HasParent<"InstanceOp">,
    HasOnlyGraphRegion, SSPDefaultDialect, SymbolTable]> {
  let summary = "The operations of a problem and their dependences";
  let description = [{
    Holds the instance's `operation` ops; it stands directly in an
    `ssp.instance`, after the operator library. The operations' SSA
    operands and `dependences` are the edges of the graph. SSA operands
    must be defined before they are used, as in any MLIR block; the body is
    also a symbol table, so an auxiliary dependence may name any operation
    of the graph, also one that stands after it. Edges that close a cycle,
    such as a dependence on the previous iteration of a loop, are written
    that way.

    ```mlir
    ssp.instance of "CyclicProblem" {
      library {
        operator_type @add [latency<1>]
      }
      graph {
        %0 = operation<@add> @a(@b [dist<1>])
        %1 = operation<@add> @b(%0)
      }
    }
    ```
  }];
  let assemblyFormat = "$body attr-dict";
  let skipDefaultBuilders = 1;
  let builders = [
    OpBuilder<(ins), [{ $_state.addRegion()->emplaceBlock(); }]>
  ];
}

class SSPTypeOp<string mnemonic, string parent>
    : SSPOp<mnemonic, [HasParent<parent>, Symbol, SSPNonEmptySymbolName]> {
  let arguments = (ins SymbolNameAttr:$sym_name,
                       OptionalAttr<ArrayAttr>:$sspProperties);
  // The custom directives print half-built ops (absent required attribute)
  // without crashing.
  let assemblyFormat = [{
    custom<TypeSymbolName>($sym_name) custom<SSPProperties>($sspProperties)
    attr-dict
  }];
  // Hand-written: the required `sym_name` needs a guard when absent.
  let useCustomPropertiesEncoding = 1;
  // The default builders, written out (src/ops/SSPOps.cpp): result types and
  // operands are appended unchecked, so that the verifier reports them, and
  // a property of the wrong kind in an attribute list is a fatal error.
  let skipDefaultBuilders = 1;
  let builders = [
    OpBuilder<(ins "::mlir::StringAttr":$sym_name,
                   "::mlir::ArrayAttr":$sspProperties)>,
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes,
                   "::mlir::StringAttr":$sym_name,
                   "::mlir::ArrayAttr":$sspProperties)>,
    OpBuilder<(ins "::llvm::StringRef":$sym_name,
                   "::mlir::ArrayAttr":$sspProperties)>,
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes,
                   "::llvm::StringRef":$sym_name,
                   "::mlir::ArrayAttr":$sspProperties)>,
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes,
                   "::mlir::ValueRange":$operands,
                   "::llvm::ArrayRef<::mlir::NamedAttribute>":$attributes)>,
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes,
                   "::mlir::ValueRange":$operands,
                   "const Properties &":$properties,
                   "::llvm::ArrayRef<::mlir::NamedAttribute>":
                     $discardableAttributes)>
  ];
}

def OperatorTypeOp : SSPTypeOp<"operator_type", "OperatorLibraryOp"> {
  let summary = "An operator type and the properties its operations share";
  let description = [{
    Declares an operator type in an operator library (`library`), by a
    required symbol name and an optional property array. Operations link to
    it with `operation<@name>` and take on its properties: typically its
    `latency`, and for chaining problems its `incDelay` and `outDelay`.

    ```mlir
    ssp.instance of "ChainingProblem" {
      library {
        operator_type @add [latency<0>, incDelay<1.2 : f32>, outDelay<1.2 : f32>]
        operator_type @mul [latency<3>, incDelay<0.5 : f32>, outDelay<0.5 : f32>]
      }
      graph {
        %0 = operation<@mul>() [t<0>, z<0.0 : f32>]
        operation<@add>(%0) [t<3>, z<0.5 : f32>]
      }
    }
    ```
  }];
}

def ResourceTypeOp : SSPTypeOp<"resource_type", "ResourceLibraryOp"> {
  let summary = "A resource type and its limit";
  let description = [{
    Declares a resource type in a resource library (`resource`), by a
    required symbol name and an optional property array, typically its
    `limit`: how many operations may use it in the same time step.
    Operations name the resource types they use in `uses[...]`.

    ```mlir
    ssp.instance of "SharedOperatorsProblem" {
      library {
        operator_type @mul [latency<3>]
      }
      resource {
        resource_type @dsp [limit<1>]
      }
      graph {
        operation<@mul>() uses[@dsp] [t<0>]
        operation<@mul>() uses[@dsp] [t<1>]
      }
    }
    ```
  }];
}

def OperationOp : SSPOp<"operation", [HasParent<"DependenceGraphOp">,
    DeclareOpInterfaceMethods<SymbolUserOpInterface>,
    SSPNonEmptySymbolName]> {
  let summary = "An operation to schedule";
  let description = [{
    One node of the dependence graph, to be placed in time by a scheduler.
    It stands directly in a `graph` and is written

    ```
    %r = operation<@opr> @name(entries) uses[@res, ...] [properties]
    ```

    * `<@opr>` links the operator type (the `opr` property, flat or nested
      reference); `<>` links none.
    * `@name`, optional, names the operation in its graph, so that other
      operations can depend on it by name.
    * Each entry of the parenthesised list is one incoming dependence. An
      SSA value `%v` is a *def-use dependence* on the operation that
      defines it; a symbol `@name` is an *auxiliary dependence* on the
      operation of that name, an edge that carries no value. Either may be
      followed by the dependence's property array, written in full form
      after SSA values (`%v [#ssp.dist<1>]`) and in short form after
      symbols (`@name [dist<1>]`). SSA values come first.
    * `uses[...]`, optional, links the resource types (the `rsrcs`
      property).
    * The trailing property array holds everything else, typically the
      start time `t<...>` of a solution.

    Results and operands have the type `none`: they carry no data, only
    the dependence. The entries become the operands and the `dependences`
    property (see `#ssp.dependence`), numbered in order: the def-use
    dependences that carry properties by their operand index, then the
    auxiliary dependences from the number of operands on. The verifier
    checks that numbering, that every auxiliary dependence names an
    operation of the graph ("Auxiliary dependence references invalid
    source operation: @x") and that the linked operator type names an
    `operator_type` ("Linked operator type property references invalid
    operator type: @t").

    ```mlir
    ssp.instance of "ModuloProblem" [II<5>] {
      library {
        operator_type @load [latency<1>]
        operator_type @mul [latency<3>]
        operator_type @store [latency<1>]
      }
      resource {
        resource_type @port [limit<1>]
      }
      graph {
        %0 = operation<@load> @ld(@st [dist<1>]) uses[@port] [t<0>]
        %1 = operation<@mul> @mul(%0) [t<1>]
        operation<@store> @st(%1) uses[@port] [t<4>]
      }
    }
    ```

    The load of an iteration waits for the store of the one before (an
    auxiliary dependence with distance 1 on `@st`, which stands later in
    the graph).

    In C++, `OperationOp::create(builder, loc, numResults, operands,
    symName, dependences, sspProperties)` builds one, with
    `DependenceAttr`s for `dependences`; `getLinkedOperatorTypeAttr()` and
    `getLinkedResourceTypesAttr()` return the first `opr` and `rsrcs`
    property.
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

    /// Prints the op name as MLIR does, without the temporary string it
    /// builds for each op, and then the op.
    static ::mlir::OperationName::PrintAssemblyFn getPrintAssemblyFn();
  }];
}

#endif // SSP_OPS_TD
