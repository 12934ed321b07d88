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

class SSPAttr<string name, string attrMnemonic> : AttrDef<SSPDialect, name> {
  let mnemonic = attrMnemonic;
}

// The definition order is the registration and dispatch order.

def DependenceAttr : SSPAttr<"Dependence", "dependence"> {
  let summary = "One incoming dependence of an operation.";
  let description = [{
    A dependence has an operand index, an optional source reference and an
    optional property array. Without a source it attaches properties to the
    def-use dependence of SSA operand `operandIdx`; with a source it is an
    auxiliary dependence on the operation of that name, numbered after the
    SSA operands.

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
    SSP_BuiltinAttrParameter<"::mlir::SymbolRefAttr">, "linked operator type">;
def LinkedResourceTypesProp : SSPPropertyAttr<"LinkedResourceTypes", "rsrcs",
    SSP_BuiltinAttrParameter<"::mlir::ArrayAttr">, "linked resource types">;
def StartTimeProp : SSPPropertyAttr<"StartTime", "t",
    SSP_UnsignedParameter, "start time">;
def LatencyProp : SSPPropertyAttr<"Latency", "latency",
    SSP_UnsignedParameter, "latency">;
def DistanceProp : SSPPropertyAttr<"Distance", "dist",
    SSP_UnsignedParameter, "distance">;
def InitiationIntervalProp : SSPPropertyAttr<"InitiationInterval", "II",
    SSP_UnsignedParameter, "initiation interval">;
def StartTimeInCycleProp : SSPPropertyAttr<"StartTimeInCycle", "z",
    SSP_BuiltinAttrParameter<"::mlir::FloatAttr">, "start time within a cycle">;
def IncomingDelayProp : SSPPropertyAttr<"IncomingDelay", "incDelay",
    SSP_BuiltinAttrParameter<"::mlir::FloatAttr">, "incoming delay">;
def OutgoingDelayProp : SSPPropertyAttr<"OutgoingDelay", "outDelay",
    SSP_BuiltinAttrParameter<"::mlir::FloatAttr">, "outgoing delay">;
def LimitProp : SSPPropertyAttr<"Limit", "limit",
    SSP_UnsignedParameter, "limit">;

#endif // SSP_ATTRIBUTES_TD
