#!/usr/bin/env python3
"""Checks the examples of the dialect's documentation: every ```mlir block in
the TableGen descriptions must parse and verify with ssp-opt. Blocks of
top-level ops are run as they are; blocks of attributes (lines starting with
`#ssp.`) are run with each attribute attached to an op. Other blocks are
fragments of an op's syntax and are not run.

Usage: check_examples.py PATH/TO/ssp-opt FILE.td...
"""

import re
import subprocess
import sys

BLOCK = re.compile(r"^\s*```mlir\n(.*?)^\s*```", re.M | re.S)


def examples(path):
    with open(path) as f:
        text = f.read()
    for match in BLOCK.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1)


def program(block):
    lines = [l.strip() for l in block.splitlines() if l.strip()]
    if lines and lines[0].startswith("ssp."):
        return block
    if lines and all(l.startswith("#ssp.") for l in lines):
        return "".join('"test.op"() {a = %s} : () -> ()\n' % l for l in lines)
    return None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    opt, files = sys.argv[1], sys.argv[2:]
    checked, failures = 0, []
    for path in files:
        for line, block in examples(path):
            text = program(block)
            if text is None:
                continue
            checked += 1
            run = subprocess.run([opt, "--allow-unregistered-dialect", "-"],
                                 input=text, capture_output=True, text=True,
                                 timeout=60)
            if run.returncode != 0:
                failures.append("%s:%d:\n%s%s" % (path, line, text, run.stderr))
    for failure in failures:
        print("FAILED: " + failure)
    print("%d passed, %d failed" % (checked - len(failures), len(failures)))
    sys.exit(1 if failures or not checked else 0)


if __name__ == "__main__":
    main()
