//===- TranslateOptions.h - Options of the ssp translations -----*- C++ -*-===//
//
// The option category the translations' own flags belong to; a leaf that
// the translations and the driver share.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_TRANSLATEOPTIONS_H
#define SSP_TRANSLATE_TRANSLATEOPTIONS_H

#include "llvm/Support/CommandLine.h"

namespace orvane::ssp {

/// The category of ssp-translate's own options, which its --help lists
/// apart from MLIR's and LLVM's.
llvm::cl::OptionCategory &getTranslateOptionCategory();

} // namespace orvane::ssp

#endif // SSP_TRANSLATE_TRANSLATEOPTIONS_H
