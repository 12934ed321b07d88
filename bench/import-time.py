#!/usr/bin/env python3
"""Import time of one ssp-translate against another's.

Compiles the C kernels of examples/c as the road from C does (-g -O2, no
unrolling, no vectorization) and writes one loop of about 10^4 instructions
(test/import-llvm/gen-large-loop.py), then times --import-llvm-loops
--assume-distinct-arguments on each with both tools: the median of a fixed
number of runs, wall clock. Prints a line per input with both times and
their ratio; --check makes a ratio above --max-ratio (2 by default) an
error. Build the baseline from an older commit in a worktree of its own:

  git worktree add --detach ../base <commit>
  (cd ../base && cmake ... && ninja -C build ssp-translate)
  bench/import-time.py --baseline ../base/build/bin/ssp-translate \\
      [--candidate build/bin/ssp-translate] [--runs 9] [--check]

Extra arguments after -- go to the candidate alone (e.g.
--polyhedral-dependences=false, to see what one analysis costs).
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CFLAGS = ["-g", "-O2", "-fno-unroll-loops", "-fno-vectorize",
          "-fno-slp-vectorize", "-finline-hint-functions",
          "-fno-discard-value-names"]


def prepare(work, clang):
    inputs = []
    for source in sorted(glob.glob(os.path.join(ROOT, "examples", "c", "*.c"))):
        output = os.path.join(work, os.path.basename(source)[:-2] + ".ll")
        subprocess.run([clang, *CFLAGS, "-S", "-emit-llvm", source, "-o",
                        output], check=True)
        inputs.append(output)
    large = os.path.join(work, "large-loop.ll")
    with open(large, "w") as out:
        subprocess.run([sys.executable, os.path.join(
            ROOT, "test", "import-llvm", "gen-large-loop.py"), "10000"],
            stdout=out, check=True)
    inputs.append(large)
    return inputs


def median_time(tool, path, runs, extra):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([tool, "--import-llvm-loops",
                        "--assume-distinct-arguments", path, "-o", os.devnull,
                        *extra], check=True, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--candidate",
                        default=os.path.join(ROOT, "build", "bin",
                                             "ssp-translate"))
    parser.add_argument("--clang", default=shutil.which("clang-22") or
                        "/usr/lib/llvm-22/bin/clang")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--max-ratio", type=float, default=2.0)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("extra", nargs="*")
    args = parser.parse_args()

    worst = 0.0
    with tempfile.TemporaryDirectory() as work:
        print(f"{'input':18} {'baseline s':>10} {'candidate s':>11} "
              f"{'ratio':>6}")
        for path in prepare(work, args.clang):
            base = median_time(args.baseline, path, args.runs, [])
            new = median_time(args.candidate, path, args.runs, args.extra)
            ratio = new / base
            worst = max(worst, ratio)
            print(f"{os.path.basename(path):18} {base:10.4f} {new:11.4f} "
                  f"{ratio:6.2f}")
    print(f"largest ratio {worst:.2f} (limit {args.max_ratio:.2f})")
    if args.check and worst > args.max_ratio:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
