//===- PropertiesEncoding.cpp - Bytecode encoding of op properties --------===//
//
// The ops whose records hold a required field (`problemName` of the instance,
// `sym_name` of the type ops) encode their properties by hand; the other ops
// keep the generated functions. Entries follow the record order; required
// fields use the plain encoding, all others the optional one.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPOps.h"

#include "mlir/Bytecode/BytecodeImplementation.h"

using namespace mlir;
using namespace orvane::ssp;

/// Writes a required string field. The plain encoding cannot say "absent", so
/// an op without the field is reported and a unit attribute takes the slot:
/// reading it back then fails the string kind test instead of yielding an op
/// with some other value.
static void writeRequiredString(Operation *op, DialectBytecodeWriter &writer,
                                StringAttr attr, StringRef name) {
  if (attr) {
    writer.writeAttribute(attr);
    return;
  }
  op->emitOpError("requires attribute '")
      << name << "' to be written to bytecode";
  writer.writeAttribute(UnitAttr::get(op->getContext()));
}

//===----------------------------------------------------------------------===//
// InstanceOp: problemName (plain), sspProperties, sym_name.
//===----------------------------------------------------------------------===//

LogicalResult InstanceOp::readProperties(DialectBytecodeReader &reader,
                                         OperationState &state) {
  auto &prop = state.getOrAddProperties<Properties>();
  if (failed(reader.readAttribute(prop.problemName)) ||
      failed(reader.readOptionalAttribute(prop.sspProperties)) ||
      failed(reader.readOptionalAttribute(prop.sym_name)))
    return failure();
  return success();
}

void InstanceOp::writeProperties(DialectBytecodeWriter &writer) {
  auto &prop = getProperties();
  writeRequiredString(*this, writer, prop.problemName, "problemName");
  writer.writeOptionalAttribute(prop.sspProperties);
  writer.writeOptionalAttribute(prop.sym_name);
}

//===----------------------------------------------------------------------===//
// OperatorTypeOp, ResourceTypeOp: sspProperties, sym_name (plain).
//===----------------------------------------------------------------------===//

template <typename OpT>
static LogicalResult readTypeOpProperties(DialectBytecodeReader &reader,
                                          OperationState &state) {
  auto &prop = state.getOrAddProperties<typename OpT::Properties>();
  if (failed(reader.readOptionalAttribute(prop.sspProperties)) ||
      failed(reader.readAttribute(prop.sym_name)))
    return failure();
  return success();
}

template <typename OpT>
static void writeTypeOpProperties(OpT op, DialectBytecodeWriter &writer) {
  auto &prop = op.getProperties();
  writer.writeOptionalAttribute(prop.sspProperties);
  writeRequiredString(op, writer, prop.sym_name, "sym_name");
}

LogicalResult OperatorTypeOp::readProperties(DialectBytecodeReader &reader,
                                             OperationState &state) {
  return readTypeOpProperties<OperatorTypeOp>(reader, state);
}

void OperatorTypeOp::writeProperties(DialectBytecodeWriter &writer) {
  writeTypeOpProperties(*this, writer);
}

LogicalResult ResourceTypeOp::readProperties(DialectBytecodeReader &reader,
                                             OperationState &state) {
  return readTypeOpProperties<ResourceTypeOp>(reader, state);
}

void ResourceTypeOp::writeProperties(DialectBytecodeWriter &writer) {
  writeTypeOpProperties(*this, writer);
}
