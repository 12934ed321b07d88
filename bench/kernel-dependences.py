#!/usr/bin/env python3
"""Memory dependences of the loop kernels against a brute-force run of C.

Compiles bench/kernels/loop-kernels.c twice: to LLVM IR as the road from C
does (-g -O2, no unrolling, no vectorization), and with SSP_TRACE into a
program that runs every kernel on small sizes and prints each access it
makes (bench/kernels/trace-main.c). The IR is imported with
--assume-distinct-arguments, once with the polyhedral dependences and once
with DependenceAnalysis alone, and each import is scheduled and verified.

For every pair of accesses to one element in one run of an innermost loop,
at least one a write, the imported instance must order them: a chain of
dependences from the earlier access to the later one whose distances add
up to at most the iterations between them (0 within one iteration). A
dependence missing there is one the import dropped.

Prints, per import, the dependences it assumed (with their reasons), the
II of each loop and any dropped dependence; --check makes a dropped
dependence, an access the run cannot be matched with, or an import that
assumes more than a quarter of what DependenceAnalysis alone assumes, an
error.

With --timing, also the import time of the shipped C examples, the kernels
and a generated loop of 10^4 instructions, against DependenceAnalysis alone.

  bench/kernel-dependences.py [--check] [--timing] [--json out.json]
      [--translate build/bin/ssp-translate] [--opt build/bin/ssp-opt]
"""

import argparse
import collections
import heapq
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = os.path.join(HERE, "kernels", "loop-kernels.c")
TRACE_MAIN = os.path.join(HERE, "kernels", "trace-main.c")
CFLAGS = ["-g", "-O2", "-fno-unroll-loops", "-fno-vectorize",
          "-fno-slp-vectorize", "-fno-discard-value-names"]

INSTANCE = re.compile(r'^\s*ssp\.instance @(\w+) of "(\w+)"')
OPERATION = re.compile(
    r'^\s*(?:(%\w+) = )?operation<@(\w+)> @(\w+)\((.*?)\)'
    r'(?: uses\[[^\]]*\])?\s*(\{.*\})?\s*loc\((#loc\d*)\)\s*$')
LOOP_FUNCTION = re.compile(r'ssp\.loop = \{[^}]*function = "(\w+)"')
LOCATION = re.compile(r'^(#loc\d*) = loc\("([^"]*)":(\d+):(\d+)\)')
ASSUMED = re.compile(r'ssp\.assumed = \{(.*?)\}')
ENTRY = re.compile(r'(\w+) = "([^"]*)"')


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True,
                          text=True, **kwargs)


class Instance:
    def __init__(self, name):
        self.name = name
        self.function = None
        self.ops = {}  # name -> (type, loc alias)
        self.edges = collections.defaultdict(list)  # source -> [(target, d)]
        self.assumed = []  # (source, target, reason)


def parse_instances(text):
    """The instances of an import printed with --mlir-print-debuginfo."""
    locations = {}
    for line in text.splitlines():
        m = LOCATION.match(line)
        if m:
            locations[m.group(1)] = (os.path.basename(m.group(2)),
                                     int(m.group(3)))
    instances = []
    current = None
    values = {}
    for line in text.splitlines():
        m = INSTANCE.match(line)
        if m:
            current = Instance(m.group(1))
            instances.append(current)
            values = {}
            continue
        if current is None:
            continue
        m = LOOP_FUNCTION.search(line)
        if m and line.lstrip().startswith("}"):
            current.function = m.group(1)
            continue
        m = OPERATION.match(line)
        if not m:
            continue
        result, optype, name, operands, attrs, loc = m.groups()
        if result:
            values[result] = name
        current.ops[name] = (optype, locations.get(loc))
        for operand in filter(None, (o.strip() for o in operands.split(","))):
            dm = re.match(r'([%@]\w+)(?: \[dist<(\d+)>\])?$', operand)
            if not dm:
                raise SystemExit(f"cannot read operand {operand!r}: {line}")
            source = dm.group(1)
            source = values[source] if source[0] == "%" else source[1:]
            current.edges[source].append((name, int(dm.group(2) or 0)))
        am = ASSUMED.search(attrs or "")
        if am:
            for source, reason in ENTRY.findall(am.group(1)):
                current.assumed.append((source, name, reason))
    return instances


def shortest_distances(instance, source):
    """The least distance sum of a chain of at least one dependence from
    `source` to each operation."""
    best = {}
    queue = [(d, target) for target, d in instance.edges.get(source, [])]
    heapq.heapify(queue)
    while queue:
        d, op = heapq.heappop(queue)
        if op in best:
            continue
        best[op] = d
        for target, step in instance.edges.get(op, []):
            if target not in best:
                heapq.heappush(queue, (d + step, target))
    return best


def read_trace(text):
    """Per pair of access keys (function, line, R|W), earlier one first:
    the least iterations apart at which both touched one element, with at
    least one write, in one run of an innermost loop."""
    by_element = collections.defaultdict(list)
    keys = set()
    addresses = {}
    for line in text.splitlines():
        function, line_no, kind, address, run_key, iteration = line.split()
        if run_key == "-":
            continue
        key = (function, int(line_no), kind)
        keys.add(key)
        # An access is known by its line: two of a kind on one line would
        # be taken for one.
        if addresses.setdefault((run_key, iteration, key), address) != address:
            raise SystemExit(f"{function}: line {line_no} has two accesses "
                             f"of kind {kind}; mark one per line")
        by_element[(run_key, address)].append(
            ((function, int(line_no), kind), int(iteration)))
    observed = {}
    for events in by_element.values():
        for p in range(len(events)):
            key_a, it_a = events[p]
            for q in range(p + 1, len(events)):
                key_b, it_b = events[q]
                if key_a[2] != "W" and key_b[2] != "W":
                    continue
                pair = (key_a, key_b)
                distance = it_b - it_a
                if pair not in observed or distance < observed[pair]:
                    observed[pair] = distance
    return observed, keys


def check_import(instances, observed, keys, source_file):
    """The dropped dependences and the accesses the run does not match."""
    access_of = {}
    problems = []
    for instance in instances:
        for op, (optype, loc) in instance.ops.items():
            if optype not in ("load", "store"):
                continue
            if loc is None or loc[0] != source_file:
                problems.append(f"@{instance.name}: @{op} has no source line")
                continue
            key = (instance.function, loc[1], "R" if optype == "load" else "W")
            if key in access_of:
                problems.append(f"@{instance.name}: @{op} and "
                                f"@{access_of[key][1]} share line {loc[1]}")
            access_of[key] = (instance, op)
    for key, (instance, op) in access_of.items():
        if key not in keys:
            problems.append(f"@{instance.name}: @{op} (line {key[1]}) is "
                            "never run by the trace")
    dropped = []
    distances = {}
    for (key_a, key_b), distance in sorted(observed.items()):
        if key_a not in access_of or key_b not in access_of:
            continue  # kept in a register: a value dependence
        (instance, op_a), (other, op_b) = access_of[key_a], access_of[key_b]
        if instance is not other:
            problems.append(f"line {key_a[1]} and line {key_b[1]} touch one "
                            "element in one run but are in two instances")
            continue
        if (instance.name, op_a) not in distances:
            distances[(instance.name, op_a)] = shortest_distances(instance,
                                                                  op_a)
        reach = distances[(instance.name, op_a)].get(op_b)
        if reach is None or reach > distance:
            dropped.append(f"@{instance.name}: @{op_a} (line {key_a[1]}) -> "
                           f"@{op_b} (line {key_b[1]}) at distance "
                           f"{distance}, ordered "
                           f"{'not at all' if reach is None else f'at {reach}'}")
    return dropped, problems


def schedule(ssp_opt, mlir, work, tag):
    """II per instance, every schedule verified."""
    bounds = os.path.join(work, f"{tag}.bounds.json")
    run([ssp_opt, "--ssp-schedule", "--ssp-verify-schedule",
         f"--ssp-print-bounds=format=json output={bounds}", "-o", os.devnull],
        input=mlir)
    with open(bounds) as f:
        return {i["name"]: i.get("solution", {}).get("II")
                for i in json.load(f)["instances"]}


def time_imports(args, work, ir):
    """Import time with the polyhedral dependences against DependenceAnalysis
    alone: the shipped C examples, the kernels and a generated loop of 10^4
    instructions, the best of five runs each."""
    inputs = []
    examples = os.path.join(HERE, "..", "examples", "c")
    for name in sorted(os.listdir(examples)):
        if name.endswith(".c"):
            out = os.path.join(work, name[:-2] + ".ll")
            run([args.clang, *CFLAGS, "-S", "-emit-llvm",
                 os.path.join(examples, name), "-o", out])
            inputs.append((name, out))
    inputs.append(("loop-kernels.c", ir))
    large = os.path.join(work, "large.ll")
    with open(large, "w") as f:
        subprocess.run([sys.executable, os.path.join(
            HERE, "..", "test", "import-llvm", "gen-large-loop.py"), "10000"],
            check=True, stdout=f)
    inputs.append(("gen-large-loop 10^4", large))

    def best(command):
        times = []
        for _ in range(5):
            start = time.perf_counter()
            run(command)
            times.append(time.perf_counter() - start)
        return min(times)

    print("import time, best of 5 (DependenceAnalysis alone -> polyhedral):")
    worst = 0
    for name, path in inputs:
        for extra in ([], ["--assume-distinct-arguments"]):
            command = [args.translate, "--import-llvm-loops", *extra, path,
                       "-o", os.devnull]
            before = best(command + ["--polyhedral-dependences=false"])
            after = best(command)
            worst = max(worst, after / before)
            print(f"  {name}{' (distinct)' if extra else ''}: "
                  f"{before:.3f} s -> {after:.3f} s ({after / before:.2f}x)")
    print(f"  largest ratio {worst:.2f}x")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    tools = os.path.join(HERE, "..", "build", "bin")
    parser.add_argument("--translate",
                        default=os.path.join(tools, "ssp-translate"))
    parser.add_argument("--opt", default=os.path.join(tools, "ssp-opt"))
    parser.add_argument("--clang", default=shutil.which("clang-22") or
                        "/usr/lib/llvm-22/bin/clang")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--json")
    parser.add_argument("--timing", action="store_true",
                        help="also time the imports (not with --check)")
    args = parser.parse_args()
    translate, ssp_opt = args.translate, args.opt

    with tempfile.TemporaryDirectory() as work:
        ir = os.path.join(work, "loop-kernels.ll")
        run([args.clang, *CFLAGS, "-S", "-emit-llvm", KERNELS, "-o", ir])
        tracer = os.path.join(work, "trace")
        run([args.clang, "-O0", "-DSSP_TRACE", KERNELS, TRACE_MAIN, "-o",
             tracer])
        observed, keys = read_trace(run([tracer]).stdout)

        results = {}
        for tag, extra in (("polyhedral", []),
                           ("DependenceAnalysis", [
                               "--polyhedral-dependences=false"])):
            mlir = run([translate, "--import-llvm-loops",
                        "--assume-distinct-arguments", "--mlir-print-debuginfo",
                        *extra, ir]).stdout
            instances = parse_instances(mlir)
            dropped, problems = check_import(instances, observed, keys,
                                             os.path.basename(KERNELS))
            results[tag] = {
                "instances": len(instances),
                "assumed": [{"instance": i.name, "from": s, "to": t,
                             "reason": r}
                            for i in instances for s, t, r in i.assumed],
                "II": schedule(ssp_opt, mlir, work, tag),
                "dropped": dropped,
                "problems": problems,
            }
        if args.timing:
            time_imports(args, work, ir)

    exact, baseline = results["polyhedral"], results["DependenceAnalysis"]
    assumed, before = len(exact["assumed"]), len(baseline["assumed"])
    print(f"kernels: {exact['instances']} innermost loops, "
          f"{len(observed)} pairs of accesses that meet in the C run")
    print(f"assumed dependences: {assumed} of the {before} that "
          f"DependenceAnalysis alone assumes"
          + (f" ({100 * assumed / before:.0f}%)" if before else ""))
    for entry in exact["assumed"]:
        print(f"  @{entry['instance']}: @{entry['from']} -> @{entry['to']}: "
              f"{entry['reason']}")
    print("II per loop (DependenceAnalysis alone -> polyhedral):")
    for name, ii in exact["II"].items():
        print(f"  @{name}: {baseline['II'].get(name)} -> {ii}")
    failed = False
    for tag, result in results.items():
        for line in result["dropped"]:
            print(f"{tag}: dropped: {line}")
            failed = True
        for line in result["problems"]:
            print(f"{tag}: unmatched: {line}")
            failed = True
    if before and 4 * assumed > before:
        print("more than a quarter of the assumed dependences stay assumed")
        failed = True
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)
    if failed and args.check:
        sys.exit(1)


if __name__ == "__main__":
    main()
