#!/usr/bin/env bash
# Installs what the build needs (Debian 12), then configures and builds.
# Sourced by run-example.sh and run-tests.sh; BUILD_DIR defaults to build.
# With SETUP_QUIET=1 the output of apt-get, cmake and the build goes to
# $BUILD_DIR/setup.log (shown when a step fails), so that stdout carries only
# what the calling script prints. SETUP_SKIP=1 uses the build in $BUILD_DIR
# as it is: nothing is installed, configured or built.
set -euo pipefail

ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT_DIR/build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}

if [[ ${SETUP_SKIP:-} == 1 ]]; then
  return 0
fi

SETUP_LOG=
if [[ ${SETUP_QUIET:-} == 1 ]]; then
  mkdir -p "$BUILD_DIR"
  SETUP_LOG=$BUILD_DIR/setup.log
  : >"$SETUP_LOG"
  echo "setting up and building in $BUILD_DIR (log: $SETUP_LOG)" >&2
fi

# Runs a set-up step, into the log when there is one.
setup_step() {
  if [[ -z $SETUP_LOG ]]; then
    "$@"
  elif ! "$@" >>"$SETUP_LOG" 2>&1 </dev/null; then
    echo "error: set-up step failed: $*" >&2
    tail -n 40 "$SETUP_LOG" >&2
    exit 1
  fi
}

PACKAGES=(libmlir-22-dev mlir-22-tools llvm-22-dev llvm-22-tools
          cmake ninja-build g++ libgtest-dev libbenchmark-dev python3
          pkg-config coinor-libclp-dev coinor-libcbc-dev liblemon-dev
          libcadical-dev libpolly-22-dev
          ${EXTRA_PACKAGES:-})

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
  # sudo may ask for a password: not into the log.
  if ((${#SUDO[@]})); then sudo -v; fi
  setup_step "${SUDO[@]}" apt-get update
  setup_step env DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install \
    -y --no-install-recommends "${missing[@]}"
fi

LLVM_CONFIG=$(command -v llvm-config-22 || echo /usr/lib/llvm-22/bin/llvm-config)
LLVM_CMAKE_DIR=$("$LLVM_CONFIG" --cmakedir)
LLVM_BIN_DIR=$("$LLVM_CONFIG" --bindir)

setup_step cmake -G Ninja -S "$ROOT_DIR" -B "$BUILD_DIR" \
  -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
  -DMLIR_DIR="$LLVM_CMAKE_DIR/../mlir" \
  -DLLVM_DIR="$LLVM_CMAKE_DIR" \
  -DLLVM_EXTERNAL_LIT="$LLVM_BIN_DIR/lit" \
  ${CMAKE_EXTRA_ARGS:-}
setup_step cmake --build "$BUILD_DIR"
