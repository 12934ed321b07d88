#!/usr/bin/env bash
# Long random fuzzing campaigns, beside the reproducible ctest smoke runs.
#
#   scripts/fuzz.sh [--build DIR] [--time SECONDS] [--jobs N] [TARGET...]
#
# TARGET is text, bytecode or loops (default: all three, one after the
# other); each runs for --time seconds (default 3600) on --jobs processes
# (default 4) from a random seed, which it prints. The fuzz build (default
# build-fuzz, configured with -DORVANESSP_ENABLE_FUZZING=ON and clang-22, see
# docs/development.md) is built first. Each target keeps its growing corpus in
# DIR/fuzz/campaign/TARGET/corpus, so that the next campaign goes on from
# there, and what it finds (crash-*, leak-*, oom-*, timeout-*) in
# DIR/fuzz/campaign/TARGET/findings; a campaign goes on after a finding.
#
# Adding a finding to the regression inputs:
#   1. Replay it: DIR/bin/ssp-fuzz-TARGET FILE prints the failed check, the
#      diagnostics and the texts involved.
#   2. Reduce it: DIR/bin/ssp-fuzz-TARGET -minimize_crash=1 -runs=20000
#      -exact_artifact_path=reduced FILE (then by hand, while it still fails
#      the same way).
#   3. Mend the fault, then commit the reduced input as
#      fuzz/regressions/TARGET/WHAT-IT-SHOWS.mlir (.mlirbc for bytecode).
#      Every ctest smoke run replays each file there before its campaign and
#      seeds from them.
#   4. For text inputs, also add a readable case to test/fuzz-regressions.mlir
#      or to the op's invalid-input table (test/*-invalid.mlir).
set -euo pipefail

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$ROOT_DIR/build-fuzz"
SECONDS_PER_TARGET=3600
JOBS=4
TARGETS=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) BUILD_DIR="$(cd "$2" && pwd)"; shift 2 ;;
    --time) SECONDS_PER_TARGET="$2"; shift 2 ;;
    --jobs) JOBS="$2"; shift 2 ;;
    text|bytecode|loops) TARGETS+=("$1"); shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d;s/^# \{0,1\}//'; exit 0 ;;
    *) echo "fuzz.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
[[ ${#TARGETS[@]} -gt 0 ]] || TARGETS=(text bytecode loops)
[[ "$SECONDS_PER_TARGET" =~ ^[0-9]+$ ]] ||
  { echo "fuzz.sh: --time takes a whole number of seconds" >&2; exit 2; }
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] ||
  { echo "fuzz.sh: --jobs takes a positive whole number" >&2; exit 2; }
[[ -f "$BUILD_DIR/build.ninja" ]] || {
  echo "fuzz.sh: no fuzz build in $BUILD_DIR; configure it as docs/development.md" \
       "Fuzzing section shows" >&2
  exit 1
}

ninja -C "$BUILD_DIR" ssp-fuzz-text ssp-fuzz-bytecode ssp-fuzz-loops \
  ssp-fuzz-corpus

status=0
for target in "${TARGETS[@]}"; do
  case "$target" in
    text) seeds=text; dict=(-dict="$ROOT_DIR/fuzz/ssp.dict") ;;
    bytecode) seeds=bytecode; dict=() ;;
    loops) seeds=text; dict=(-dict="$ROOT_DIR/fuzz/loops.dict") ;;
  esac
  campaign="$BUILD_DIR/fuzz/campaign/$target"
  mkdir -p "$campaign/corpus" "$campaign/findings"
  regressions=()
  [[ -d "$ROOT_DIR/fuzz/regressions/$target" ]] &&
    regressions=("$ROOT_DIR/fuzz/regressions/$target")
  seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
  echo "== ssp-fuzz-$target: $SECONDS_PER_TARGET s on $JOBS processes," \
       "-seed=$seed"
  "$BUILD_DIR/bin/ssp-fuzz-$target" -seed="$seed" -fork="$JOBS" \
    -max_total_time="$SECONDS_PER_TARGET" -timeout=30 -rss_limit_mb=4096 \
    -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 "${dict[@]}" \
    -artifact_prefix="$campaign/findings/" \
    "$campaign/corpus" "$BUILD_DIR/fuzz/corpus/$seeds" "${regressions[@]}" \
    || true
  findings=$(find "$campaign/findings" -type f | sort)
  if [[ -n "$findings" ]]; then
    status=1
    echo "== ssp-fuzz-$target found (see the header of this script for" \
         "how to add one to fuzz/regressions/$target):"
    echo "$findings"
  else
    echo "== ssp-fuzz-$target: no findings"
  fi
done
exit $status
