#!/usr/bin/env python3
"""Writes one LLVM IR function whose single loop has about N instructions.

For measuring the importer against LLVM's analyses:

  gen-large-loop.py 10000 > big.ll
  ssp-translate --import-llvm-loops --import-timing big.ll -o /dev/null

The body mixes loads and stores at constant offsets from the induction
variable over a few arrays (some restrict, some that may alias), integer
and float arithmetic, multiplies and compares, with values that live across
iterations through header phis.
"""

import random
import sys


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    memory_every = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    rng = random.Random(1)
    arrays = [f"%p{k}" for k in range(8)]
    params = ", ".join(f"ptr {'noalias ' if k < 4 else ''}{a}"
                       for k, a in enumerate(arrays))
    out = [f"define void @big({params}, i64 %n, i32 %x) {{",
           "entry:", "  br label %loop", "loop:",
           "  %i = phi i64 [ 0, %entry ], [ %i.next, %loop ]",
           "  %carry = phi i32 [ 0, %entry ], [ %carry.next, %loop ]"]
    values = ["%x", "%carry"]
    count = 2
    k = 0
    while count < n - 4:
        k += 1
        if k % memory_every == 0:
            base = rng.choice(arrays)
            offset = rng.randrange(-4, 5)
            out.append(f"  %o{k} = add i64 %i, {offset}")
            out.append(f"  %g{k} = getelementptr i32, ptr {base}, i64 %o{k}")
            if rng.random() < 0.35:
                out.append(f"  store i32 {rng.choice(values[-16:])}, "
                           f"ptr %g{k}")
            else:
                out.append(f"  %v{k} = load i32, ptr %g{k}")
                values.append(f"%v{k}")
            count += 3
            continue
        a, b = rng.choice(values[-16:]), rng.choice(values[-16:])
        op = rng.choice(["add", "sub", "xor", "and", "mul", "shl", "or"])
        if op == "shl":
            b = "3"
        out.append(f"  %v{k} = {op} i32 {a}, {b}")
        values.append(f"%v{k}")
        count += 1
    out.append(f"  %carry.next = add i32 {values[-1]}, %carry")
    out += ["  %i.next = add i64 %i, 1",
            "  %done = icmp eq i64 %i.next, %n",
            "  br i1 %done, label %exit, label %loop",
            "exit:", "  ret void", "}"]
    print("\n".join(out))


if __name__ == "__main__":
    main()
