//===- Options.cpp - The benchmark's command line -------------------------===//

#include "Options.h"

#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <cmath>

using namespace orvane::ssp::schedbench;
using llvm::SmallVector;
using llvm::StringRef;

// Turns the argument vector into an Options, starting from the defaults in the struct and applying
// the arguments from left to right. Malformed values end the program through fatal with status 1,
// while an unknown argument prints the usage and exits with 2, or 0 for --help. When an option is
// repeated, single values and the --sizes and --bounded-limit lists are replaced, --instances,
// --schedulers and --match append, and the per-scheduler size limits are merged by name.
void orvane::ssp::schedbench::fatal(const llvm::Twine &message) {
  llvm::errs() << "ssp-bench-sched: " << message << "\n";
  std::exit(1);
}

static void usage() {
  llvm::errs()
      << "usage: ssp-bench-sched "
         "[--suite=quality|speed|time-limit|determinism|all] "
         "[--json=FILE]\n"
         "  quality: [--seeds=N] [--max-dag=N] [--max-loop=N] [--max-hls=N]\n"
         "           [--time-limit=S] [--exact-dag-max=N] "
         "[--exact-loop-max=N]\n"
         "           [--jobs=N] [--instances=FILE,...] [--no-import]\n"
         "           [--examples=DIR] [--clang=PATH] [--translate=PATH]\n"
         "           [--schedulers=asap,list,ims,sdc/clp,sdc/lemon,ilp,sat]\n"
         "           [--quality-max=SCHED:N,...] [--no-per-instance]\n"
         "           [--match=SUBSTRING,...]\n"
         "  speed:   [--sizes=N,...] [--reps=N] [--max-size=SCHED:N,...]\n"
         "           [--extract-loops=N]\n"
         "  determinism: [--determinism-loops=N]\n"
         "  time-limit: [--bounded-limit=S,...] [--bounded-only=NAME]\n"
         "              [--bounded-dump=DIR]\n";
}

// The parts are views into `list`, so its text must outlive them. Empty parts are dropped: "a,,b"
// gives two parts and an empty list gives none.
static std::vector<StringRef> splitList(StringRef list) {
  SmallVector<StringRef> parts;
  list.split(parts, ',', -1, /*KeepEmpty=*/false);
  return {parts.begin(), parts.end()};
}

static unsigned parseUnsigned(StringRef text, StringRef what) {
  unsigned value;
  // getAsInteger returns true on failure. It wants the whole text to be a number that fits, so
  // "12x", "-1", an empty text and 4294967296 all end in fatal.
  if (text.getAsInteger(10, value))
    fatal("bad " + what + " '" + text + "'");
  return value;
}

Options orvane::ssp::schedbench::parseOptions(int argc, char **argv) {
  Options o;
  // Tools of the same build sit beside this one.
  std::string self = llvm::sys::fs::getMainExecutable(argv[0], (void *)&usage);
  std::string bin = llvm::sys::path::parent_path(self).str();
  // Set before the loop so that --translate= can still replace the path; `opt` has no option of
  // its own.
  o.translate = bin + "/ssp-translate";
  o.opt = bin + "/ssp-opt";
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    // consume_front strips the prefix only when it matches. Inside a branch `arg` is therefore
    // just the value, and after a failed test the next branch still sees the whole argument.
    if (arg.consume_front("--suite=")) {
      o.quality = arg == "quality" || arg == "all";
      o.speed = arg == "speed" || arg == "all";
      o.timeLimitSuite = arg == "time-limit" || arg == "all";
      // "all" has already set `quality`, so determinism runs for "quality", "all" and
      // "determinism", and is switched off by "speed" or "time-limit".
      o.determinism = o.quality || arg == "determinism";
      if (!o.quality && !o.speed && !o.timeLimitSuite && !o.determinism)
        fatal("unknown suite '" + arg + "'");
    } else if (arg.consume_front("--sizes=")) {
      // Drops the default sizes, so the list replaces them instead of adding to them.
      o.sizes.clear();
      for (StringRef part : splitList(arg))
        o.sizes.push_back(parseUnsigned(part, "size"));
    } else if (arg.consume_front("--reps=")) {
      // --reps=0 is raised to 1, so at least one repetition is left.
      o.reps = std::max(1u, parseUnsigned(arg, "repetition count"));
    } else if (arg.consume_front("--seeds=")) {
      o.seeds = parseUnsigned(arg, "seed count");
    } else if (arg.consume_front("--max-dag=")) {
      o.maxDag = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--max-loop=")) {
      o.maxLoop = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--max-hls=")) {
      o.maxHls = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--time-limit=")) {
      // Zero is accepted here, unlike in --bounded-limit=, where each limit must be above zero and
      // finite.
      if (arg.getAsDouble(o.timeLimit) || o.timeLimit < 0)
        fatal("bad time limit '" + arg + "'");
    } else if (arg.consume_front("--bounded-only=")) {
      o.boundedOnly = arg.str();
    } else if (arg.consume_front("--bounded-dump=")) {
      o.boundedDump = arg.str();
    } else if (arg.consume_front("--determinism-loops=")) {
      o.determinismLoops = parseUnsigned(arg, "count");
    } else if (arg.consume_front("--bounded-limit=")) {
      o.boundedLimits.clear();
      for (StringRef item : splitList(arg)) {
        double limit;
        // Written as !(limit > 0) because a comparison with NaN is false, so this form rejects NaN
        // along with zero and negative limits.
        if (item.getAsDouble(limit) || !(limit > 0) || !std::isfinite(limit))
          fatal("bad time limit '" + item + "'");
        o.boundedLimits.push_back(limit);
      }
      // The defaults are already cleared, so a value such as "," would leave the suite with no
      // limit at all.
      if (o.boundedLimits.empty())
        fatal("--bounded-limit= needs at least one limit");
    } else if (arg.consume_front("--exact-dag-max=")) {
      o.exactDagMax = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--exact-loop-max=")) {
      o.exactLoopMax = parseUnsigned(arg, "size");
    } else if (arg.consume_front("--jobs=")) {
      o.jobs = std::max(1u, parseUnsigned(arg, "job count"));
    } else if (arg.consume_front("--json=")) {
      o.jsonFile = arg.str();
    } else if (arg.consume_front("--instances=")) {
      for (StringRef part : splitList(arg))
        o.instanceFiles.push_back(part.str());
    } else if (arg == "--no-import") {
      o.import = false;
    } else if (arg.consume_front("--examples=")) {
      o.examplesDir = arg.str();
    } else if (arg.consume_front("--clang=")) {
      o.clang = arg.str();
    } else if (arg.consume_front("--translate=")) {
      o.translate = arg.str();
    } else if (arg.consume_front("--schedulers=")) {
      for (StringRef part : splitList(arg))
        o.schedulers.push_back(part.str());
    } else if (arg.consume_front("--match=")) {
      for (StringRef part : splitList(arg))
        o.match.push_back(part.str());
    } else if (arg.consume_front("--max-size=")) {
      for (StringRef part : splitList(arg)) {
        // Split at the last colon because a scheduler name may contain one: "chain:sdc/clp:10000"
        // gives the name "chain:sdc/clp" and the size 10000. Without a colon the size is empty and
        // parseUnsigned rejects it.
        auto [name, size] = part.rsplit(':');
        o.maxSize[name.str()] = parseUnsigned(size, "size");
      }
    } else if (arg.consume_front("--quality-max=")) {
      for (StringRef part : splitList(arg)) {
        auto [name, size] = part.rsplit(':');
        // Only the named scheduler's limit changes. With --quality-max=ilp:40 the default of 1000
        // for "sdc/clp" stays in force.
        o.qualityMax[name.str()] = parseUnsigned(size, "size");
      }
    } else if (arg.consume_front("--extract-loops=")) {
      o.extractLoops = parseUnsigned(arg, "loop count");
    } else if (arg == "--no-per-instance") {
      o.perInstance = false;
    } else {
      usage();
      std::exit(arg == "--help" ? 0 : 2);
    }
  }
  return o;
}
