//===- ssp-translate.cpp - Translations to and from ssp instances ---------===//
//
// MLIR's translation driver with a help that starts with what this tool is
// for: --help shows the translations, the basic input and output options and
// this project's options; every other option (MLIR's printer and context
// options, LLVM's internal ones) is hidden and listed by --help-hidden.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPDialect.h"
#include "ssp/Translate/Translations.h"

#include "mlir/IR/AsmState.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Support/Timing.h"
#include "mlir/Tools/mlir-translate/MlirTranslateMain.h"
#include "mlir/Tools/mlir-translate/Translation.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/raw_ostream.h"

/// Hides every option registered so far that is not one of ours. The
/// driver's own options (input, -o, the translations, ...) are registered
/// when `mlirTranslateMain` runs, after this, and stay visible.
static void hideUnrelatedOptions() {
  llvm::cl::OptionCategory &ours = orvane::ssp::getTranslateOptionCategory();
  for (auto &entry : llvm::cl::getRegisteredOptions()) {
    llvm::cl::Option *option = entry.second;
    if (llvm::is_contained(option->Categories, &ours))
      continue;
    // --help and --version live in the generic category.
    if (option->ArgStr.starts_with("help") || option->ArgStr == "version")
      continue;
    if (option->getOptionHiddenFlag() == llvm::cl::NotHidden)
      option->setHiddenFlag(llvm::cl::Hidden);
  }
}

/// Does the command line name a translation, or ask for help or the
/// version (which need none)? A response file may name one too.
static bool namesTranslation(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    llvm::StringRef arg = argv[i];
    if (arg.starts_with("@"))
      return true;
    if (!arg.consume_front("-"))
      continue;
    arg.consume_front("-");
    if (arg.starts_with("help") || arg == "h" || arg == "version" ||
        llvm::is_contained(orvane::ssp::getTranslationNames(), arg))
      return true;
  }
  return false;
}

int main(int argc, char **argv) {
  orvane::ssp::registerAllTranslations();
  // Registered here already (registering again is a no-op), so that they
  // can be hidden before the driver parses the command line.
  mlir::registerAsmPrinterCLOptions();
  mlir::registerMLIRContextCLOptions();
  mlir::registerTranslationCLOptions();
  mlir::registerDefaultTimingManagerCLOptions();
  hideUnrelatedOptions();

  if (!namesTranslation(argc, argv)) {
    llvm::errs() << "ssp-translate: give one translation:";
    llvm::interleave(
        orvane::ssp::getTranslationNames(), llvm::errs(),
        [](llvm::StringRef name) { llvm::errs() << " --" << name; }, ",");
    llvm::errs() << " (--help lists the options)\n";
    return 1;
  }
  return mlir::failed(mlir::mlirTranslateMain(
             argc, argv,
             "Translates programs to ssp problem instances and back\n"))
             ? 1
             : 0;
}
