#!/usr/bin/env python3
"""Runs the marked command blocks of the README and docs/*.md, checks output.

A marker is an HTML comment on the line before a fence:

  <!-- test: run -->                   the block runs in bash (-e, pipefail)
                                       and must exit with 0
  <!-- test: run, needs clang-22 dot -->
                                       the same, skipped unless each program
                                       is on PATH
  <!-- test: output -->                every line of the block is a line of
                                       what the last run block printed
                                       (stdout and stderr), in this order
  <!-- test: session -->               "$ " lines are commands (any exit
                                       status), the lines below each one lines
                                       it prints, in order

The blocks run in a scratch folder that looks like the source tree to them:
`examples`, `scripts`, `src`, `test` and `bench` link to the sources, `build`
to the build folder, and `docs/images` is a fresh folder, so that commands
that write files write them there. SETUP_SKIP=1 makes the scripts that set
up and build (scripts/setup.sh) use that build as it is. Blocks that only
install packages or build the tree carry no marker.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!--\s*test:\s*(run|output|session)\b(.*?)-->\s*$")
FENCE = re.compile(r"^(```+)")
TIMEOUT = 120  # seconds per block
LINKED = ("examples", "scripts", "src", "test", "bench", "include")


def read_blocks(path, label):
    """(line number, kind, needs, lines) of each marked block."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks, errors = [], []
    for number, line in enumerate(lines, 1):
        match = MARKER.match(line)
        if not match:
            continue
        kind, rest = match.group(1), match.group(2).strip()
        needs = []
        if rest.startswith(","):
            words = rest[1:].split()
            if not words or words[0] != "needs":
                errors.append(f"{label}:{number}: unknown marker option "
                              f"'{rest}'")
            needs = words[1:]
        fence = FENCE.match(lines[number]) if number < len(lines) else None
        if not fence:
            errors.append(f"{label}:{number}: marker not followed by a "
                          "code block")
            continue
        body, end = [], number + 1
        while end < len(lines) and not lines[end].startswith(fence.group(1)):
            body.append(lines[end])
            end += 1
        blocks.append((number + 1, kind, needs, body))
    return blocks, errors


def missing_lines(expected, output):
    """The lines of `expected` that are not lines of `output` in order."""
    got = [line.rstrip() for line in output.splitlines()]
    position, missing = 0, []
    for line in expected:
        line = line.rstrip()
        if not line:
            continue
        try:
            position = got.index(line, position) + 1
        except ValueError:
            missing.append(line)
    return missing


def run(command, cwd, env):
    result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", command],
                            cwd=cwd, env=env, capture_output=True,
                            text=True, timeout=TIMEOUT)
    return result.returncode, result.stdout + result.stderr


def make_tree(source, build, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "docs", "images"))
    for name in LINKED:
        os.symlink(os.path.join(source, name), os.path.join(work, name))
    os.symlink(build, os.path.join(work, "build"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--path", default="",
                        help="folders to append to PATH (mlir-opt-22)")
    args = parser.parse_args()

    source = os.path.abspath(args.source_dir)
    pages = ["README.md"] + sorted(
        os.path.join("docs", name)
        for name in os.listdir(os.path.join(source, "docs"))
        if name.endswith(".md"))
    blocks, failures = [], []
    for page in pages:
        page_blocks, errors = read_blocks(os.path.join(source, page), page)
        blocks += [(page, *block) for block in page_blocks]
        failures += errors
    work = os.path.abspath(args.work_dir)
    make_tree(source, os.path.abspath(args.build_dir), work)
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join(p for p in (env.get("PATH", ""), args.path)
                                  if p)
    env["SSP_WORK"] = tempfile.mkdtemp(prefix="run-", dir=work)
    env["LC_ALL"] = "C"
    # The scripts that set up and build use this build as it is.
    env["SETUP_SKIP"] = "1"

    last_output, last_ran = "", False
    ran = skipped = 0
    for page, line, kind, needs, body in blocks:
        where = f"{page}:{line}"
        if kind == "output":
            if not last_ran:
                continue  # its command was skipped
            for missing in missing_lines(body, last_output):
                failures.append(f"{where}: not printed: {missing}")
            continue
        absent = [n for n in needs if not shutil.which(n, path=env["PATH"])]
        if absent:
            print(f"{where}: skipped, needs {' '.join(absent)}")
            last_ran = False
            skipped += 1
            continue
        ran += 1
        if kind == "run":
            status, last_output = run("\n".join(body), work, env)
            last_ran = True
            if status != 0:
                failures.append(f"{where}: exit status {status}:\n"
                                f"{last_output}")
            continue
        # A session: commands, each followed by what it prints.
        steps = []
        for text in body:
            if text.startswith("$ "):
                steps.append((text[2:], []))
            elif steps:
                steps[-1][1].append(text)
        for command, expected in steps:
            _, output = run(command, work, env)
            for missing in missing_lines(expected, output):
                failures.append(f"{where}: `{command}` did not print: "
                                f"{missing}\n{output}")
        last_ran = False
    print(f"{ran} blocks run, {skipped} skipped")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
