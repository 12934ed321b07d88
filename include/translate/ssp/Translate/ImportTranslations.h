//===- ImportTranslations.h - The LLVM IR importers -------------*- C++ -*-===//
//
// Registration of the translations from LLVM IR to problem instances.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_IMPORTTRANSLATIONS_H
#define SSP_TRANSLATE_IMPORTTRANSLATIONS_H

namespace orvane::ssp {

/// `--import-llvm-loops`: LLVM IR (text or bitcode) to one `ModuloProblem`
/// instance per innermost loop.
void registerImportLLVMLoopsTranslation();

/// `--import-llvm-functions`: LLVM IR to one acyclic `Problem` instance per
/// function body.
void registerImportLLVMFunctionsTranslation();

} // namespace orvane::ssp

#endif // SSP_TRANSLATE_IMPORTTRANSLATIONS_H
