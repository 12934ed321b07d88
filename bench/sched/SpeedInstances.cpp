//===- SpeedInstances.cpp - The instances of the speed suite --------------===//

#include "SpeedSuite.h"

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <cmath>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::bench;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

static const SpeedFamily kFamilies[] = {
    {"dag", ProblemKind::Basic, {"asap", "sdc/clp", "sdc/lemon"}, 1000000},
    {"shared", ProblemKind::SharedOperatorsProblem, {"list"}, 1000000},
    {"chain",
     ProblemKind::ChainingProblem,
     {"asap", "sdc/clp", "sdc/lemon"},
     1000000},
    {"loop", ProblemKind::ModuloProblem, {"ims"}, 100000},
    {"loop-cyclic", ProblemKind::CyclicProblem, {"asap", "ims"}, 100000},
    // Memory ports and multipliers of one unit each, one short recurrence
    // per 50 operations and memory dependences between nearby stores and
    // loads: the II is ResMII, far above RecMII, and IMS places every
    // operation against a full reservation table.
    {"loop-resmii", ProblemKind::ModuloProblem, {"ims"}, 100000},
    // The same, with memory dependences anywhere in the body: they join
    // most of it into one recurrence of RecMII just above ResMII, so that a
    // recurrence without slack meets a reservation table without room.
    {"loop-tight", ProblemKind::ModuloProblem, {"ims"}, 100000},
};

llvm::ArrayRef<SpeedFamily> schedbench::getSpeedFamilies() { return kFamilies; }

GenInstance schedbench::makeSpeedInstance(const SpeedFamily &family,
                                          unsigned n) {
  if (!sched::isChaining(family.kind) && sched::isCyclic(family.kind)) {
    LoopOptions options;
    options.numOperations = n;
    options.kind = family.kind;
    options.numRecurrences = 4 + n / 200;
    options.maxRecurrenceLength = 6;
    options.numMemoryDependences = 2 + n / 500;
    // Limits that keep the II near a tenth of the loop at every size.
    options.seed = 77;
    if (StringRef(family.name) == "loop-resmii" ||
        StringRef(family.name) == "loop-tight") {
      options.numRecurrences = n / 50;
      options.numMemoryDependences = n / 100;
      options.memoryLimit = 1;
      options.multiplierLimit = 1;
      options.limitAlus = true;
      if (StringRef(family.name) == "loop-resmii")
        options.memoryReach = 50;
    }
    GenInstance instance = generateLoop(options);
    return instance;
  }
  unsigned width = std::max(4u, unsigned(std::sqrt(double(n)) / 2));
  return generateLayeredDag(n, width, family.kind, 4242);
}

std::string schedbench::makeAffineFunction(unsigned loops) {
  std::string text;
  llvm::raw_string_ostream os(text);
  os << "func.func @kernels(%a: memref<1024xf32>, %b: memref<1024xf32>, "
        "%c: memref<1024xf32>) {\n";
  for (unsigned l = 0; l < loops; ++l) {
    os << "  %init" << l << " = arith.constant " << l << ".0 : f32\n";
    os << "  %r" << l << " = affine.for %i = 2 to 1024 iter_args(%acc = %init"
       << l << ") -> (f32) {\n"
       << "    %x = affine.load %a[%i - 2] : memref<1024xf32>\n"
       << "    %y = affine.load %b[%i] : memref<1024xf32>\n"
       << "    %p = arith.mulf %x, %y : f32\n"
       << "    %s = arith.addf %acc, %p : f32\n"
       << "    affine.store %s, %a[%i] : memref<1024xf32>\n"
       << "    affine.store %p, %c[%i] : memref<1024xf32>\n"
       << "    affine.yield %s : f32\n"
       << "  }\n";
  }
  os << "  return\n}\n";
  os.flush();
  return text;
}
