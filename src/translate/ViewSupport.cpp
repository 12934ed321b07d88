//===- ViewSupport.cpp - Shared parts of the DOT and HTML exports ---------===//

#include "ViewSupport.h"

#include "ssp/SSPOps.h"
#include "ssp/Scheduling/Models.h"

#include "llvm/Support/CommandLine.h"
#include "llvm/Support/ConvertUTF.h"

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::view;

//===----------------------------------------------------------------------===//
// Escaping
//===----------------------------------------------------------------------===//

/// Writes `text` through `writeAscii` for each printable ASCII character;
/// valid multi-byte UTF-8 goes out unchanged, control characters as their
/// Unicode control pictures (U+2400..U+2421), invalid bytes as U+FFFD.
template <typename WriteAscii>
static void writeSanitized(raw_ostream &os, StringRef text,
                           WriteAscii writeAscii) {
  const auto *bytes = reinterpret_cast<const llvm::UTF8 *>(text.data());
  const llvm::UTF8 *end = bytes + text.size();
  while (bytes < end) {
    unsigned char c = *bytes;
    if (c < 0x80) {
      // A newline (0x0A) becomes E2 90 8A, which is U+240A, so text never puts a raw line break
      // into the output.
      if (c < 0x20) {
        // U+2400 + c, in UTF-8: E2 90 (80 + c).
        os << "\xE2\x90" << static_cast<char>(0x80 + c);
      } else if (c == 0x7F) {
        // DEL has its own picture, U+2421, outside the run that 0x80 + c reaches for the codes
        // below 0x20.
        os << "\xE2\x90\xA1";
      } else {
        writeAscii(static_cast<char>(c));
      }
      ++bytes;
      continue;
    }
    // The size is 0 for a malformed sequence and for one that `end` cuts off. Skipping a single
    // byte then lets decoding pick up again at the next valid character.
    unsigned size = llvm::getUTF8SequenceSize(bytes, end);
    if (size == 0) {
      os << "\xEF\xBF\xBD";
      ++bytes;
      continue;
    }
    os.write(reinterpret_cast<const char *>(bytes), size);
    bytes += size;
  }
}

// Both kinds of quote are escaped along with the markup characters, so the same text fits element
// content and quoted attribute values.
raw_ostream &view::operator<<(raw_ostream &os, HtmlText text) {
  writeSanitized(os, text.text, [&](char c) {
    switch (c) {
    case '&':
      os << "&amp;";
      break;
    case '<':
      os << "&lt;";
      break;
    case '>':
      os << "&gt;";
      break;
    case '"':
      os << "&quot;";
      break;
    case '\'':
      os << "&#39;";
      break;
    default:
      os << c;
    }
  });
  return os;
}

// Doubling the backslash keeps DOT from reading `\n` or `\N` in a name as one of its own escapes.
// No quotes are added here, so the text can form part of a longer quoted string.
raw_ostream &view::operator<<(raw_ostream &os, DotText text) {
  writeSanitized(os, text.text, [&](char c) {
    if (c == '"' || c == '\\')
      os << '\\';
    os << c;
  });
  return os;
}

raw_ostream &view::operator<<(raw_ostream &os, DotString text) {
  return os << '"' << dotText(text.text) << '"';
}

// Cuts raw text, so it has to run before the escaping; cutting afterwards could split an entity
// such as `&amp;`. The dots come on top of the limit: "abcdef" cut to 4 gives "abcd...", 7
// characters.
std::string view::truncateText(StringRef text, size_t maxCodePoints) {
  const auto *begin = reinterpret_cast<const llvm::UTF8 *>(text.data());
  const llvm::UTF8 *end = begin + text.size();
  const llvm::UTF8 *bytes = begin;
  for (size_t count = 0; bytes < end; ++count) {
    // Reached only while text is left, so a text of exactly `maxCodePoints` characters comes back
    // whole, without dots.
    if (count == maxCodePoints)
      return (text.take_front(bytes - begin) + "...").str();
    // An invalid byte counts as one character; the escaping replaces it.
    unsigned size = *bytes < 0x80 ? 1 : llvm::getUTF8SequenceSize(bytes, end);
    bytes += size ? size : 1;
  }
  return text.str();
}

//===----------------------------------------------------------------------===//
// Instances
//===----------------------------------------------------------------------===//

static llvm::cl::opt<double> *cycleTimeOption = nullptr;

// The static local creates the option on the first call, which has to come before the command line
// is parsed. Later calls only set the same pointer again.
void view::registerViewOptions() {
  static llvm::cl::opt<double> cycleTime(
      "ssp-cycle-time",
      llvm::cl::desc("Cycle time the solutions of the chaining models are "
                     "verified against (--ssp-to-dot, --ssp-to-html)"),
      llvm::cl::init(0.0));
  cycleTimeOption = &cycleTime;
}

ViewOptions view::getViewOptions() {
  ViewOptions options;
  // Without registration the pointer is null and the cycle time stays unset. The default 0.0
  // counts as not given, and so does a negative value.
  if (cycleTimeOption && *cycleTimeOption > 0)
    options.cycleTime = *cycleTimeOption;
  return options;
}

// One start time or an initiation interval is enough, so a partial solution is verified as a
// solution and not treated as plain input.
static bool hasSolution(const sched::Problem &problem) {
  if (problem.initiationInterval)
    return true;
  for (const sched::Operation &operation : problem.operations)
    if (operation.startTime)
      return true;
  return false;
}

// An instance without operations passes the loop, which is why the caller also asks for `solved`
// before it calls the instance scheduled.
static bool isComplete(const sched::Problem &problem) {
  if (problem.kind && sched::isCyclic(*problem.kind) &&
      !problem.initiationInterval)
    return false;
  for (const sched::Operation &operation : problem.operations)
    if (!operation.startTime)
      return false;
  return true;
}

// Goes on after a faulty instance, so one run reports the errors of all of them. The good
// instances are still appended when the result is failure.
LogicalResult view::collectInstances(Operation *root,
                                     const ViewOptions &options,
                                     std::vector<InstanceView> &instances) {
  bool allDrawn = true;
  unsigned position = 0;
  sched::CheckOptions checkOptions;
  checkOptions.cycleTime = options.cycleTime;
  root->walk<WalkOrder::PreOrder>([&](InstanceOp instance) {
    // Counted before the checks, so "instance #2" keeps its number when an earlier instance is
    // rejected.
    unsigned index = position++;
    InstanceView view;
    view.problem = sched::buildProblem(instance);
    // Refers to what `view` holds, so its uses have to stay ahead of the move into `instances`.
    const sched::Problem &problem = *view.problem;
    bool solved = hasSolution(problem);
    if (solved && problem.kind && sched::isChaining(*problem.kind) &&
        !options.cycleTime) {
      instance.emitError("verifying the solution of a ")
          << problem.problemName
          << " needs a cycle time: give --ssp-cycle-time=";
      allDrawn = false;
      // Skips only the body of this instance; the walk carries on with the operations after it.
      return WalkResult::skip();
    }
    // A solution is verified (which checks the input too); an instance
    // without one only has to be complete for its model.
    std::optional<sched::Violation> violation =
        solved ? sched::verifySolution(problem, checkOptions)
               : sched::checkInput(problem, checkOptions);
    if (violation) {
      violation->getOp(problem)->emitError(violation->message);
      allDrawn = false;
      return WalkResult::skip();
    }
    view.title = problem.instanceName.empty()
                     ? "instance #" + std::to_string(index)
                     : "@" + problem.instanceName;
    // Bounds need no solution and are computed for unscheduled instances too, while the latency is
    // computed only once every start time is known.
    view.bounds = sched::computeBounds(problem);
    view.scheduled = solved && isComplete(problem);
    if (view.scheduled)
      view.latency = sched::getScheduleLatency(problem);
    instances.push_back(std::move(view));
    return WalkResult::skip();
  });
  return success(allDrawn);
}

StringRef view::getOperatorTypeColor(unsigned operatorType) {
  // ColorBrewer's "Set3": light enough for dark text on top.
  static const char *const palette[] = {
      "#8dd3c7", "#ffffb3", "#bebada", "#fb8072", "#80b1d3", "#fdb462",
      "#b3de69", "#fccde5", "#d9d9d9", "#bc80bd", "#ccebc5", "#ffed6f"};
  // Has to come before the modulo, which would otherwise give operations without a type a palette
  // color.
  if (operatorType == sched::kNone)
    return "#ffffff";
  // Twelve colors repeat: operator type 12 gets the color of type 0.
  return palette[operatorType % std::size(palette)];
}
