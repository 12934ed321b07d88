//===- TranslateOptions.cpp - Options of the ssp translations -------------===//

#include "ssp/Translate/TranslateOptions.h"

llvm::cl::OptionCategory &orvane::ssp::getTranslateOptionCategory() {
  // Named to sort before LLVM's generic options in --help.
  static llvm::cl::OptionCategory category("Drawing and import options");
  return category;
}
