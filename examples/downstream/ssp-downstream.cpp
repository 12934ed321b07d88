//===- ssp-downstream.cpp - Building a problem instance in C++ ------------===//
//
// Builds a small modulo scheduling problem through the C++ API of the ssp
// dialect, verifies and prints it, then writes it to bytecode in memory, reads
// it back and checks that the copy prints the same. Exits non-zero on any
// failure.
//
//===----------------------------------------------------------------------===//

#include "ssp/SSPAttributes.h"
#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"

#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/raw_ostream.h"

#include <string>

using namespace mlir;
namespace ssp = orvane::ssp;

/// Builds
///   ssp.instance @fir of "ModuloProblem" [II<2>] {
///     library { operator_type @load [latency<1>]
///               operator_type @mul [latency<3>] }
///     resource { resource_type @port [limit<1>] }
///     graph {
///       %x = operation<@load> @x() uses[@port] [t<0>]
///       %p = operation<@mul> @p(%x [#ssp.dist<0>]) [t<1>]
///       operation<@mul>(%p, @x [dist<1>]) [t<4>]
///     }
///   }
static ssp::InstanceOp buildFir(OpBuilder &b, Location loc) {
  MLIRContext *ctx = b.getContext();
  auto props = [&](ArrayRef<Attribute> attrs) { return b.getArrayAttr(attrs); };

  auto instance = ssp::InstanceOp::create(
      b, loc, b.getStringAttr("ModuloProblem"),
      props({ssp::InitiationIntervalAttr::get(ctx, 2)}));
  instance.setSymName("fir");

  OpBuilder::InsertionGuard guard(b);
  b.setInsertionPointToEnd(&instance.getBody().front());

  auto library = ssp::OperatorLibraryOp::create(b, loc);
  b.setInsertionPointToEnd(&library.getBody().front());
  ssp::OperatorTypeOp::create(b, loc, "load",
                              props({ssp::LatencyAttr::get(ctx, 1)}));
  ssp::OperatorTypeOp::create(b, loc, "mul",
                              props({ssp::LatencyAttr::get(ctx, 3)}));

  b.setInsertionPointAfter(library);
  auto resources = ssp::ResourceLibraryOp::create(b, loc);
  b.setInsertionPointToEnd(&resources.getBody().front());
  ssp::ResourceTypeOp::create(b, loc, "port",
                              props({ssp::LimitAttr::get(ctx, 1)}));

  b.setInsertionPointAfter(resources);
  auto graph = ssp::DependenceGraphOp::create(b, loc);
  b.setInsertionPointToEnd(&graph.getBody().front());

  auto opr = [&](StringRef name) {
    return ssp::LinkedOperatorTypeAttr::get(ctx,
                                            FlatSymbolRefAttr::get(ctx, name));
  };
  auto x = ssp::OperationOp::create(
      b, loc, /*numResults=*/1, ValueRange(), b.getStringAttr("x"),
      /*dependences=*/nullptr,
      props({opr("load"),
             ssp::LinkedResourceTypesAttr::get(
                 ctx, props({FlatSymbolRefAttr::get(ctx, "port")})),
             ssp::StartTimeAttr::get(ctx, 0)}));
  // A def-use dependence on %x with a property array.
  auto p = ssp::OperationOp::create(
      b, loc, 1, x->getResults(), b.getStringAttr("p"),
      props({ssp::DependenceAttr::get(
          ctx, 0, nullptr, props({ssp::DistanceAttr::get(ctx, 0)}))}),
      props({opr("mul"), ssp::StartTimeAttr::get(ctx, 1)}));
  // An SSA operand and an auxiliary dependence on @x, numbered after it.
  ssp::OperationOp::create(
      b, loc, 0, p->getResults(), nullptr,
      props(
          {ssp::DependenceAttr::get(ctx, 1, FlatSymbolRefAttr::get(ctx, "x"),
                                    props({ssp::DistanceAttr::get(ctx, 1)}))}),
      props({opr("mul"), ssp::StartTimeAttr::get(ctx, 4)}));
  return instance;
}

static std::string print(Operation *op) {
  std::string text;
  llvm::raw_string_ostream os(text);
  op->print(os);
  return text;
}

static int fail(const llvm::Twine &message) {
  llvm::errs() << "ssp-downstream: " << message << "\n";
  return 1;
}

int main() {
  MLIRContext ctx;
  ctx.loadDialect<ssp::SSPDialect>();
  OpBuilder b(&ctx);
  Location loc = UnknownLoc::get(&ctx);

  OwningOpRef<ModuleOp> module = ModuleOp::create(loc);
  b.setInsertionPointToEnd(module->getBody());
  ssp::InstanceOp instance = buildFir(b, loc);

  if (failed(verify(*module)))
    return fail("the built instance does not verify");
  if (!instance.getOperatorLibrary() || !instance.getResourceLibrary() ||
      !instance.getDependenceGraph())
    return fail("instance getters do not find the libraries and the graph");

  std::string text = print(*module);
  llvm::outs() << text;

  // The text parses back to the same instance.
  OwningOpRef<ModuleOp> parsed = parseSourceString<ModuleOp>(text, &ctx);
  if (!parsed)
    return fail("the printed instance does not parse");
  if (print(*parsed) != text)
    return fail("the parsed instance prints differently:\n" + print(*parsed));

  // Bytecode round trip in memory.
  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  if (failed(writeBytecodeToFile(*module, os)))
    return fail("writing bytecode failed");
  Block block;
  ParserConfig config(&ctx);
  if (failed(readBytecodeFile(llvm::MemoryBufferRef(bytes, "fir.mlirbc"),
                              &block, config)))
    return fail("reading bytecode failed");
  if (!llvm::hasSingleElement(block) || !isa<ModuleOp>(block.front()))
    return fail("the bytecode does not hold one module");
  // Detached, so that it prints as a top-level op like the original.
  OwningOpRef<ModuleOp> copy = cast<ModuleOp>(block.front());
  copy.get()->remove();
  if (failed(verify(*copy)))
    return fail("the bytecode copy does not verify");
  if (print(*copy) != text)
    return fail("the bytecode copy prints differently:\n" + print(*copy));

  llvm::outs() << "bytecode round trip: " << bytes.size()
               << " bytes, identical print\n";
  return 0;
}
