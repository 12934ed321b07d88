//===- ExportedInstance.cpp - An instance as DOT and HTML show it ---------===//

#include "ExportedInstance.h"

#include "ssp/SSPDialect.h"
#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Models.h"
#include "ssp/Scheduling/OutcomeAttributes.h"
#include "ssp/Scheduling/ProblemIR.h"
#include "ssp/Scheduling/Registry.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/Tools/mlir-translate/Translation.h"
#include "ssp/Translate/TranslateOptions.h"

#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/ConvertUTF.h"
#include "llvm/Support/Format.h"

#include <cmath>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::exporter;

//===----------------------------------------------------------------------===//
// Instances
//===----------------------------------------------------------------------===//

namespace {
/// Reads --ssp-cycle-time with the parser of the scheduling passes'
/// cycle-time=.
struct CycleTimeParser : llvm::cl::parser<double> {
  using llvm::cl::parser<double>::parser;
  // Follows the LLVM command-line convention that true means failure. `option.error` prints the
  // message and itself returns true, so a bad value ends as a rejected option and `value` stays
  // untouched.
  bool parse(llvm::cl::Option &option, StringRef name, StringRef text,
             double &value) {
    llvm::Expected<double> parsed =
        sched::parseCycleTime(text, ("--" + name).str());
    if (!parsed)
      return option.error(llvm::toString(parsed.takeError()));
    value = *parsed;
    return false;
  }
};
using CycleTimeOption = llvm::cl::opt<double, false, CycleTimeParser>;
} // namespace

// Both pointers stay null until `registerExportOptions` runs. `getExportOptions` tests them first,
// so calling it without registration yields empty options instead of a crash.
static CycleTimeOption *cycleTimeOption = nullptr;
static llvm::cl::opt<std::string> *instanceOption = nullptr;

// The options are function-local statics, so the first call constructs and registers them and a
// later call just stores the same addresses again. It has to run before the command line is
// parsed, or the flags are unknown there.
void exporter::registerExportOptions() {
  // The registry's cycle-time entry, under the tool's prefix: its name, kind
  // of value, help and parser; not given, it has none, as the entry.
  const sched::SchedulerOptionInfo &cycleTimeInfo =
      sched::getSchedulerOptionInfo(sched::SchedulerOption::CycleTime);
  // Name and help are static because the option keeps references to their characters rather than
  // copies; plain locals would leave it dangling once this function returns.
  static const std::string cycleTimeName = "ssp-" + cycleTimeInfo.name.str();
  static const std::string cycleTimeHelp =
      sched::getOptionHelp(cycleTimeInfo) +
      "; --ssp-to-dot and --ssp-to-html verify solutions against it";
  static CycleTimeOption cycleTime(
      llvm::StringRef(cycleTimeName), llvm::cl::desc(cycleTimeHelp),
      llvm::cl::value_desc(cycleTimeInfo.valueName),
      llvm::cl::cat(getTranslateOptionCategory()));
  static llvm::cl::opt<std::string> instance(
      "instance",
      llvm::cl::desc("Draw only the instance of this name: NAME, @NAME, or "
                     "#K for the K-th instance from 0 (--ssp-to-dot, "
                     "--ssp-to-html)"),
      llvm::cl::value_desc("name"),
      llvm::cl::cat(getTranslateOptionCategory()));
  cycleTimeOption = &cycleTime;
  instanceOption = &instance;
}

void exporter::registerExportTranslation(StringRef name, StringRef description,
                                         InstanceWriter write) {
  // Once per name, however often a tool asks.
  static llvm::StringSet<> registered;
  // The set keeps its own copy of the key, so `name` need not outlive this check.
  if (!registered.insert(name).second)
    return;
  registerExportOptions();
  // The callback runs long after this function has returned, so it captures the function pointer
  // by value. It reads the options at that point, when the command line has been parsed.
  TranslateFromMLIRRegistration(
      name, description,
      [write](Operation *root, raw_ostream &os) -> LogicalResult {
        std::vector<ExportedInstance> instances;
        LogicalResult result =
            collectInstances(root, getExportOptions(), instances);
        // Writes even when collecting failed: the instances that passed still appear in the
        // output, and the failure is returned afterwards.
        write(os, instances);
        return result;
      },
      [](DialectRegistry &registry) { registry.insert<SSPDialect>(); });
}

ExportOptions exporter::getExportOptions() {
  ExportOptions options;
  // Tests for an occurrence rather than a value, because an option that was not given still holds
  // a default that looks like a real one.
  if (cycleTimeOption && cycleTimeOption->getNumOccurrences())
    options.cycleTime = *cycleTimeOption;
  if (instanceOption && instanceOption->getNumOccurrences())
    options.instance = *instanceOption;
  return options;
}

/// "@name", or "instance #k" for an unnamed one.
static std::string getTitle(InstanceOp instance, unsigned index) {
  std::optional<StringRef> name = instance.getSymName();
  // An empty name counts as no name. The index is the position among all instances, so an unnamed
  // third one becomes "instance #2".
  return name && !name->empty() ? "@" + sched::formatName(*name)
                                : "instance #" + std::to_string(index);
}

/// Does `selector` (NAME, @NAME or #K) pick the instance at `index`?
static bool isSelected(StringRef selector, InstanceOp instance,
                       unsigned index) {
  // A leading `#` commits to a position: "#2" picks index 2, and "#x" picks nothing because
  // `getAsInteger` returns true on a parse error. An instance really named "#2" is still reachable
  // as "@#2".
  if (selector.consume_front("#")) {
    unsigned k;
    return !selector.getAsInteger(10, k) && k == index;
  }
  selector.consume_front("@");
  std::optional<StringRef> name = instance.getSymName();
  return name && *name == selector;
}

LogicalResult
exporter::collectInstances(Operation *root, const ExportOptions &options,
                           std::vector<ExportedInstance> &instances) {
  // Each selected instance keeps its index in the whole walk, since filtering would otherwise
  // break the lookup in `titles` below.
  std::vector<std::pair<InstanceOp, unsigned>> selected;
  std::vector<std::string> titles;
  // Pre-order gives the order of the text, which `#K` counts in. Titles are recorded for
  // unselected instances too: their number is the running index, and the error below lists them.
  root->walk<WalkOrder::PreOrder>([&](InstanceOp instance) {
    unsigned index = titles.size();
    titles.push_back(getTitle(instance, index));
    if (!options.instance || isSelected(*options.instance, instance, index))
      selected.emplace_back(instance, index);
    return WalkResult::skip();
  });
  // Must precede the `resize(1)` below, which would turn an empty selection into a null instance.
  // Without a selector, an input with no instances is a success.
  if (options.instance && selected.empty()) {
    InFlightDiagnostic diag = emitError(root->getLoc())
                              << "no instance '" << *options.instance << "'";
    if (titles.empty()) {
      diag << "; the input has no instances";
    } else {
      diag << "; the instances are: ";
      llvm::interleaveComma(titles, diag);
    }
    return failure();
  }
  // The first of several of the same name.
  if (options.instance)
    selected.resize(1);

  // A rejected instance clears this flag and the loop goes on, so one run reports the problems of
  // all selected instances.
  bool allDrawn = true;
  sched::CheckOptions checkOptions;
  checkOptions.cycleTime = options.cycleTime;
  for (auto [instance, index] : selected) {
    ExportedInstance view;
    // The problem lives on the heap, so its address, and the reference taken next, survive moving
    // `view` into the vector.
    view.problem = sched::buildProblem(instance);
    const sched::Problem &problem = *view.problem;
    bool solved = sched::hasSolution(problem);
    // Applies just to instances that carry a solution; an unsolved chaining instance goes on to
    // the input check without a cycle time.
    if (solved && problem.kind && sched::isChaining(*problem.kind) &&
        !options.cycleTime) {
      instance.emitError("verifying the solution of a ")
          << problem.problemName
          << " needs a cycle time: give --ssp-cycle-time=";
      allDrawn = false;
      continue;
    }
    // A solution is verified (which checks the input too); an instance
    // without one only has to be complete for its model.
    std::optional<sched::Violation> violation =
        solved ? sched::verifySolution(problem, checkOptions)
               : sched::checkInput(problem, checkOptions);
    if (violation) {
      violation->getOp(problem)->emitError(violation->message);
      allDrawn = false;
      continue;
    }
    // Reached only after the check passed. Having some solution is not enough for `scheduled`: an
    // incomplete one leaves it false, and `getLatency` then returns nothing.
    view.title = titles[index];
    view.scheduled = solved && sched::isSolutionComplete(problem);
    view.analysis = std::make_unique<sched::InstanceAnalysis>(
        problem, sched::readOutcome(instance),
        sched::readAssumedDependences(problem), sched::readSourceLoop(problem));
    view.typeColors = assignOperatorTypeColors(problem);
    // An empty colour marks a type that no operation uses, so counting the others gives the number
    // of used types.
    view.numUsedTypes =
        llvm::count_if(view.typeColors,
                       [](const std::string &color) { return !color.empty(); });
    instances.push_back(std::move(view));
  }
  return success(allDrawn);
}

std::string exporter::describeBindingConstraint(const ExportedInstance &view) {
  const sched::Problem &problem = *view.problem;
  std::string ii =
      sched::describeII(problem, view.getExplanation(), view.getAssumed());
  std::string latency = sched::describeLatency(problem, view.getExplanation());
  std::string text;
  llvm::raw_string_ostream os(text);
  if (!ii.empty())
    os << ii << '.';
  // The emptiness test also guards `front()`, which needs at least one character. The separating
  // space depends on the first sentence: with no II text, the latency sentence starts the result.
  if (!latency.empty()) {
    latency.front() = llvm::toUpper(latency.front());
    os << (ii.empty() ? "" : " ") << latency << '.';
  }
  return text;
}

std::string exporter::getResourceList(const sched::Problem &problem,
                                      unsigned op, llvm::StringRef none) {
  const auto &resources = problem.operations[op].resources;
  if (resources.empty())
    return none.str();
  std::string text;
  llvm::raw_string_ostream os(text);
  // Keeps the operation's own order and does not merge duplicates, so a resource listed twice is
  // printed twice.
  llvm::interleaveComma(resources, os, [&](unsigned resource) {
    os << '@' << sched::formatName(problem.resources[resource].name);
  });
  return text;
}

std::string exporter::describeSourceLocation(const ExportedInstance &view,
                                             unsigned operation) {
  return sched::describeLocation(*view.problem, operation);
}

/// Light colours of well separated hues and lightness (CIE76 distance at
/// least 22 between any two), each with a contrast of at least 5.5 to the
/// dark text drawn on it.
static constexpr llvm::StringLiteral kPalette[] = {
    "#86cbbd", "#e56ce5", "#e5846c", "#e5e56c", "#6c9ce5", "#6ce584",
    "#f1b1d8", "#f1d8b1", "#b8ccea", "#a8cb86", "#b38eeb", "#6ce5b4",
    "#e5b46c", "#d879bb", "#d7a7a2", "#a8e56c"};

/// The k-th colour after the palette: hues a golden angle apart, so that
/// neighbours differ most, at three lightness and two saturation levels.
static std::string getFallbackColor(unsigned k, unsigned shift) {
  // `k` counts from 0 after the palette and `shift` turns the hue by whole degrees. With shift 0,
  // k = 0 gives 20 degrees and k = 1 gives 157.508; the result is scaled to [0, 1).
  double hue = std::fmod(k * 137.508 + 20.0 + shift, 360.0) / 360.0;
  static constexpr double lightness[] = {0.72, 0.82, 0.64};
  static constexpr double saturation[] = {0.6, 0.42};
  // Lightness changes with each k and saturation after every third, so the pairs repeat after six:
  // k = 4 takes 0.82 and 0.42.
  double l = lightness[k % 3], s = saturation[(k / 3) % 2];
  // Standard HSL to RGB, one channel per call; adding 1.0 keeps the `fmod` argument positive for
  // blue's negative offset. For k = 0 and shift 0, q = 0.888 and p = 0.552, so red is q (226),
  // green lies on the rising edge (169) and blue is p (141): "#e2a98d".
  auto channel = [&](double offset) {
    double h = std::fmod(hue + offset + 1.0, 1.0);
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    double v = h < 1.0 / 6   ? p + (q - p) * 6 * h
               : h < 0.5     ? q
               : h < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - h) * 6
                             : p;
    return static_cast<unsigned>(std::lround(v * 255));
  };
  std::string color;
  llvm::raw_string_ostream(color) << llvm::format(
      "#%02x%02x%02x", channel(1.0 / 3), channel(0), channel(-1.0 / 3));
  return color;
}

std::vector<std::string>
exporter::assignOperatorTypeColors(const sched::Problem &problem) {
  std::vector<std::string> colors(problem.operatorTypes.size());
  std::vector<bool> used(problem.operatorTypes.size(), false);
  for (const sched::Operation &operation : problem.operations)
    if (operation.operatorType != sched::kNone)
      used[operation.operatorType] = true;
  llvm::StringSet<> taken;
  // Reserves the colour of untyped operations, so that no generated colour can be mistaken for it.
  taken.insert(kNoTypeColor);
  unsigned next = 0;
  for (unsigned type = 0, n = colors.size(); type < n; ++type) {
    if (!used[type])
      continue;
    // Numbers the used types only, so unused ones do not spend palette entries: if type 1 of 0, 1
    // and 2 is unused, type 2 gets the second colour. The 17th used type has k = 16 and becomes
    // fallback 0.
    unsigned k = next++;
    std::string color;
    if (k < std::size(kPalette)) {
      color = kPalette[k].str();
    } else {
      // Rounding can make two hues meet; shift until the colour is new.
      for (unsigned shift = 0;; ++shift) {
        color = getFallbackColor(k - std::size(kPalette), shift);
        if (!taken.contains(color))
          break;
      }
    }
    // Palette colours are recorded as well, so the fallback search avoids them. The insertion has
    // to come before the move, which empties `color`.
    taken.insert(color);
    colors[type] = std::move(color);
  }
  return colors;
}

// The result points into `view.typeColors` or at the constant, so it must not outlive `view`. A
// type found here is in use by this very operation, hence its colour is not empty.
StringRef exporter::getOperationColor(const ExportedInstance &view,
                                      unsigned operation) {
  unsigned type = view.problem->operations[operation].operatorType;
  return type == sched::kNone ? StringRef(kNoTypeColor)
                              : StringRef(view.typeColors[type]);
}
