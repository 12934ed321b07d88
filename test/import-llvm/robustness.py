#!/usr/bin/env python3
"""The LLVM importers never crash, and what they produce schedules.

Runs both importers over
  * every .ll file under the test directory, whole and, for split-file
    inputs, each `;--- name` piece: valid or not, the importer must exit
    normally (0, or 1 with a diagnostic), never by a signal or an assertion;
  * the IR of every C kernel of examples/c at -O0, -O1, -O2, -O3 (and -O3
    with unrolling and vectorization), when clang-22 is there;
  * random valid modules from llvm-stress, when it is there;
and for each of the last two, and every input that imports, checks that
`ssp-opt --ssp-schedule --ssp-verify-schedule` accepts the instances.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

CRASH = re.compile(r"Stack dump|PLEASE submit a bug report|Assertion .* failed|"
                   r"LLVM ERROR|UNREACHABLE executed")
TRANSLATIONS = ("--import-llvm-loops", "--import-llvm-functions")


def run(cmd, **kwargs):
    return subprocess.run(cmd, capture_output=True, text=True, errors="replace",
                          **kwargs)


def check(args, path, must_import):
    """Messages about what went wrong for one input; empty when fine."""
    problems = []
    for translation in TRANSLATIONS:
        out = os.path.join(args.work_dir,
                           path.strip(os.sep).replace(os.sep, "_") +
                           translation.replace("--", ".") + ".mlir")
        result = run([args.ssp_translate, translation, path, "-o", out])
        what = f"{path} {translation}"
        if result.returncode < 0 or result.returncode > 1 or \
                CRASH.search(result.stderr):
            problems.append(f"{what}: crashed (exit {result.returncode})\n"
                            f"{result.stderr[-2000:]}")
            continue
        if result.returncode != 0:
            if must_import:
                problems.append(f"{what}: failed\n{result.stderr[-2000:]}")
            elif "error:" not in result.stderr:
                problems.append(f"{what}: failed without an error message")
            continue
        sched = run([args.ssp_opt, out, "--ssp-schedule",
                     "--ssp-verify-schedule", "-o", os.devnull])
        if sched.returncode != 0:
            problems.append(f"{what}: the instances do not schedule and "
                            f"verify\n{sched.stderr[-2000:]}")
    return problems


def split_pieces(path, work):
    """The `;--- name` pieces of a split-file input, written to `work`."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    parts = re.split(r"^;--- (\S+)\n", text, flags=re.MULTILINE)
    pieces = []
    for name, body in zip(parts[1::2], parts[2::2]):
        if not name.endswith(".ll"):
            continue
        piece = os.path.join(work, os.path.basename(path) + "." + name)
        with open(piece, "w", encoding="utf-8") as f:
            f.write(body)
        pieces.append(piece)
    return pieces


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ssp-translate", required=True)
    parser.add_argument("--ssp-opt", required=True)
    parser.add_argument("--tests", required=True)
    parser.add_argument("--kernels", required=True)
    parser.add_argument("--clang", default="")
    parser.add_argument("--llvm-stress", default="")
    parser.add_argument("--stress-count", type=int, default=30)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    os.makedirs(args.work_dir, exist_ok=True)

    jobs = []  # (path, must_import)
    for dirpath, _, names in os.walk(args.tests):
        for name in sorted(names):
            if not name.endswith(".ll"):
                continue
            path = os.path.join(dirpath, name)
            jobs.append((path, False))
            jobs += [(p, False) for p in split_pieces(path, args.work_dir)]

    skipped = []
    if args.clang and os.access(args.clang, os.X_OK):
        levels = [["-O0"], ["-O1"], ["-O2"], ["-O3"],
                  ["-O2", "-fno-unroll-loops", "-fno-vectorize"]]
        for name in sorted(os.listdir(args.kernels)):
            if not name.endswith(".c"):
                continue
            for flags in levels:
                tag = "".join(flags).replace("-", "_")
                out = os.path.join(args.work_dir, f"{name[:-2]}{tag}.ll")
                result = run([args.clang, *flags, "-S", "-emit-llvm",
                              os.path.join(args.kernels, name), "-o", out])
                if result.returncode != 0:
                    print(f"FAIL: clang {name} {flags}\n{result.stderr}")
                    return 1
                jobs.append((out, True))
    else:
        skipped.append("C kernels (no clang-22)")

    if args.llvm_stress and os.access(args.llvm_stress, os.X_OK):
        for seed in range(1, args.stress_count + 1):
            out = os.path.join(args.work_dir, f"stress{seed}.ll")
            run([args.llvm_stress, f"-seed={seed}", "-size=300", "-o", out])
            jobs.append((out, True))
    else:
        skipped.append("random modules (no llvm-stress)")

    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = pool.map(lambda job: (job[0], check(args, *job)), jobs)
        for path, problems in results:
            if problems:
                failed += 1
                for problem in problems:
                    print("FAIL:", problem)
            else:
                passed += 1
    for what in skipped:
        print("skipped:", what)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
