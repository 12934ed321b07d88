#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets.

Every input file is split on `// -----` lines. The text corpus gets every
chunk (invalid ones carry generic-form ops for the verifier to judge) and the
generic form of each chunk ssp-opt accepts; the bytecode corpus gets the
bytecode of each accepted chunk.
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


def seed(chunk, ssp_opt):
    data = chunk.encode()
    if run(ssp_opt, [], data) is None:
        return data, None, None
    return (data, run(ssp_opt, ["--mlir-print-op-generic"], data),
            run(ssp_opt, ["--emit-bytecode"], data))


def write(directory, data):
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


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
        for text, generic, bytecode in pool.map(
                lambda c: seed(c, args.ssp_opt), chunks):
            write(args.text, text)
            counts[0] += 1
            if generic:
                write(args.text, generic)
                counts[0] += 1
            if bytecode:
                write(args.bytecode, bytecode)
                counts[1] += 1

    print(f"fuzz corpus: {counts[0]} text seeds, {counts[1]} bytecode seeds "
          f"from {len(chunks)} chunks")
    if args.stamp:
        with open(args.stamp, "w"):
            pass


if __name__ == "__main__":
    main()
