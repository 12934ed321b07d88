//===- Translations.cpp - Registering every ssp translation ---------------===//

#include "ssp/Translate/Translations.h"

// Names the translations, registers them, and holds the category that marks an option as the
// project's own. The name list is kept by hand and ssp-translate checks the command line against
// it before MLIR's driver runs, so a translation must be both registered and listed.
llvm::cl::OptionCategory &orvane::ssp::getTranslateOptionCategory() {
  // Named to sort before LLVM's generic options in --help.
  static llvm::cl::OptionCategory category("Drawing and import options");
  return category;
}

llvm::ArrayRef<llvm::StringRef> orvane::ssp::getTranslationNames() {
  static const llvm::StringRef names[] = {"import-llvm-loops",
                                          "import-llvm-functions", "ssp-to-dot",
                                          "ssp-to-html"};
  return names;
}

void orvane::ssp::registerAllTranslations() {
  registerImportLLVMLoopsTranslation();
  registerImportLLVMFunctionsTranslation();
  registerSSPToDotTranslation();
  registerSSPToHtmlTranslation();
}
