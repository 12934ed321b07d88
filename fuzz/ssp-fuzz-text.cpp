//===- ssp-fuzz-text.cpp - Fuzzes the textual syntax ----------------------===//
//
// Parses the input as a module. Whatever parses and verifies must survive
// three round trips unchanged: through the custom form, the generic form and
// bytecode.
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
  // Bytecode goes to the other target; the parser would dispatch to it.
  if (isBytecode(llvm::MemoryBufferRef(input, "input")))
    return 0;

  OwningOpRef<ModuleOp> module = ssp_fuzz::parseText(input, context);
  if (!module || failed(verify(*module)))
    return 0;
  std::string custom = ssp_fuzz::print(*module);

  // Custom form.
  OwningOpRef<ModuleOp> reparsed = ssp_fuzz::parseText(custom, context);
  if (!reparsed)
    fuzz.fail("the custom form does not parse", custom);
  if (failed(verify(*reparsed)))
    fuzz.fail("the custom form does not verify", custom);
  std::string again = ssp_fuzz::print(*reparsed);
  if (again != custom)
    fuzz.fail("the custom form changes when read back", custom, again);

  // Generic form.
  std::string generic = ssp_fuzz::print(*module, /*generic=*/true);
  OwningOpRef<ModuleOp> fromGeneric = ssp_fuzz::parseText(generic, context);
  if (!fromGeneric)
    fuzz.fail("the generic form does not parse", generic);
  if (failed(verify(*fromGeneric)))
    fuzz.fail("the generic form does not verify", generic);
  again = ssp_fuzz::print(*fromGeneric);
  if (again != custom)
    fuzz.fail("the generic form reads back as another op", custom, again);

  // Bytecode: the module comes back as the only op of the reader's block.
  std::string bytes;
  if (!ssp_fuzz::writeBytecode(*module, bytes))
    fuzz.fail("bytecode cannot be written", custom);
  OwningOpRef<ModuleOp> fromBytecode = ssp_fuzz::readBytecode(bytes, context);
  if (!fromBytecode)
    fuzz.fail("bytecode does not read back", custom);
  Operation *readBack = &fromBytecode->getBody()->front();
  if (failed(verify(readBack)))
    fuzz.fail("bytecode does not verify when read back", custom);
  again = ssp_fuzz::print(readBack);
  if (again != custom)
    fuzz.fail("bytecode reads back as another op", custom, again);
  return 0;
}
