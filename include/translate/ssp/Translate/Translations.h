//===- Translations.h - Registration of the ssp translations ----*- C++ -*-===//
//
// One registration function per translation, for drivers built on
// MlirTranslateMain; `registerAllTranslations` calls every one of them.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_TRANSLATIONS_H
#define SSP_TRANSLATE_TRANSLATIONS_H

#include "ssp/Translate/ExportTranslations.h"
#include "ssp/Translate/ImportTranslations.h"
#include "ssp/Translate/TranslateOptions.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

namespace orvane::ssp {

/// The flags (without dashes) of the translations `registerAllTranslations`
/// registers.
llvm::ArrayRef<llvm::StringRef> getTranslationNames();

/// Every translation of the library, for ssp-translate.
void registerAllTranslations();

} // namespace orvane::ssp

#endif // SSP_TRANSLATE_TRANSLATIONS_H
