#!/usr/bin/env bash
# Builds in release mode (build-release by default) and runs the benchmark;
# arguments go to ssp-bench, e.g. --sizes=10000,100000 --reps=3.
# With --sched first, runs the scheduling benchmark instead, e.g.
#   scripts/run-bench.sh --sched --json=sched.json
# With --dependences first, the memory dependences of the C loop kernels
# against a run of their C (bench/kernel-dependences.py), e.g.
#   scripts/run-bench.sh --dependences --timing
set -euo pipefail
ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$ROOT_DIR/build-release}
export BUILD_TYPE=Release
source "$ROOT_DIR/scripts/setup.sh"

if [[ "${1:-}" == "--sched" ]]; then
  shift
  exec "$BUILD_DIR/bin/ssp-bench-sched" "$@"
fi
if [[ "${1:-}" == "--dependences" ]]; then
  shift
  exec python3 "$ROOT_DIR/bench/kernel-dependences.py" \
    --translate "$BUILD_DIR/bin/ssp-translate" --opt "$BUILD_DIR/bin/ssp-opt" "$@"
fi
exec "$BUILD_DIR/bin/ssp-bench" "$@"
