//===- SSPAttributes.td - Scheduling property attributes ---*- tablegen -*-===//

#ifndef SSP_ATTRIBUTES_TD
#define SSP_ATTRIBUTES_TD

include "ssp/SSPBase.td"
include "mlir/IR/AttrTypeBase.td"

// A 32-bit unsigned parameter. The parser rejects negative literals, which
// MLIR's integer parsing would otherwise wrap around.
def SSP_UnsignedParameter : AttrParameter<"unsigned", "32-bit unsigned integer"> {
  let parser = "::orvane::ssp::detail::parseUnsignedParameter($_parser)";
}

// An attribute-valued parameter read in MLIR's generic attribute syntax. The
// builtin dialect is loaded first, since the value is a builtin attribute.
class SSP_BuiltinAttrParameter<string cppType>
    : AttrParameter<cppType, ""> {
  let parser = "::orvane::ssp::detail::parseBuiltinAttrParameter<" # cppType
               # ">($_parser)";
}

class SSP_OptionalBuiltinAttrParameter<string cppType>
    : OptionalParameter<cppType> {
  let parser = SSP_BuiltinAttrParameter<cppType>.parser;
}

// A float parameter, printed through a memo of the value texts.
def SSP_FloatAttrParameter : SSP_BuiltinAttrParameter<"::mlir::FloatAttr"> {
  let printer = "::orvane::ssp::detail::printFloatParameter($_printer, $_self)";
}

class SSPAttr<string name, string attrMnemonic> : AttrDef<SSPDialect, name> {
  let mnemonic = attrMnemonic;
}

// The definition order is the registration and dispatch order.

def DependenceAttr : SSPAttr<"Dependence", "dependence"> {
  let summary = "One dependence of an operation, with its properties";
  let description = [{
    An element of an operation's `dependences` array: an operand index, an
    optional source reference and an optional property array.

    * Without a source it describes the def-use dependence of SSA operand
      `operandIdx`, and exists only to attach properties to it; operands
      without one are dependences without properties.
    * With a source (`@name`) it is an auxiliary dependence on the
      operation of that name in the same graph, for edges that carry no
      value, such as the order of two memory accesses. Auxiliary
      dependences are numbered after the SSA operands: the first has the
      number of operands as its index, the next one more, and so on.

    The operation syntax writes dependences in its operand list rather than
    as attributes: `operation<@add>(%0 [#ssp.dist<1>], @acc [dist<1>])`
    holds the two dependences `#ssp.dependence<0 : [#ssp.dist<1>]>` and
    `#ssp.dependence<1, @acc : [#ssp.dist<1>]>`. In the attribute's own
    syntax the properties are written in full form:

    ```mlir
    #ssp.dependence<0 : [#ssp.dist<1>]>
    #ssp.dependence<2, @load>
    ```
  }];
  let parameters = (ins
    SSP_UnsignedParameter:$operandIdx,
    SSP_OptionalBuiltinAttrParameter<"::mlir::FlatSymbolRefAttr">:$sourceRef,
    SSP_OptionalBuiltinAttrParameter<"::mlir::ArrayAttr">:$properties);
  let assemblyFormat = "`<` $operandIdx (`,` $sourceRef^)? (`:` $properties^)? `>`";
}

class SSPPropertyAttr<string name, string attrMnemonic, AttrOrTypeParameter param,
                      string meaning>
    : SSPAttr<name, attrMnemonic> {
  let summary = "The " # meaning # " property.";
  let description = "Carries the " # meaning # " of whatever it is attached to. "
    # "Inside a property array it is written `" # attrMnemonic # "<...>`.";
  let parameters = (ins param:$value);
  let assemblyFormat = "`<` $value `>`";
}

def LinkedOperatorTypeProp : SSPPropertyAttr<"LinkedOperatorType", "opr",
    SSP_BuiltinAttrParameter<"::mlir::SymbolRefAttr">, "linked operator type"> {
  let summary = "The operator type of an operation";
  let description = [{
    Links an operation to its operator type, whose properties (latency,
    delays) every operation of that type takes on. The operation syntax
    writes it in angle brackets after the op name, `operation<@mul>(...)`;
    in a property array it is `opr<@mul>`.

    The reference must name an `operator_type`. It is looked up in the
    instance's operator library, then in the instance itself (so that
    `@lib::@mul` names a type of a named library inside the instance), then
    from the nearest symbol table around the instance (a library shared by
    the instances of a module). When an operation carries several, the
    first one counts.
  }];
}

def LinkedResourceTypesProp : SSPPropertyAttr<"LinkedResourceTypes", "rsrcs",
    SSP_BuiltinAttrParameter<"::mlir::ArrayAttr">, "linked resource types"> {
  let summary = "The resource types an operation uses";
  let description = [{
    An array of symbol references to the `resource_type`s an operation
    occupies while it runs. The operation syntax writes it as
    `uses[@port, @dsp]`; in a property array it is `rsrcs<[@port]>`. The
    dialect stores and prints the references but does not resolve them.
  }];
}

def StartTimeProp : SSPPropertyAttr<"StartTime", "t",
    SSP_UnsignedParameter, "start time"> {
  let summary = "The start time of an operation";
  let description = [{
    The time step in which an operation starts, a 32-bit unsigned integer:
    the solution a scheduler writes back onto each operation, `t<3>`.
  }];
}

def LatencyProp : SSPPropertyAttr<"Latency", "latency",
    SSP_UnsignedParameter, "latency"> {
  let summary = "The latency of an operator type";
  let description = [{
    The number of time steps from the start of an operation until its
    results are available to its users, a 32-bit unsigned integer; 0 for
    an operator whose results are available in the time step it starts in.
    Usually on an `operator_type`: `operator_type @mul [latency<3>]`.
  }];
}

def DistanceProp : SSPPropertyAttr<"Distance", "dist",
    SSP_UnsignedParameter, "distance"> {
  let summary = "The iteration distance of a dependence";
  let description = [{
    On a dependence of a cyclic problem (a loop body scheduled for
    overlapping iterations): the number of iterations the dependence
    crosses, a 32-bit unsigned integer. A dependence with distance `d` from
    A to B means that B of iteration `i + d` depends on A of iteration `i`;
    a dependence without distance stays within one iteration. An
    accumulator that depends on its own previous result:
    `%acc = operation<@add> @acc(%x, @acc [dist<1>])`.
  }];
}

def InitiationIntervalProp : SSPPropertyAttr<"InitiationInterval", "II",
    SSP_UnsignedParameter, "initiation interval"> {
  let summary = "The initiation interval of a modulo schedule";
  let description = [{
    On an instance: the number of time steps between the starts of two
    consecutive iterations, a 32-bit unsigned integer. A scheduler writes
    it back with the start times, or reads it as the interval to meet:
    `ssp.instance of "ModuloProblem" [II<2>] { ... }`.
  }];
}

def StartTimeInCycleProp : SSPPropertyAttr<"StartTimeInCycle", "z",
    SSP_FloatAttrParameter, "start time within a cycle"> {
  let summary = "The start time of an operation within its time step";
  let description = [{
    For problems that chain several operations in one time step: the
    physical time, inside the time step `t`, at which the operation starts.
    A float attribute that keeps its type, `z<0.5 : f32>`; the unit is the
    one the delays are given in.
  }];
}

def IncomingDelayProp : SSPPropertyAttr<"IncomingDelay", "incDelay",
    SSP_FloatAttrParameter, "incoming delay"> {
  let summary = "The incoming delay of an operator type";
  let description = [{
    For chaining problems: the combinational delay on the inputs of an
    operator, that is how long before the end of its first time step its
    inputs must be available. A float attribute that keeps its type,
    `incDelay<2.5 : f32>`, in the unit of `z` and `outDelay`.
  }];
}

def OutgoingDelayProp : SSPPropertyAttr<"OutgoingDelay", "outDelay",
    SSP_FloatAttrParameter, "outgoing delay"> {
  let summary = "The outgoing delay of an operator type";
  let description = [{
    For chaining problems: the combinational delay on the outputs of an
    operator, that is how far into its last time step its results appear;
    users chained behind it start no earlier. A float attribute that keeps
    its type, `outDelay<2.5 : f32>`, in the unit of `z` and `incDelay`.
  }];
}

def LimitProp : SSPPropertyAttr<"Limit", "limit",
    SSP_UnsignedParameter, "limit"> {
  let summary = "The limit of a resource type";
  let description = [{
    How many operations may use a resource type in the same time step (in
    a modulo schedule: in time steps that are equal modulo the initiation
    interval), a 32-bit unsigned integer. Usually on a `resource_type`:
    `resource_type @port [limit<1>]`.
  }];
}

#endif // SSP_ATTRIBUTES_TD
