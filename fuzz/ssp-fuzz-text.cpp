//===- ssp-fuzz-text.cpp - Fuzzes the textual syntax ----------------------===//
//
// Parses the input as a module. Whatever parses and verifies must survive
// three round trips unchanged: through the custom form, the generic form and
// bytecode. Whatever parses but fails verification is printed and written
// as bytecode all the same, which must not crash.
//
// A few contents of ssp.operation have no custom form and change on the
// first trip through it (empty property arrays, linked resource types
// without references); for modules holding them the custom form must be
// stable from the second print on.
//
//===----------------------------------------------------------------------===//

#include "FuzzSupport.h"

#include "ssp/SSPOps.h"

#include <cstddef>
#include <cstdint>

using namespace mlir;
using namespace orvane::ssp;

static bool isEmptyArray(Attribute attr) {
  auto array = dyn_cast_or_null<ArrayAttr>(attr);
  return array && array.empty();
}

/// Whether the custom form of some ssp.operation drops part of the op.
static bool hasLossyCustomForm(ModuleOp module) {
  WalkResult result = module.walk([](OperationOp op) {
    if (std::optional<ArrayAttr> properties = op.getSspProperties()) {
      if (properties->empty())
        return WalkResult::interrupt();
      for (Attribute property : *properties)
        if (auto resources =
                dyn_cast_or_null<LinkedResourceTypesAttr>(property))
          if (isEmptyArray(resources.getValue()))
            return WalkResult::interrupt();
    }
    if (std::optional<ArrayAttr> dependences = op.getDependences())
      for (Attribute element : *dependences)
        if (auto dependence = dyn_cast_or_null<DependenceAttr>(element))
          if (isEmptyArray(dependence.getProperties()))
            return WalkResult::interrupt();
    return WalkResult::advance();
  });
  return result.wasInterrupted();
}

static void testOneInput(const uint8_t *data, size_t size) {
  static ssp_fuzz::FuzzContext fuzz;
  MLIRContext &context = fuzz.next();
  // MLIR's lexer reads source buffers up to their terminating null; the
  // fuzzer's data has none.
  std::string input(reinterpret_cast<const char *>(data), size);
  // Bytecode goes to the other target; the parser would dispatch to it.
  if (isBytecode(llvm::MemoryBufferRef(input, "input")))
    return;

  OwningOpRef<ModuleOp> module = ssp_fuzz::parseText(input, context);
  if (!module)
    return;
  if (failed(verify(*module))) {
    ssp_fuzz::useUnverified(*module);
    return;
  }
  std::string custom = ssp_fuzz::print(*module);

  // Custom form.
  OwningOpRef<ModuleOp> reparsed = ssp_fuzz::parseText(custom, context);
  if (!reparsed)
    fuzz.fail("the custom form does not parse", custom);
  if (failed(verify(*reparsed)))
    fuzz.fail("the custom form does not verify", custom);
  std::string again = ssp_fuzz::print(*reparsed);
  if (again != custom) {
    if (!hasLossyCustomForm(*module))
      fuzz.fail("the custom form changes when read back", custom, again);
    OwningOpRef<ModuleOp> third = ssp_fuzz::parseText(again, context);
    if (!third || failed(verify(*third)))
      fuzz.fail("the second custom form does not read back", again);
    std::string stable = ssp_fuzz::print(*third);
    if (stable != again)
      fuzz.fail("the custom form changes on its second trip", again, stable);
  }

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

  ssp_fuzz::checkBytecodeRoundTrip(fuzz, *module, context, custom);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ssp_fuzz::LargeStackRunner::run([&] { testOneInput(data, size); });
  return 0;
}
