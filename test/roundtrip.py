#!/usr/bin/env python3
"""Lossless round trips over every example and every valid lit input.

Each input must print the same text, in custom and in generic form, when it
is read directly and when it is first written as bytecode and read back; and
the packaged mlir-opt with the dialect plugin must pass --verify-roundtrip on
it. Files are found when the check runs, so new examples and tests are
covered without listing them.

A lit input is valid when none of its RUN lines expects a failure (`not`,
-verify-diagnostics). Options that a file's RUN lines give for reading %s are
passed on; split input files are checked chunk by chunk.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

# Options carried over from a file's RUN lines.
CARRIED = (
    "--allow-unregistered-dialect",
    "--mlir-very-unsafe-disable-verifier-on-parsing",
    "--mlir-print-assume-verified",
    "--verify-each=0",
    "--verify-each=false",
)
SPLIT = ("-split-input-file", "--split-input-file")
SPLIT_MARKER = re.compile(r"^// -----\s*$", re.MULTILINE)


def run_lines(text):
    """The RUN commands of a lit file, continuation lines joined."""
    commands, current = [], ""
    for match in re.finditer(r"RUN:(.*)$", text, re.MULTILINE):
        line = match.group(1).strip()
        if line.endswith("\\"):
            current += line[:-1] + " "
            continue
        commands.append(current + line)
        current = ""
    if current:
        commands.append(current)
    return commands


def expects_failure(command):
    if "-verify-diagnostics" in command:
        return True
    return any(segment.split()[:1] == ["not"]
               for segment in re.split(r"\||&&|;", command))


def lit_inputs(test_dir):
    """(path, options, split, may skip mlir-opt) for each valid lit input
    that reads %s."""
    inputs = []
    for name in sorted(os.listdir(test_dir)):
        if not name.endswith(".mlir"):
            continue
        path = os.path.join(test_dir, name)
        with open(path, encoding="utf-8") as f:
            commands = run_lines(f.read())
        if any(expects_failure(c) for c in commands):
            continue
        reading = [c for c in commands if "%s" in c]
        if not reading:
            continue
        words = {w for c in reading for w in c.split()}
        options = [o for o in CARRIED if o in words]
        inputs.append((path, options, any(s in words for s in SPLIT), True))
    return inputs


def example_inputs(examples_dir):
    return [(os.path.join(examples_dir, name), [], False, False)
            for name in sorted(os.listdir(examples_dir))
            if name.endswith(".mlir")]


def run(args, stdin=None):
    return subprocess.run(args, input=stdin, capture_output=True, timeout=120)


def check_chunk(tools, path, options, scratch, allow_skip, skipped):
    """Problems found for one input (one chunk of a split file). Checks that
    do not apply are described in `skipped`."""
    ssp_opt, mlir_opt, plugin = tools
    problems = []
    for form in ([], ["--mlir-print-op-generic"]):
        direct = run([ssp_opt, *options, *form, path])
        if direct.returncode != 0:
            return [f"ssp-opt fails on the text: {direct.stderr.decode()}"]
        bytecode = run([ssp_opt, *options, "--emit-bytecode", path])
        if bytecode.returncode != 0 or bytecode.stderr:
            return [f"writing bytecode: {bytecode.stderr.decode()}"]
        back = run([ssp_opt, *options, *form, "-"], stdin=bytecode.stdout)
        if back.returncode != 0:
            problems.append(f"reading bytecode: {back.stderr.decode()}")
        elif back.stdout != direct.stdout:
            name = "generic" if form else "custom"
            with open(scratch + f".{name}.direct", "wb") as f:
                f.write(direct.stdout)
            with open(scratch + f".{name}.bytecode", "wb") as f:
                f.write(back.stdout)
            problems.append(f"{name} form differs after bytecode, see "
                            f"{scratch}.{name}.{{direct,bytecode}}")
    mlir_opt_args = [mlir_opt, f"--load-dialect-plugin={plugin}", *options]
    verify = run([*mlir_opt_args, "--verify-roundtrip", "-o", os.devnull,
                  path])
    if verify.returncode != 0:
        # mlir-opt registers more dialects than ssp-opt (its `test` dialect
        # among them), so a lit input may mean something else to it. Only
        # an input that it reads is held to the round trip.
        plain = run([*mlir_opt_args, "-o", os.devnull, path])
        if plain.returncode == 0 or not allow_skip:
            problems.append(f"mlir-opt --verify-roundtrip: "
                            f"{verify.stderr.decode()}")
        else:
            skipped.append("mlir-opt does not read this input: " +
                           plain.stderr.decode().splitlines()[0])
    return problems


def check_input(tools, entry, work_dir):
    """(problems, skipped checks) of one input."""
    path, options, split, allow_skip = entry
    base = os.path.join(work_dir, os.path.basename(path))
    skipped = []
    if not split:
        return check_chunk(tools, path, options, base, allow_skip,
                           skipped), skipped
    with open(path, encoding="utf-8") as f:
        chunks = SPLIT_MARKER.split(f.read())
    problems = []
    for index, chunk in enumerate(chunks):
        chunk_path = f"{base}.chunk{index}.mlir"
        with open(chunk_path, "w", encoding="utf-8") as f:
            f.write(chunk)
        chunk_skipped = []
        problems += [f"chunk {index}: {p}"
                     for p in check_chunk(tools, chunk_path, options,
                                          chunk_path, allow_skip,
                                          chunk_skipped)]
        skipped += [f"chunk {index}: {s}" for s in chunk_skipped]
    return problems, skipped


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ssp-opt", required=True)
    parser.add_argument("--mlir-opt", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--tests", required=True)
    parser.add_argument("--work-dir", default=None)
    args = parser.parse_args()

    tools = (args.ssp_opt, args.mlir_opt, args.plugin)
    inputs = example_inputs(args.examples) + lit_inputs(args.tests)
    if not inputs:
        print("no inputs found")
        return 1
    work_dir = args.work_dir or tempfile.mkdtemp(prefix="ssp-roundtrip-")
    os.makedirs(work_dir, exist_ok=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda e: check_input(tools, e, work_dir),
                                inputs))
    failed = 0
    for (path, options, split, _), (problems, skipped) in zip(inputs,
                                                              results):
        label = os.path.relpath(path, os.path.dirname(args.tests))
        flags = " ".join(options + (["(split)"] if split else []))
        if problems:
            failed += 1
        print(f"{'FAIL' if problems else 'PASS'} {label} {flags}".rstrip())
        for problem in problems:
            print("  " + problem.rstrip().replace("\n", "\n  "))
        for note in skipped:
            print("  skipped --verify-roundtrip: " + note)
    print(f"round trips: {len(inputs)} inputs, {failed} failing")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
