/*===- SSPCAPITest.c - The ssp dialect through MLIR's C API -------*- C -*-===*\
|*                                                                            *|
|* Registers the dialect on a context through its handle, parses a problem   *|
|* instance, verifies and prints it. Also checks that the instance is        *|
|* rejected before registration and that the dialect's own verifier reports  *|
|* through the context's diagnostic handler.                                 *|
|*                                                                            *|
\*===----------------------------------------------------------------------===*/

#include "ssp-c/Dialect.h"

#include "mlir-c/Diagnostics.h"
#include "mlir-c/IR.h"

#include <stdio.h>
#include <string.h>

static const char *const kInstance =
    "ssp.instance @fir of \"ModuloProblem\" [II<2>] {\n"
    "  library {\n"
    "    operator_type @mul [latency<3>]\n"
    "  }\n"
    "  graph {\n"
    "    %0 = operation<@mul> @m0() [t<0>]\n"
    "    operation<@mul>(%0, @m0 [dist<1>]) [t<3>]\n"
    "  }\n"
    "}\n";

/* Parses, but the instance's containment check fails: there is no graph. */
static const char *const kNoGraph = "ssp.instance of \"Problem\" {\n"
                                    "  library {\n"
                                    "  }\n"
                                    "}\n";

typedef struct {
  char data[8192];
  size_t size;
} Buffer;

static void append(MlirStringRef text, void *userData) {
  Buffer *buffer = (Buffer *)userData;
  size_t room = sizeof(buffer->data) - 1 - buffer->size;
  size_t n = text.length < room ? text.length : room;
  memcpy(buffer->data + buffer->size, text.data, n);
  buffer->size += n;
  buffer->data[buffer->size] = '\0';
}

static void clear(Buffer *buffer) {
  buffer->size = 0;
  buffer->data[0] = '\0';
}

static MlirLogicalResult collect(MlirDiagnostic diagnostic, void *userData) {
  mlirDiagnosticPrint(diagnostic, append, userData);
  append(mlirStringRefCreate("\n", 1), userData);
  return mlirLogicalResultSuccess();
}

static int failures = 0;

static void check(int ok, const char *what, const Buffer *context) {
  if (ok)
    return;
  ++failures;
  fprintf(stderr, "FAILED: %s\n", what);
  if (context && context->size)
    fprintf(stderr, "--- got:\n%s---\n", context->data);
}

static int equals(MlirStringRef text, const char *expected) {
  return text.length == strlen(expected) &&
         memcmp(text.data, expected, text.length) == 0;
}

static MlirModule parse(MlirContext context, const char *text) {
  return mlirModuleCreateParse(context, mlirStringRefCreateFromCString(text));
}

int main(void) {
  Buffer diagnostics, printed;
  clear(&diagnostics);
  clear(&printed);

  MlirDialectHandle ssp = mlirGetDialectHandle__ssp__();
  check(equals(mlirDialectHandleGetNamespace(ssp), "ssp"),
        "the handle names the ssp namespace", NULL);

  MlirContext context = mlirContextCreate();
  MlirDiagnosticHandlerID handler =
      mlirContextAttachDiagnosticHandler(context, collect, &diagnostics, NULL);

  /* Without registration the ops are unknown. */
  MlirModule module = parse(context, kInstance);
  check(mlirModuleIsNull(module), "parsing fails before registration", NULL);
  check(strstr(diagnostics.data, "ssp.instance") != NULL,
        "the parser names the unknown op", &diagnostics);
  clear(&diagnostics);

  mlirDialectHandleRegisterDialect(ssp, context);
  MlirDialect dialect = mlirDialectHandleLoadDialect(ssp, context);
  check(!mlirDialectIsNull(dialect), "the dialect loads", NULL);
  check(!mlirDialectIsNull(dialect) &&
            equals(mlirDialectGetNamespace(dialect), "ssp"),
        "the loaded dialect is ssp", NULL);

  module = parse(context, kInstance);
  check(!mlirModuleIsNull(module), "the instance parses", &diagnostics);
  if (!mlirModuleIsNull(module)) {
    MlirOperation op = mlirModuleGetOperation(module);
    check(mlirOperationVerify(op), "the instance verifies", &diagnostics);
    mlirOperationPrint(op, append, &printed);
    check(strstr(printed.data,
                 "ssp.instance @fir of \"ModuloProblem\" [II<2>] {") != NULL,
          "the instance prints with its name, problem and properties",
          &printed);
    check(strstr(printed.data, "operator_type @mul [latency<3>]") != NULL,
          "the operator type prints in short form", &printed);
    check(strstr(printed.data, "operation<@mul>(%0, @m0 [dist<1>]) [t<3>]") !=
              NULL,
          "the dependences print in the operation syntax", &printed);
    mlirModuleDestroy(module);
  }
  check(diagnostics.size == 0, "a valid instance reports nothing",
        &diagnostics);

  module = parse(context, kNoGraph);
  check(mlirModuleIsNull(module), "an instance without graph is rejected",
        NULL);
  check(strstr(diagnostics.data,
               "'ssp.instance' op must contain exactly one 'library' op and "
               "one 'graph' op") != NULL,
        "the containment check reports through the handler", &diagnostics);

  mlirContextDetachDiagnosticHandler(context, handler);
  mlirContextDestroy(context);

  if (failures) {
    fprintf(stderr, "%d check(s) failed\n", failures);
    return 1;
  }
  printf("ssp C API: all checks passed\n");
  return 0;
}
