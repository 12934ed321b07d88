/*===- Dialect.h - C API of the ssp dialect -----------------------*- C -*-===*\
|*                                                                            *|
|* The registration handle of the ssp dialect for C hosts and language        *|
|* bindings, used with MLIR's C API:                                          *|
|*                                                                            *|
|*   MlirDialectHandle ssp = mlirGetDialectHandle__ssp__();                   *|
|*   mlirDialectHandleRegisterDialect(ssp, context);                          *|
|*                                                                            *|
\*===----------------------------------------------------------------------===*/

#ifndef SSP_C_DIALECT_H
#define SSP_C_DIALECT_H

#include "mlir-c/IR.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares mlirGetDialectHandle__ssp__(void). */
MLIR_DECLARE_CAPI_DIALECT_REGISTRATION(SSP, ssp);

#ifdef __cplusplus
}
#endif

#endif /* SSP_C_DIALECT_H */
