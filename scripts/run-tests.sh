#!/usr/bin/env bash
# Sets up and builds, then runs the lit suite and the unit tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
