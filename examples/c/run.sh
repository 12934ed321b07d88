#!/usr/bin/env bash
# The whole road for one C kernel: C -> LLVM IR -> one problem instance per
# innermost loop -> modulo schedule, verified -> II and MII per loop.
#
#   examples/c/run.sh [KERNEL.c] [-- extra ssp-opt options]
#
# SSP_CFLAGS replaces clang's optimization flags (default below).
# KERNEL.c defaults to fir.c beside this script. The tools are taken from
# $SSP_BIN when set, else from build/bin of the source tree, else from PATH.
# The intermediate files stay in $SSP_WORK (default: a temporary directory).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
kernel=${1:-$here/fir.c}
[[ $# -gt 0 ]] && shift
[[ ${1:-} == -- ]] && shift

find_tool() {
  local name=$1
  for dir in "${SSP_BIN:-}" "$root/build/bin"; do
    if [[ -n $dir && -x $dir/$name ]]; then
      echo "$dir/$name"
      return
    fi
  done
  command -v "$name" || { echo "error: $name not found (set SSP_BIN)" >&2; exit 1; }
}
clang=$(command -v clang-22 || command -v /usr/lib/llvm-22/bin/clang) ||
  { echo "error: clang-22 not found" >&2; exit 1; }
translate=$(find_tool ssp-translate)
opt=$(find_tool ssp-opt)

work=${SSP_WORK:-$(mktemp -d)}
mkdir -p "$work"
name=$(basename "$kernel" .c)

# Value names make the instance and operation names readable. By default no
# unrolling, so that each loop body is one iteration of the source; never
# vectorization, loop or SLP, whose vector intrinsics the importer skips;
# only `inline` helpers inlined, so that kernels stay functions of their own.
# SSP_CFLAGS replaces the optimization flags (e.g. to allow unrolling).
default_cflags="-O2 -fno-unroll-loops -fno-vectorize -fno-slp-vectorize -finline-hint-functions"
"$clang" ${SSP_CFLAGS:-$default_cflags} -fno-discard-value-names \
  -S -emit-llvm "$kernel" -o "$work/$name.ll"
"$translate" --import-llvm-loops "$work/$name.ll" -o "$work/$name.mlir"
"$opt" "$work/$name.mlir" --ssp-schedule --ssp-verify-schedule \
  --ssp-print-bounds="format=json output=$work/$name.json" "$@" \
  -o "$work/$name.scheduled.mlir"

python3 - "$work/$name.json" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    instances = json.load(f)["instances"]
if not instances:
    print("no loop could be imported")
for i in instances:
    b, s = i["bounds"], i.get("solution", {})
    print(f"@{i['name']}: II {s.get('II', '-')}, MII {b['MII']} "
          f"(ResMII {b['ResMII']}, RecMII {b['RecMII']}), "
          f"{i['operations']} operations, latency {s.get('latency', '-')}")
PY
echo "files in $work: $name.ll $name.mlir $name.scheduled.mlir"
