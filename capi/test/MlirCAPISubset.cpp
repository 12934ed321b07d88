//===- MlirCAPISubset.cpp - The MLIR C API functions the C test calls -----===//
//
// Stands in for MLIR's shared C API library where none is installed. Each
// function behaves as documented in mlir-c/IR.h and mlir-c/Diagnostics.h.
//
//===----------------------------------------------------------------------===//

#include "mlir-c/Diagnostics.h"
#include "mlir-c/IR.h"

#include "mlir/CAPI/Diagnostics.h"
#include "mlir/CAPI/IR.h"
#include "mlir/CAPI/Registration.h"
#include "mlir/CAPI/Support.h"
#include "mlir/CAPI/Utils.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"

#include <cstring>
#include <memory>

using namespace mlir;

extern "C" {

MlirStringRef mlirStringRefCreateFromCString(const char *str) {
  // The result borrows `str` without copying, so the string must outlive it. The length excludes
  // the terminator: "ssp" gives 3.
  return mlirStringRefCreate(str, strlen(str));
}

MlirContext mlirContextCreate() { return wrap(new MLIRContext); }

void mlirContextDestroy(MlirContext context) { delete unwrap(context); }

MlirStringRef mlirDialectGetNamespace(MlirDialect dialect) {
  return wrap(unwrap(dialect)->getNamespace());
}

MlirStringRef mlirDialectHandleGetNamespace(MlirDialectHandle handle) {
  // A handle is a type-erased pointer to the dialect's hook table, so the namespace can be read
  // before any context exists.
  return static_cast<const MlirDialectRegistrationHooks *>(handle.ptr)
      ->getNamespaceHook();
}

void mlirDialectHandleRegisterDialect(MlirDialectHandle handle,
                                      MlirContext context) {
  DialectRegistry registry;
  static_cast<const MlirDialectRegistrationHooks *>(handle.ptr)
      ->insertHook(wrap(&registry));
  // The context takes over the registry's entries, so the local registry may die here. This only
  // makes the dialect available; mlirDialectHandleLoadDialect instantiates it.
  unwrap(context)->appendDialectRegistry(registry);
}

MlirDialect mlirDialectHandleLoadDialect(MlirDialectHandle handle,
                                         MlirContext context) {
  return static_cast<const MlirDialectRegistrationHooks *>(handle.ptr)
      ->loadHook(context);
}

MlirModule mlirModuleCreateParse(MlirContext context, MlirStringRef module) {
  // Parsing also verifies by default, so text that is well formed but breaks an op's verifier
  // gives a null module too. The reasons reach the context's diagnostic handlers.
  OwningOpRef<ModuleOp> owning =
      parseSourceString<ModuleOp>(unwrap(module), unwrap(context));
  if (!owning)
    return MlirModule{nullptr};
  // Ownership passes to the caller, who ends it with mlirModuleDestroy. Without the release,
  // `owning` would erase the module on return and leave the handle dangling.
  return MlirModule{owning.release().getOperation()};
}

void mlirModuleDestroy(MlirModule module) {
  // A null handle, as a failed parse returns, is ignored.
  if (ModuleOp op = unwrap(module))
    op->erase();
}

MlirOperation mlirModuleGetOperation(MlirModule module) {
  return wrap(unwrap(module).getOperation());
}

void mlirOperationPrint(MlirOperation op, MlirStringCallback callback,
                        void *userData) {
  // The text may arrive in several pieces, so the callback has to append rather than overwrite.
  detail::CallbackOstream stream(callback, userData);
  unwrap(op)->print(stream);
}

bool mlirOperationVerify(MlirOperation op) {
  return succeeded(verify(unwrap(op)));
}

void mlirDiagnosticPrint(MlirDiagnostic diagnostic, MlirStringCallback callback,
                         void *userData) {
  detail::CallbackOstream stream(callback, userData);
  unwrap(diagnostic).print(stream);
}

static void keepUserData(void *) {}

MlirDiagnosticHandlerID mlirContextAttachDiagnosticHandler(
    MlirContext context, MlirDiagnosticHandler handler, void *userData,
    void (*deleteUserData)(void *)) {
  // unique_ptr calls its deleter for non-null user data, and calling a null function pointer would
  // crash, hence the no-op substitute.
  if (!deleteUserData)
    deleteUserData = keepUserData;
  // The closure owns the user data, so the deleter runs when the engine drops the handler. With
  // null `userData` it never runs.
  return unwrap(context)->getDiagEngine().registerHandler(
      [handler, owned = std::unique_ptr<void, void (*)(void *)>(
                    userData, deleteUserData)](Diagnostic &diagnostic) {
        // Success marks the diagnostic as handled; failure passes it on to handlers registered
        // earlier.
        return unwrap(handler(wrap(diagnostic), owned.get()));
      });
}

void mlirContextDetachDiagnosticHandler(MlirContext context,
                                        MlirDiagnosticHandlerID id) {
  // Destroys the closure, and with it the user data if a deleter was given.
  unwrap(context)->getDiagEngine().eraseHandler(id);
}

} // extern "C"
