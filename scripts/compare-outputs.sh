#!/usr/bin/env bash
# Runs ssp-opt and ssp-translate of two builds over every test input and
# example with a fixed set of pass pipelines and translations, and diffs
# what they print (stdout, stderr, exit code). For changes that must not
# change any output, such as a clean-up:
#   scripts/compare-outputs.sh OLD_BUILD_DIR NEW_BUILD_DIR [OUT_DIR]
# Exit 0 when every run printed the same, 1 otherwise (the diff is shown).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OLD=$(cd "$1" && pwd)
NEW=$(cd "$2" && pwd)
OUT=${3:-$(mktemp -d)}
mkdir -p "$OUT"

# One line per run: "tool<TAB>args<TAB>input"; args are split as the shell
# would, so a pass with several options is quoted as one word.
runs="$OUT/runs.txt"
: >"$runs"
mlir_inputs=$(cd "$ROOT" && find test examples -name '*.mlir' | sort)
ll_inputs=$(cd "$ROOT" && find test examples -name '*.ll' | sort)
for f in $mlir_inputs; do
  split=""
  grep -q '^// -----' "$ROOT/$f" && split="--split-input-file"
  for args in "" "--ssp-verify-schedule" "--ssp-print-bounds" \
              "--ssp-print-bounds=format=json" \
              "--ssp-schedule --ssp-verify-schedule --ssp-print-bounds" \
              "--ssp-schedule=scheduler=asap --ssp-print-bounds" \
              "--ssp-schedule=scheduler=list --ssp-print-bounds" \
              "--ssp-schedule=scheduler=ims --ssp-print-bounds" \
              "--ssp-schedule=scheduler=sdc --ssp-print-bounds" \
              "'--ssp-schedule=scheduler=sdc solver=clp objective=sum' --ssp-print-bounds" \
              "'--ssp-schedule=scheduler=ilp time-limit=0' --ssp-print-bounds" \
              "--ssp-extract-loops" "--ssp-annotate-loops"; do
    printf 'ssp-opt\t%s\t%s\n' "$split $args" "$f" >>"$runs"
  done
  for args in "--ssp-to-dot" "--ssp-to-html"; do
    printf 'ssp-translate\t%s\t%s\n' "$split $args" "$f" >>"$runs"
  done
done
for f in $ll_inputs; do
  for args in "--import-llvm-loops" "--import-llvm-functions"; do
    printf 'ssp-translate\t%s\t%s\n' "$args" "$f" >>"$runs"
  done
done

run_all() {
  local build=$1 dest=$2
  mkdir -p "$dest"
  local i=0
  while IFS=$'\t' read -r tool args input; do
    i=$((i + 1))
    echo "$i$(printf '\t')$tool$(printf '\t')$args$(printf '\t')$input"
  done <"$runs" | xargs -P "$(nproc)" -d '\n' -I{} bash -c '
    IFS=$'"'"'\t'"'"' read -r i tool args input <<<"{}"
    cd "'"$ROOT"'"
    { echo "\$ $tool $args $input";
      eval "set -- $args";
      LD_LIBRARY_PATH="'"$build"'/lib" timeout 120 "'"$build"'/bin/$tool" "$@" "$input" 2>&1;
      echo "exit $?"; } >"'"$dest"'/$i.txt" 2>&1 || true'
}

run_all "$OLD" "$OUT/old"
run_all "$NEW" "$OUT/new"
n=$(wc -l <"$runs")
if diff -r "$OUT/old" "$OUT/new" >"$OUT/diff.txt"; then
  echo "compare-outputs: $n runs, all identical"
else
  cat "$OUT/diff.txt" | head -200
  echo "compare-outputs: $n runs, $(grep -c '^diff ' "$OUT/diff.txt") differ (full diff: $OUT/diff.txt)"
  exit 1
fi
