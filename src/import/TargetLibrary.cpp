//===- TargetLibrary.cpp - Loading a target library -----------------------===//

#include "ssp/Import/TargetLibrary.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"

using namespace mlir;
using namespace orvane::ssp;

namespace {
// Generated at configure time from DefaultTarget.mlir.
#include "DefaultTarget.inc"
} // namespace

// Turns a target description into a module and hands out the two libraries in it. The text comes
// from a built-in string when no path is given, otherwise from a file or standard input. Loading
// succeeds only if the module's top level holds exactly one library of each kind, which is the
// shape the two getters need to return a non-null op.
llvm::StringRef sched::getDefaultTargetSource() { return kDefaultTargetSource; }

// Searches only the ops directly in the module body, not nested ones. Zero matches and several
// both give a null op, so callers must check the result.
template <typename OpTy> static OpTy getSingle(ModuleOp target) {
  auto ops = target.getBody()->getOps<OpTy>();
  // The empty test must come first, since `std::next` may not advance an end iterator.
  if (ops.empty() || std::next(ops.begin()) != ops.end())
    return nullptr;
  return *ops.begin();
}

OperatorLibraryOp sched::getTargetOperatorLibrary(ModuleOp target) {
  return getSingle<OperatorLibraryOp>(target);
}

ResourceLibraryOp sched::getTargetResourceLibrary(ModuleOp target) {
  return getSingle<ResourceLibraryOp>(target);
}

OwningOpRef<ModuleOp> sched::loadTargetLibrary(MLIRContext *context,
                                               llvm::StringRef path) {
  // Loaded up front so that parsing does not depend on the caller having registered the dialect.
  context->getOrLoadDialect<SSPDialect>();
  ParserConfig config(context);
  OwningOpRef<ModuleOp> module;
  if (path.empty()) {
    module = parseSourceString<ModuleOp>(getDefaultTargetSource(), config,
                                         "DefaultTarget.mlir");
  } else {
    // A path of `-` reads standard input.
    llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer =
        llvm::MemoryBuffer::getFileOrSTDIN(path, /*IsText=*/true);
    if (std::error_code error = buffer.getError()) {
      emitError(UnknownLoc::get(context))
          << "cannot open target library '" << path << "': " << error.message();
      return nullptr;
    }
    auto sourceMgr = std::make_shared<llvm::SourceMgr>();
    sourceMgr->AddNewSourceBuffer(std::move(*buffer), llvm::SMLoc());
    module = parseSourceFile<ModuleOp>(sourceMgr, config);
  }
  // The parser has already reported its error through the context's diagnostics.
  if (!module)
    return nullptr;

  auto count = [&](auto ops) { return std::distance(ops.begin(), ops.end()); };
  Block *body = module->getBody();
  // Counts of 0 and 2 both fail, and the owning reference then destroys the parsed module on
  // return.
  if (count(body->getOps<OperatorLibraryOp>()) != 1 ||
      count(body->getOps<ResourceLibraryOp>()) != 1) {
    emitError(module->getLoc())
        << "a target library holds one 'ssp.library' of operator types and "
           "one 'ssp.resource' of resource types at its top level";
    return nullptr;
  }
  return module;
}
