#!/usr/bin/env bash
# Sets up and builds, then parses, verifies and prints a shipped example.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

EXAMPLE=${1:-$ROOT_DIR/examples/fir_modulo.mlir}
"$BUILD_DIR/bin/ssp-opt" "$EXAMPLE"
