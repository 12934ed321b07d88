//===- ssp-fuzz-bytecode.cpp - Fuzzes the bytecode reader -----------------===//
//
// Reads the input as bytecode. Whatever reads and verifies is printed and
// written again; the written bytecode must read back to the same text.
//
//===----------------------------------------------------------------------===//

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

using namespace mlir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ssp_fuzz::FuzzContext fuzz;
  MLIRContext &context = fuzz.next();
  StringRef input(reinterpret_cast<const char *>(data), size);

  OwningOpRef<ModuleOp> module = ssp_fuzz::readBytecode(input, context);
  if (!module || failed(verify(*module)))
    return 0;
  std::string text = ssp_fuzz::print(*module);

  std::string bytes;
  if (!ssp_fuzz::writeBytecode(*module, bytes))
    fuzz.fail("bytecode cannot be written", text);
  OwningOpRef<ModuleOp> readBack = ssp_fuzz::readBytecode(bytes, context);
  if (!readBack)
    fuzz.fail("written bytecode does not read back", text);
  OwningOpRef<Operation *> inner = ssp_fuzz::takeFirstOp(*readBack);
  if (failed(verify(*inner)))
    fuzz.fail("written bytecode does not verify", text);
  std::string again = ssp_fuzz::print(*inner);
  if (again != text)
    fuzz.fail("written bytecode reads back as another op", text, again);
  return 0;
}
