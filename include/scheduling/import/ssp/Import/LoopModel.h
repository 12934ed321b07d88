//===- LoopModel.h - What the importers know about a loop -------*- C++ -*-===//
//
// The one model both front ends (LLVM IR, MLIR affine/scf) fill in: the
// operations of a loop body (or function body), the arrays they access, the
// dependences between them with where each comes from, and the loop's
// identity and trip count. `TargetModel` says what the target offers
// (operator types, resource types, a memory per array); `buildLoopProblem`
// and `materializeLoop` turn a model into a problem view and an
// `ssp.instance` over `materializeProblem`. Neither front end builds
// instances on its own.
//
// Instances carry their loop as discardable attributes (see
// docs/import.md): `ssp.loop` on the `ssp.instance`, `ssp.assumed` on an
// operation with assumed incoming memory dependences.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_IMPORT_LOOPMODEL_H
#define SSP_IMPORT_LOOPMODEL_H

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ProblemIR.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Support/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace orvane::ssp::import {

//===----------------------------------------------------------------------===//
// Naming
//===----------------------------------------------------------------------===//

/// A symbol name from any text: letters, digits and '_', not starting with
/// a digit.
std::string sanitizeName(llvm::StringRef name);

/// Hands out names unique within one scope: the base itself while free,
/// then `<base>_0`, `<base>_1`, ...; with `numbered`, `<base>0`,
/// `<base>1`, ... (for unnamed values).
class NameTable {
public:
  std::string unique(llvm::StringRef base, bool numbered = false);
  bool contains(llvm::StringRef name) const { return used.contains(name); }

private:
  llvm::StringSet<> used;
  llvm::StringMap<unsigned> counters;
};

/// The instance name of a loop: `<function>_l<line>` when the header's
/// source line is known, else `<function>_<fallback>` (a block name).
std::string getLoopInstanceName(llvm::StringRef function, unsigned line,
                                llvm::StringRef fallback);

//===----------------------------------------------------------------------===//
// Dependences and their provenance
//===----------------------------------------------------------------------===//

/// Which analysis proved a memory dependence (or its absence), or that it
/// was assumed.
enum class DependenceOrigin {
  Polyhedral,
  DependenceAnalysis,
  AffineAnalysis,
  /// Declared by the program (`llvm.loop.parallel_accesses`): no dependence
  /// carried by the loop.
  Declared,
  Assumed,
};

/// "proven (polyhedral)", "proven (DependenceAnalysis)", "proven (affine
/// analysis)", "declared (parallel accesses)" or "assumed: <reason>".
std::string describeProvenance(DependenceOrigin origin, llvm::StringRef reason);

/// The discardable attribute on an operation that names, per source
/// operation, the analysis that proved each incoming memory dependence:
/// "polyhedral", "DependenceAnalysis" or "affine analysis", with the range
/// of a distance that varies ("polyhedral, distances 2..5", "polyhedral,
/// distances 1 and up").
constexpr llvm::StringLiteral kProvenDependencesAttr = "ssp.proven";

/// Why a memory dependence was assumed, in the words `ssp.assumed` and the
/// explanations use.
namespace reason {
constexpr llvm::StringLiteral kMayAlias = "the arrays may alias";
constexpr llvm::StringLiteral kNotAnalyzed =
    "the accesses could not be analyzed";
constexpr llvm::StringLiteral kUnknownDistance = "the distance is unknown";
constexpr llvm::StringLiteral kVolatile = "the accesses are volatile";
} // namespace reason

/// Long distances make no difference to any schedule but could overflow a
/// scheduler's arithmetic; a shorter distance is the stronger constraint.
constexpr int64_t kMaxDistance = 1 << 20;

/// One memory dependence between two accesses of a loop, as a source of
/// dependences (DependenceAnalysis, a polyhedral analysis, MLIR's affine
/// analysis) reports it: from the access that runs first to the one that
/// runs later, `minDistance` iterations of the loop apart (0: within one
/// iteration, in program order). A distance that varies is recorded as its
/// smallest (the binding constraint) with its largest, when bounded, in
/// `maxDistance`.
struct MemoryDependence {
  /// True when the dependence goes from the access earlier in program order
  /// to the later one; false for the reverse (a later access of an earlier
  /// iteration).
  bool forward = true;
  int64_t minDistance = 0;
  std::optional<int64_t> maxDistance;
  DependenceOrigin origin = DependenceOrigin::Assumed;
  /// For an assumed dependence, why (see `reason`).
  std::string reason;
};

/// What a source says about one pair of accesses: the dependences between
/// them (none: proven independent), or that it cannot tell, for the next
/// source to answer.
struct PairDependences {
  bool known = false;
  llvm::SmallVector<MemoryDependence, 2> dependences;
  /// The analysis that answered, for a pair it proved independent.
  DependenceOrigin origin = DependenceOrigin::Assumed;
  /// When not `known`: why this source cannot tell, to go with what a later
  /// source assumes.
  std::string whyUnknown;
};

//===----------------------------------------------------------------------===//
// The loop model
//===----------------------------------------------------------------------===//

/// An array the body accesses: a distinct underlying object (LLVM: an
/// argument, global or alloca; MLIR: a memref value), or the fallback for
/// accesses whose object is unknown.
struct Array {
  /// As the user knows it: the debug-info variable name, else the IR name.
  std::string name;
  bool isFallback = false;
};

struct LoopOperation {
  std::string name;
  /// The operator type's name in the target.
  std::string operatorType;
  /// The array a load or store accesses, as an index into
  /// `LoopModel::arrays`; kNone for other operations.
  unsigned array = sched::kNone;
  bool hasResult = true;
  mlir::Location location;
};

struct LoopDependence {
  enum class Kind {
    /// An SSA value of the same iteration: an operand.
    Value,
    /// An SSA value carried over the back edge(s).
    Carried,
    /// Two accesses that may touch the same element.
    Memory,
  };
  unsigned source;
  unsigned target;
  unsigned distance = 0;
  Kind kind = Kind::Value;
  /// Memory dependences: the largest distance, when it varies and is
  /// bounded, and where the dependence comes from.
  std::optional<int64_t> maxDistance;
  DependenceOrigin origin = DependenceOrigin::Assumed;
  std::string reason;

  bool isAssumed() const {
    return kind == Kind::Memory && origin == DependenceOrigin::Assumed;
  }
};

/// How often the loop body runs.
struct TripCount {
  enum class Kind { Unknown, Constant, Expression };
  Kind kind = Kind::Unknown;
  uint64_t constant = 0;
  /// For `Expression`: the count in the function's arguments, e.g. "n - 1".
  std::string expression;
};

/// Where a loop is, as the user knows it.
struct LoopIdentity {
  std::string function;
  /// The header's source line; 0 when unknown.
  unsigned line = 0;
  /// The C label on the loop, else `<function>:<line>` (or the instance
  /// name without a line).
  std::string name;
  /// 1 for a loop at the function's top level.
  unsigned depth = 1;
  /// The enclosing loop's name; empty at depth 1.
  std::string parent;
  /// The loops around this one, from its parent outwards.
  struct OuterLoop {
    std::string name;
    unsigned line = 0;
    TripCount tripCount;
  };
  std::vector<OuterLoop> outer;
};

/// One loop (or function body) as the front ends see it.
struct LoopModel {
  std::string instanceName;
  /// A cyclic `ModuloProblem` for a loop, an acyclic `Problem` for a
  /// function body.
  bool isLoop = true;
  mlir::Location location;
  std::optional<LoopIdentity> identity;
  TripCount tripCount;

  std::vector<Array> arrays;
  std::vector<LoopOperation> operations;
  /// At most one of each kind per ordered pair of operations; for memory,
  /// the smallest distance.
  std::vector<LoopDependence> dependences;

  explicit LoopModel(mlir::Location location) : location(location) {}

  unsigned addOperation(LoopOperation operation);
  unsigned addArray(Array array);
  /// Adds a dependence. Of the auxiliary ones (carried, memory) on one
  /// pair, the one of the smaller distance stays, and of equal distances a
  /// proven one over an assumed one; a value dependence (distance 0) makes
  /// them all redundant.
  void addDependence(LoopDependence dependence);
  /// Drops the dependences made redundant; call once the dependences are
  /// all added, before building.
  void finalize();

private:
  /// Per (source, target, is-a-value-dependence): the index in
  /// `dependences`.
  llvm::DenseMap<std::tuple<unsigned, unsigned, unsigned>, unsigned> indexOf;
  std::vector<bool> redundant;
};

/// What `ssp.proven` says of a proven memory dependence.
std::string describeProvenDependence(const LoopDependence &dependence);

//===----------------------------------------------------------------------===//
// The target model
//===----------------------------------------------------------------------===//

/// How loads and stores map onto memories.
enum class MemoryMode {
  /// A memory per array, each with its ports (a dual-port block RAM by
  /// default).
  PerArray,
  /// All accesses share one pool of ports, `@mem_port`.
  Shared,
};

/// Options of the importers that shape the instances, common to both front
/// ends.
struct TargetOptions {
  MemoryMode memoryMode = MemoryMode::PerArray;
  /// Ports of named arrays, over the target's.
  llvm::StringMap<unsigned> memoryPorts;
};

/// Parses `--memory-ports` text, "NAME:N,NAME:N"; an error for an entry
/// without a name or with a port count that is not a positive number.
llvm::Expected<llvm::StringMap<unsigned>>
parseMemoryPorts(llvm::StringRef text);

/// Parses `--memory` text: "array" or "shared".
llvm::Expected<MemoryMode> parseMemoryMode(llvm::StringRef text);

/// The resource type every memory access uses in shared mode, and the
/// limit of which is every memory's default port count.
constexpr llvm::StringLiteral kSharedMemoryName = "mem_port";
/// Prefix of a memory resource per array: `@mem_<array>`.
constexpr llvm::StringLiteral kMemoryPrefix = "mem_";
/// The memory of accesses whose array is unknown.
constexpr llvm::StringLiteral kFallbackArrayName = "unknown";
/// Ports of a memory when the target does not say: a dual-port block RAM.
constexpr unsigned kDefaultMemoryPorts = 2;

/// The target's operator and resource types with the resource each operator
/// type uses. Read-only once built.
class TargetModel {
public:
  /// `target` must outlive this object and hold one `ssp.library` and one
  /// `ssp.resource` (as `loadTargetLibrary` guarantees).
  TargetModel(mlir::ModuleOp target, TargetOptions options = {});

  OperatorLibraryOp getOperatorLibrary() const { return operatorLibrary; }
  ResourceLibraryOp getResourceLibrary() const { return resourceLibrary; }
  const TargetOptions &getOptions() const { return options; }

  bool hasOperatorType(llvm::StringRef name) const {
    return operatorTypes.count(name);
  }
  /// The first of the comma-separated `candidates` the target defines.
  std::optional<llvm::StringRef>
  resolveOperatorType(llvm::StringRef candidates) const;
  /// The resource type, other than memory, an operator type uses (`mul`
  /// and `fmul` a `dsp`), when the target defines one.
  std::optional<llvm::StringRef> getUnitOf(llvm::StringRef operatorType) const;
  /// The memory ports of an array: `--memory-ports`, else the target's
  /// resource type `@mem_<array>`, else the limit of `@mem_port`, else 2.
  unsigned getMemoryPorts(llvm::StringRef array) const;

  /// Checks that every `--memory-ports` name is one of `arrays`; the error
  /// lists the arrays.
  llvm::Error checkMemoryPortNames(const llvm::StringSet<> &arrays) const;

private:
  OperatorLibraryOp operatorLibrary;
  ResourceLibraryOp resourceLibrary;
  TargetOptions options;
  llvm::StringMap<OperatorTypeOp> operatorTypes;
  llvm::StringMap<ResourceTypeOp> resourceTypes;
};

//===----------------------------------------------------------------------===//
// The instance builder
//===----------------------------------------------------------------------===//

/// The problem view of `model`: copies of the operator types its operations
/// use and of the resource types they need, in the target's order, then the
/// memories (one per array, or the shared pool), then one operation per
/// model operation. Fails when the target lacks an operator type.
llvm::Expected<std::unique_ptr<sched::Problem>>
buildLoopProblem(const LoopModel &model, const TargetModel &target);

/// The arrays a memory dependence of `model` joins, as remarks name them:
/// "array 'x'", or "arrays 'y' and 'x'" (source first).
std::string describeDependenceArrays(const LoopModel &model,
                                     const LoopDependence &dependence);

/// The name of the memory resource of array `index` of `model`, as the
/// problem view names it.
std::string getMemoryName(const LoopModel &model, unsigned array,
                          const TargetModel &target);

/// Writes `model` as an `ssp.instance` at the builder's insertion point:
/// the view of `buildLoopProblem`, operations at their locations,
/// `ssp.assumed` on operations with assumed memory dependences and
/// `ssp.loop` on the instance. `remark`, when set, is called for each
/// assumed dependence.
llvm::Expected<InstanceOp> materializeLoop(
    mlir::OpBuilder &builder, const LoopModel &model, const TargetModel &target,
    const std::function<void(const LoopDependence &)> &remark = nullptr);

/// The discardable attribute on an instance that names its loop.
using sched::kLoopAttr;

/// The `ssp.loop` dictionary of an identity and trip count.
mlir::DictionaryAttr buildLoopAttr(mlir::MLIRContext *context,
                                   const LoopIdentity &identity,
                                   const TripCount &tripCount);

} // namespace orvane::ssp::import

#endif // SSP_IMPORT_LOOPMODEL_H
