#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets.

Every input file is split on `// -----` lines, and each chunk ssp-opt
accepts further into its top-level ops, so that seeds stay small. The text
corpus gets every chunk (invalid ones carry generic-form ops for the verifier
to judge), every top-level op in custom and generic form; the bytecode corpus
gets the bytecode of every top-level op ssp-opt accepts alone. Seeds over
16 KiB are left out.
"""

import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess

SPLIT = re.compile(r"^// -----\s*$", re.MULTILINE)


def run(ssp_opt, args, data):
    result = subprocess.run([ssp_opt, *args], input=data,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return result.stdout if result.returncode == 0 else None


def top_level_ops(printed):
    """Splits ssp-opt's output, `module {` ... `}`, into its top-level ops."""
    lines = printed.decode().splitlines()[1:-1]
    ops = []
    for line in lines:
        if re.match(r"  [^ }]", line) or not ops:
            ops.append([])
        ops[-1].append(line[2:])
    return ["\n".join(op) + "\n" for op in ops]


def seed(chunk, ssp_opt):
    """Returns the text seeds and the bytecode seeds of one chunk."""
    data = chunk.encode()
    printed = run(ssp_opt, [], data)
    if printed is None:
        return [data], []
    texts, bytecodes = [data], []
    for op in top_level_ops(printed):
        op = op.encode()
        generic = run(ssp_opt, ["--mlir-print-op-generic"], op)
        if generic is None:
            continue
        texts += [op, generic]
        bytecodes.append(run(ssp_opt, ["--emit-bytecode"], op))
    return texts, bytecodes


# Larger seeds would raise libFuzzer's input size limit and slow every run.
MAX_SEED_SIZE = 16384


def write(directory, data):
    """Writes one seed unless it is too large; returns whether it did."""
    if len(data) > MAX_SEED_SIZE:
        return False
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ssp-opt", required=True)
    parser.add_argument("--text", required=True, help="text corpus directory")
    parser.add_argument("--bytecode", required=True,
                        help="bytecode corpus directory")
    parser.add_argument("--stamp", help="file touched when done")
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()

    for directory in (args.text, args.bytecode):
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)

    chunks = []
    for path in args.inputs:
        with open(path, encoding="utf-8") as f:
            chunks += [c for c in SPLIT.split(f.read()) if c.strip()]

    counts = [0, 0]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        for texts, bytecodes in pool.map(lambda c: seed(c, args.ssp_opt),
                                         chunks):
            counts[0] += sum(write(args.text, text) for text in texts)
            counts[1] += sum(write(args.bytecode, b) for b in bytecodes)

    print(f"fuzz corpus: {counts[0]} text seeds, {counts[1]} bytecode seeds "
          f"from {len(chunks)} chunks")
    if args.stamp:
        with open(args.stamp, "w"):
            pass


if __name__ == "__main__":
    main()
