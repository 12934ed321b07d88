#!/usr/bin/env bash
# Sets up and builds, then schedules a shipped example, verifies the
# schedule, and prints the instance's bounds and the latency and II reached,
# followed by the scheduled instance.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

EXAMPLE=${1:-$ROOT_DIR/examples/fir_modulo.mlir}
"$BUILD_DIR/bin/ssp-opt" --ssp-schedule --ssp-verify-schedule \
  --ssp-print-bounds "$EXAMPLE"
