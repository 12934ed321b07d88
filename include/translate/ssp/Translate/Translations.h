//===- Translations.h - Registration of the ssp translations ----*- C++ -*-===//
//
// One registration function per translation, for drivers built on
// MlirTranslateMain; `registerAllTranslations` calls every one of them.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_TRANSLATIONS_H
#define SSP_TRANSLATE_TRANSLATIONS_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/CommandLine.h"

namespace orvane::ssp {

/// The category of ssp-translate's own options, which its --help lists
/// apart from MLIR's and LLVM's.
llvm::cl::OptionCategory &getTranslateOptionCategory();

/// The flags (without dashes) of the translations `registerAllTranslations`
/// registers.
llvm::ArrayRef<llvm::StringRef> getTranslationNames();

/// `--import-llvm-loops`: LLVM IR (text or bitcode) to one `ModuloProblem`
/// instance per innermost loop.
void registerImportLLVMLoopsTranslation();

/// `--import-llvm-functions`: LLVM IR to one acyclic `Problem` instance per
/// function body.
void registerImportLLVMFunctionsTranslation();

/// `--ssp-to-dot`: each instance as a Graphviz digraph, its critical path or
/// RecMII recurrence highlighted.
void registerSSPToDotTranslation();

/// `--ssp-to-html`: one self-contained HTML schedule report per module.
void registerSSPToHtmlTranslation();

/// Every translation of the library, for ssp-translate.
void registerAllTranslations();

} // namespace orvane::ssp

#endif // SSP_TRANSLATE_TRANSLATIONS_H
