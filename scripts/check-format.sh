#!/usr/bin/env bash
# Checks that the project's C++ sources are formatted as .clang-format says.
# Usage: check-format.sh [SOURCE_DIR]. Exits 77 (skipped) without
# clang-format-22 or outside a git checkout, 1 when a file differs.
set -euo pipefail
SOURCE_DIR=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-22}
command -v "$CLANG_FORMAT" >/dev/null 2>&1 || {
  echo "skipped: $CLANG_FORMAT not found"
  exit 77
}
cd "$SOURCE_DIR"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || {
  echo "skipped: not a git checkout"
  exit 77
}
# Test inputs and the C examples keep their own layout: their lines are
# what the tests and the README point to.
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:test/' ':!:examples/')
status=0
for file in "${files[@]}"; do
  [[ -f $file ]] || continue
  if ! "$CLANG_FORMAT" --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file (run $CLANG_FORMAT -i $file)"
    status=1
  fi
done
exit $status
