//===- ExportedInstance.h - An instance as DOT and HTML show it -*- C++ -*-===//
//
// Both exports draw the same things: every `ssp.instance` of a module, read
// through the typed view, checked (and its solution verified) first, with its
// bounds and its critical edges (ExportText.h escapes its text).
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_EXPORTEDINSTANCE_H
#define SSP_TRANSLATE_EXPORTEDINSTANCE_H

#include "ExportText.h"

#include "ssp/Scheduling/Bounds.h"
#include "ssp/Scheduling/Explain.h"
#include "ssp/Scheduling/InstanceAnalysis.h"
#include "ssp/Scheduling/Problem.h"

#include "mlir/Support/LLVM.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ssp::exporter {

//===----------------------------------------------------------------------===//
// Instances
//===----------------------------------------------------------------------===//

/// One instance of the module, ready to draw.
struct ExportedInstance {
  std::unique_ptr<sched::Problem> problem;
  /// Its analyses: bounds, latency, stages, registers, what binds the II
  /// and the latency (or MII and the critical path without a solution), and
  /// the dependences that were assumed.
  std::unique_ptr<sched::InstanceAnalysis> analysis;
  /// "@name", or "instance #k" for an unnamed one.
  std::string title;
  /// Fill colour per operator type (see `assignOperatorTypeColors`).
  std::vector<std::string> typeColors;
  /// Operator types the operations use.
  unsigned numUsedTypes = 0;
  /// Every operation has a start time (and a cyclic model an II), and the
  /// solution verified.
  bool scheduled = false;

  const sched::Bounds &getBounds() const { return analysis->getBounds(); }
  /// The latency of a complete solution.
  std::optional<unsigned> getLatency() const {
    return scheduled ? analysis->getLatency() : std::nullopt;
  }
  const sched::Explanation &getExplanation() const {
    return analysis->getExplanation();
  }
  llvm::ArrayRef<sched::AssumedDependence> getAssumed() const {
    return analysis->getAssumed();
  }
};

/// Options both exports take from the command line.
struct ExportOptions {
  /// The cycle time the chaining models are verified against.
  std::optional<double> cycleTime;
  /// Draw only the instance of this name (`name`, `@name`, or `#k` for the
  /// k-th instance of the module).
  std::optional<std::string> instance;
};

/// Registers the command-line options the exports share (once).
void registerExportOptions();
ExportOptions getExportOptions();

/// Writes the instances one export collected.
using InstanceWriter = void (*)(llvm::raw_ostream &os,
                                const std::vector<ExportedInstance> &instances);

/// Registers the export `name` (once) with the shared options: it collects
/// the instances under the root as `collectInstances` does and hands them to
/// `write`. `description` must outlive the registration (a literal).
void registerExportTranslation(llvm::StringRef name,
                               llvm::StringRef description,
                               InstanceWriter write);

/// Reads, checks and verifies every instance under `root`, in order, or the
/// one `options.instance` names (an error listing the instances when none
/// has that name). An instance that does not pass is reported at the op the
/// violation names and left out; the result is failure when any was left
/// out.
mlir::LogicalResult collectInstances(mlir::Operation *root,
                                     const ExportOptions &options,
                                     std::vector<ExportedInstance> &instances);

/// The binding constraint in words, for a report's header: what sets the II
/// and what sets the latency, in one or two sentences; empty when there is
/// nothing to say.
std::string describeBindingConstraint(const ExportedInstance &view);

/// "@mem_port, @dsp" for the units an operation takes, or `none`.
std::string getResourceList(const sched::Problem &problem, unsigned op,
                            llvm::StringRef none);

/// Where an operation comes from ("fir.c:12:5"), empty when unknown.
std::string describeSourceLocation(const ExportedInstance &view,
                                   unsigned operation);

/// A fill colour per operator type, the same in both exports: the types the
/// operations use get pairwise distinct colours in library order, first
/// from a qualitative palette of 16 light colours (dark text stays
/// readable on each), then from a golden-angle sequence of hues. Types no
/// operation uses get none (empty).
std::vector<std::string>
assignOperatorTypeColors(const sched::Problem &problem);

/// The fill of an operation without an operator type.
inline constexpr llvm::StringLiteral kNoTypeColor = "#ffffff";

/// The fill colour of `operation` in `view`.
llvm::StringRef getOperationColor(const ExportedInstance &view,
                                  unsigned operation);

} // namespace orvane::ssp::exporter

#endif // SSP_TRANSLATE_EXPORTEDINSTANCE_H
