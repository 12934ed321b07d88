//===- Translations.cpp - Registering every ssp translation ---------------===//

#include "ssp/Translate/Translations.h"

void orvane::ssp::registerAllTranslations() {
  registerImportLLVMLoopsTranslation();
  registerImportLLVMFunctionsTranslation();
  registerSSPToDotTranslation();
  registerSSPToHtmlTranslation();
}
