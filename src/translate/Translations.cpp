//===- Translations.cpp - Registering every ssp translation ---------------===//

#include "ssp/Translate/Translations.h"

// Gives the translation names and registers the translations from two separate hand-written lists,
// so an addition has to go into both; the static array keeps the returned view valid after the
// call.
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
