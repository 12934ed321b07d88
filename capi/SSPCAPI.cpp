//===- SSPCAPI.cpp - C API of the ssp dialect -----------------------------===//

#include "ssp-c/Dialect.h"

#include "ssp/SSPDialect.h"

#include "mlir/CAPI/Registration.h"

MLIR_DEFINE_CAPI_DIALECT_REGISTRATION(SSP, ssp, orvane::ssp::SSPDialect)
