//===- ssp-translate.cpp - Translations to and from ssp instances ---------===//

#include "ssp/SSPDialect.h"
#include "ssp/Translate/Translations.h"

#include "mlir/Tools/mlir-translate/MlirTranslateMain.h"

int main(int argc, char **argv) {
  orvane::ssp::registerAllTranslations();
  return mlir::failed(mlir::mlirTranslateMain(
             argc, argv,
             "Translates programs to ssp problem instances and back\n"))
             ? 1
             : 0;
}
