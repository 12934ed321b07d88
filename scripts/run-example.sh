#!/usr/bin/env bash
# Sets up and builds, then schedules a shipped example, verifies the
# schedule, and prints the instance's bounds and the latency and II reached,
# followed by the scheduled instance.
# The set-up's own output goes to build/setup.log.
set -euo pipefail
SETUP_QUIET=${SETUP_QUIET:-1}
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

EXAMPLE=${1:-$ROOT_DIR/examples/fir_modulo.mlir}
"$BUILD_DIR/bin/ssp-opt" --ssp-schedule --ssp-verify-schedule \
  --ssp-print-bounds "$EXAMPLE"
