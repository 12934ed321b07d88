//===- PolyhedralDependencesTest.cpp - Exact dependences of C kernels -----===//
//
// The kernels of kernels/polyhedral-kernels.c, compiled by clang-22 at build
// time, are asked for the dependences of every pair of accesses of their
// innermost loop. Each answer is compared with the expected one, and with a
// brute-force run of the kernel's C semantics on small sizes: every pair of
// instances that touches one element must be covered by the answer.
//
//===----------------------------------------------------------------------===//

#include "../src/import/PolyhedralDependences.h"

#include "llvm/ADT/StringMap.h"
#include "llvm/Analysis/AliasAnalysis.h"
#include "llvm/Analysis/LoopInfo.h"
#include "llvm/IR/DebugInfoMetadata.h"
#include "llvm/IR/InstIterator.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/LLVMContext.h"
#include "llvm/IR/Module.h"
#include "llvm/IRReader/IRReader.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/SourceMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace orvane::ssp::import;

namespace {

/// What a brute-force run of a kernel records: each access of the innermost
/// loop, by its marker, with the element it touches and the iteration.
class Trace {
public:
  void setIteration(std::vector<int> outer, int inner) {
    this->outer = std::move(outer);
    this->inner = inner;
  }
  void read(const char *marker, const void *element) {
    events.push_back({marker, false, element, outer, inner});
  }
  void write(const char *marker, const void *element) {
    events.push_back({marker, true, element, outer, inner});
  }

  struct Event {
    std::string marker;
    bool writes;
    const void *element;
    std::vector<int> outer;
    int inner;
  };
  std::vector<Event> events;

private:
  std::vector<int> outer;
  int inner = 0;
};

/// An access by its marker and whether it writes, e.g. "xi:W".
using AccessKey = std::string;
AccessKey keyOf(const std::string &marker, bool writes) {
  return marker + (writes ? ":W" : ":R");
}

/// From one access to another (or itself): the distances seen.
using ObservedDependences =
    std::map<std::pair<AccessKey, AccessKey>, std::set<int>>;

/// Every pair of instances, in the order they ran, that touches one element
/// with at least one write, within one run of the innermost loop.
void observe(const Trace &trace, ObservedDependences &observed) {
  std::map<std::pair<std::vector<int>, const void *>, std::vector<size_t>>
      byElement;
  for (size_t i = 0; i < trace.events.size(); ++i)
    byElement[{trace.events[i].outer, trace.events[i].element}].push_back(i);
  for (auto &[element, indices] : byElement)
    for (size_t p = 0; p < indices.size(); ++p)
      for (size_t q = p + 1; q < indices.size(); ++q) {
        const Trace::Event &from = trace.events[indices[p]];
        const Trace::Event &to = trace.events[indices[q]];
        if (from.writes || to.writes)
          observed[{keyOf(from.marker, from.writes),
                    keyOf(to.marker, to.writes)}]
              .insert(to.inner - from.inner);
      }
}

// The replicas of the C kernels; each records what its innermost loop
// touches, with the markers of the C source.

void trsv(Trace &t, int n, int) {
  static double L[16][16], x[16];
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < i; j++) {
      t.setIteration({i}, j);
      t.read("L", &L[i][j]);
      t.read("xj", &x[j]);
      t.write("xi", &x[i]);
    }
  }
}

void fold(Trace &t, int n, int) {
  static double a[32];
  for (int i = 0; i < n; i++) {
    t.setIteration({}, i);
    t.read("high", &a[i + n]);
    t.write("low", &a[i]);
  }
}

void shift(Trace &t, int n, int m) {
  static double buffer[64];
  double *a = buffer + 16;
  for (int i = 0; i < n; i++) {
    t.setIteration({}, i);
    t.read("from", &a[i]);
    t.write("to", &a[i + m]);
  }
}

void stencil(Trace &t, int n, int) {
  static double a[16];
  for (int i = 3; i < n; i++) {
    t.setIteration({}, i);
    t.read("a2", &a[i - 2]);
    t.read("a3", &a[i - 3]);
    t.write("a0", &a[i]);
  }
}

void lu(Trace &t, int n, int) {
  static double A[16][16];
  for (int k = 0; k < n; k++)
    for (int i = k + 1; i < n; i++)
      for (int j = k + 1; j < n; j++) {
        t.setIteration({k, i}, j);
        t.read("Aij", &A[i][j]);
        t.read("Aik", &A[i][k]);
        t.read("Akj", &A[k][j]);
        t.write("Aij", &A[i][j]);
      }
}

void paths(Trace &t, int n, int) {
  static int d[16][16];
  for (int k = 0; k < n; k++)
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        t.setIteration({k, i}, j);
        t.read("dik", &d[i][k]);
        t.read("dkj", &d[k][j]);
        t.read("dij", &d[i][j]);
        t.write("dij", &d[i][j]);
      }
}

void dp(Trace &t, int n, int) {
  static int D[16][16], w[16];
  for (int i = 1; i < n; i++)
    for (int j = 2; j < n; j++) {
      t.setIteration({i}, j);
      t.read("Dup", &D[i - 1][j]);
      t.read("Dleft", &D[i][j - 2]);
      t.read("w", &w[j]);
      t.write("Dij", &D[i][j]);
    }
}

void spans(Trace &t, int n, int) {
  static int D[16][16];
  for (int i = n - 2; i >= 0; i--)
    for (int j = i + 1; j < n; j++) {
      t.setIteration({i}, j);
      t.read("Ddiagonal", &D[i + 1][j - 1]);
      t.read("Dbelow", &D[i + 1][j]);
      t.write("Dspan", &D[i][j]);
    }
}

/// The answer for a pair as text: "independent", or each direction with its
/// kind and range ("*": unbounded), or "? <reason>".
std::string render(const PolyhedralAnswer &answer) {
  if (!answer)
    return "? " + answer.reason;
  const AccessPairDependences &deps = *answer.dependences;
  if (deps.independent())
    return "independent";
  std::string text;
  auto add = [&](const char *direction,
                 const std::optional<PolyhedralDependence> &dep) {
    if (!dep)
      return;
    if (!text.empty())
      text += ", ";
    text += std::string(direction) + " " +
            getMemoryDependenceKindName(dep->kind) + " " +
            std::to_string(dep->smallest) + ".." +
            (dep->largest ? std::to_string(*dep->largest) : "*");
  };
  add("forward", deps.forward);
  add("backward", deps.backward);
  return text;
}

/// The compiled kernels with their analyses.
class PolyhedralKernels : public ::testing::Test {
protected:
  void SetUp() override {
    std::string path = ORVANESSP_POLYHEDRAL_KERNELS_IR;
    if (path.empty())
      GTEST_SKIP() << "clang-22 was not found at configuration time";
    llvm::SMDiagnostic error;
    module = llvm::parseIRFile(path, error, context);
    ASSERT_TRUE(module) << error.getMessage().str();
    readMarkers(ORVANESSP_POLYHEDRAL_KERNELS_SOURCE);

    analyses.registerPass([&] { return passBuilder.buildDefaultAAPipeline(); });
    analyses.registerPass([] { return PolyhedralDependenceAnalysis(); });
    passBuilder.registerModuleAnalyses(moduleAnalyses);
    passBuilder.registerCGSCCAnalyses(cgsccAnalyses);
    passBuilder.registerFunctionAnalyses(analyses);
    passBuilder.registerLoopAnalyses(loopAnalyses);
    passBuilder.crossRegisterProxies(loopAnalyses, analyses, cgsccAnalyses,
                                     moduleAnalyses);
    moduleAnalyses.getResult<llvm::FunctionAnalysisManagerModuleProxy>(*module);
  }

  void readMarkers(const std::string &path) {
    auto buffer = llvm::MemoryBuffer::getFile(path);
    ASSERT_TRUE(bool(buffer)) << path;
    llvm::SmallVector<llvm::StringRef> lines;
    (*buffer)->getBuffer().split(lines, '\n');
    for (unsigned i = 0; i < lines.size(); ++i) {
      size_t at = lines[i].find("// @");
      if (at != llvm::StringRef::npos)
        markers[i + 1] = lines[i].drop_front(at + 4).trim().str();
    }
  }

  /// The innermost loop of a kernel and its accesses in body order, with
  /// their keys.
  struct Kernel {
    llvm::Function *function = nullptr;
    llvm::Loop *loop = nullptr;
    std::vector<std::pair<llvm::Instruction *, AccessKey>> accesses;
  };
  Kernel getKernel(llvm::StringRef name) {
    Kernel kernel;
    kernel.function = module->getFunction(name);
    EXPECT_TRUE(kernel.function) << name.str();
    if (!kernel.function)
      return kernel;
    auto &loops = analyses.getResult<llvm::LoopAnalysis>(*kernel.function);
    for (llvm::Loop *loop : loops.getLoopsInPreorder())
      if (loop->isInnermost()) {
        EXPECT_FALSE(kernel.loop) << name.str() << " has one innermost loop";
        kernel.loop = loop;
      }
    if (!kernel.loop)
      return kernel;
    for (llvm::BasicBlock *block : kernel.loop->getBlocks())
      for (llvm::Instruction &instruction : *block) {
        if (!llvm::isa<llvm::LoadInst, llvm::StoreInst>(instruction))
          continue;
        const llvm::DebugLoc &location = instruction.getDebugLoc();
        unsigned line = location ? location.getLine() : 0;
        EXPECT_TRUE(markers.count(line))
            << name.str() << ": an access without a marker at line " << line;
        kernel.accesses.push_back(
            {&instruction,
             keyOf(markers[line], llvm::isa<llvm::StoreInst>(instruction))});
      }
    return kernel;
  }

  llvm::LLVMContext context;
  std::unique_ptr<llvm::Module> module;
  std::map<unsigned, std::string> markers;
  llvm::PassBuilder passBuilder;
  llvm::LoopAnalysisManager loopAnalyses;
  llvm::FunctionAnalysisManager analyses;
  llvm::CGSCCAnalysisManager cgsccAnalyses;
  llvm::ModuleAnalysisManager moduleAnalyses;
};

struct KernelCase {
  const char *function;
  std::function<void(Trace &, int, int)> replica;
  /// The second parameter's values the replica is run with.
  std::vector<int> parameters;
  /// Per pair "first second" in body order: the rendered answer.
  std::vector<std::pair<std::string, std::string>> expected;
};

// Every pair of accesses with a store, answered exactly, and covering every
// dependence the C semantics shows on sizes up to 12. Arrays of fixed size
// are seen linearized (row * 16 + column) and without bounds on their
// subscripts, so rows 16 apart meet at distances of 16 (j out of its row):
// sound, and never binding.
TEST_F(PolyhedralKernels, AnswersCoverTheCSemantics) {
  const std::vector<KernelCase> cases = {
      // The store into x[i] never meets x[j] (j < i); it accumulates at
      // every distance.
      {"trsv",
       trsv,
       {0},
       {{"L:R xi:W", "independent"},
        {"xj:R xi:W", "independent"},
        {"xi:W xi:W", "forward WAW 1..*"}}},
      // a[i + n] and a[i] never meet, whatever n.
      {"fold",
       fold,
       {0},
       {{"high:R low:W", "independent"}, {"low:W low:W", "independent"}}},
      // a[i + m] with a[i]: m iterations back for m > 0, ahead for m <= 0.
      {"shift",
       shift,
       {-3, -1, 0, 1, 2, 5},
       {{"from:R to:W", "forward WAR 0..*, backward RAW 1..*"},
        {"to:W to:W", "independent"}}},
      {"stencil",
       stencil,
       {0},
       {{"a2:R a0:W", "backward RAW 2..2"},
        {"a3:R a0:W", "backward RAW 3..3"},
        {"a0:W a0:W", "independent"}}},
      // Row k and column k are not written in the innermost loop; row k
      // meets row i only past the end of a row.
      {"lu",
       lu,
       {0},
       {{"Aik:R Aij:W", "independent"},
        {"Akj:R Aij:W", "backward RAW 16..*"},
        {"Aij:R Aij:W", "forward WAR 0..0"},
        {"Aij:W Aij:W", "independent"}}},
      // d[i][k] meets d[i][j] at j == k, d[k][j] at i == k.
      {"paths",
       paths,
       {0},
       {{"dik:R dij:W", "forward WAR 0..*, backward RAW 1..*"},
        {"dkj:R dij:W", "forward WAR 0..*, backward RAW 16..*"},
        {"dij:R dij:W", "forward WAR 0..0"},
        {"dij:W dij:W", "independent"}}},
      // The row above meets this one only past the end of a row.
      {"dp",
       dp,
       {0},
       {{"Dup:R Dij:W", "backward RAW 16..16"},
        {"Dleft:R Dij:W", "backward RAW 2..2"},
        {"w:R Dij:W", "independent"},
        {"Dij:W Dij:W", "independent"}}},
      // The row below meets this one only past the end of a row.
      {"spans",
       spans,
       {0},
       {{"Ddiagonal:R Dspan:W", "forward WAR 15..15"},
        {"Dbelow:R Dspan:W", "forward WAR 16..16"},
        {"Dspan:W Dspan:W", "independent"}}},
  };

  for (const KernelCase &kernelCase : cases) {
    SCOPED_TRACE(kernelCase.function);
    Kernel kernel = getKernel(kernelCase.function);
    ASSERT_TRUE(kernel.loop);
    PolyhedralDependences &polyhedral =
        analyses.getResult<PolyhedralDependenceAnalysis>(*kernel.function);
    EXPECT_EQ(polyhedral.whyNotAnalyzed(kernel.loop), std::nullopt);

    ObservedDependences observed;
    for (int n = 0; n <= 12; ++n)
      for (int parameter : kernelCase.parameters) {
        Trace trace;
        kernelCase.replica(trace, n, parameter);
        observe(trace, observed);
      }

    std::vector<std::pair<std::string, std::string>> answers;
    std::set<std::pair<AccessKey, AccessKey>> covered;
    for (size_t i = 0; i < kernel.accesses.size(); ++i)
      for (size_t j = i; j < kernel.accesses.size(); ++j) {
        auto [first, firstKey] = kernel.accesses[i];
        auto [second, secondKey] = kernel.accesses[j];
        bool writes = llvm::isa<llvm::StoreInst>(first) ||
                      llvm::isa<llvm::StoreInst>(second);
        if (i == j && !llvm::isa<llvm::StoreInst>(first))
          continue;
        PolyhedralAnswer answer = polyhedral.query(kernel.loop, first, second);
        if (writes)
          answers.push_back({firstKey + " " + secondKey, render(answer)});
        ASSERT_TRUE(answer) << answer.reason;
        if (!writes) {
          EXPECT_TRUE(answer.dependences->independent());
          continue;
        }
        // Each observed distance lies within the answer's range.
        auto check = [&](const AccessKey &from, const AccessKey &to,
                         const std::optional<PolyhedralDependence> &dep,
                         int least) {
          auto it = observed.find({from, to});
          if (it == observed.end())
            return;
          covered.insert(it->first);
          for (int distance : it->second) {
            ASSERT_GE(distance, least) << from << " -> " << to;
            ASSERT_TRUE(dep) << from << " -> " << to << " at " << distance;
            EXPECT_LE(dep->smallest, distance) << from << " -> " << to;
            if (dep->largest) {
              EXPECT_GE(*dep->largest, distance) << from << " -> " << to;
            }
          }
        };
        check(firstKey, secondKey, answer.dependences->forward, i == j);
        if (i != j)
          check(secondKey, firstKey, answer.dependences->backward, 1);
      }
    EXPECT_EQ(answers, kernelCase.expected);
    // Every observed dependence is one the answers were checked against.
    for (auto &[pair, distances] : observed)
      EXPECT_TRUE(covered.count(pair))
          << pair.first << " -> " << pair.second << " has no access pair";
  }
}

// Loops outside a static control part say why, for every pair; accesses
// outside the loop, or not loads or stores, are not compared.
TEST_F(PolyhedralKernels, NotAStaticControlPart) {
  const std::vector<std::pair<const char *, const char *>> cases = {
      {"histogram", "not a static control part: non affine access function"},
      {"copy", "not a static control part: possible aliasing"},
  };
  for (auto [name, reason] : cases) {
    SCOPED_TRACE(name);
    Kernel kernel = getKernel(name);
    ASSERT_TRUE(kernel.loop);
    ASSERT_FALSE(kernel.accesses.empty());
    PolyhedralDependences &polyhedral =
        analyses.getResult<PolyhedralDependenceAnalysis>(*kernel.function);
    std::optional<std::string> why = polyhedral.whyNotAnalyzed(kernel.loop);
    ASSERT_TRUE(why);
    EXPECT_TRUE(llvm::StringRef(*why).starts_with(reason)) << *why;
    llvm::Instruction *store = kernel.accesses.back().first;
    PolyhedralAnswer answer = polyhedral.query(kernel.loop, store, store);
    EXPECT_FALSE(answer);
    EXPECT_EQ(answer.reason, *why);
  }
  Kernel copy = getKernel("copy");
  ASSERT_EQ(copy.accesses.size(), 2u);
  EXPECT_EQ(
      analyses.getResult<PolyhedralDependenceAnalysis>(*copy.function)
          .query(copy.loop, copy.accesses[0].first, copy.accesses[1].first)
          .reason,
      "the arrays may alias");

  Kernel trsvKernel = getKernel("trsv");
  ASSERT_TRUE(trsvKernel.loop);
  PolyhedralDependences &polyhedral =
      analyses.getResult<PolyhedralDependenceAnalysis>(*trsvKernel.function);
  llvm::Instruction *store = trsvKernel.accesses.back().first;
  // x[i] /= L[i][i] is in the outer loop only.
  llvm::Instruction *outside = nullptr;
  llvm::Instruction *arithmetic = nullptr;
  for (llvm::Instruction &instruction :
       llvm::instructions(*trsvKernel.function)) {
    if (llvm::isa<llvm::StoreInst>(instruction) &&
        !trsvKernel.loop->contains(&instruction))
      outside = &instruction;
    if (instruction.isBinaryOp() && trsvKernel.loop->contains(&instruction))
      arithmetic = &instruction;
  }
  ASSERT_TRUE(outside && arithmetic);
  EXPECT_EQ(polyhedral.query(trsvKernel.loop, outside, store).reason,
            "the access is not in the loop");
  EXPECT_EQ(polyhedral.query(trsvKernel.loop, arithmetic, store).reason,
            "only loads and stores are compared");
}

} // namespace
