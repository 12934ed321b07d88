#!/usr/bin/env bash
# Sets up and builds, then runs the lit suite and the unit tests. Where
# clang-22 is available (it is installed along with the rest), a second build
# in build-fuzz compiles the project with clang and adds the fuzz targets,
# whose ctest smoke runs take about a minute each.
set -euo pipefail
EXTRA_PACKAGES="${EXTRA_PACKAGES:-} clang-22 libclang-rt-22-dev clang-format-22 graphviz chromium"
# CI builds warning-free: warnings are errors here.
CMAKE_EXTRA_ARGS="${CMAKE_EXTRA_ARGS:-} -DORVANESSP_WERROR=ON"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"

if command -v clang++-22 >/dev/null 2>&1; then
  BUILD_DIR=${FUZZ_BUILD_DIR:-$ROOT_DIR/build-fuzz}
  CMAKE_EXTRA_ARGS="${CMAKE_EXTRA_ARGS:-} -DORVANESSP_ENABLE_FUZZING=ON \
    -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22"
  source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
fi
