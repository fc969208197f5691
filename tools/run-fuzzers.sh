#!/usr/bin/env bash
# Runs every libFuzzer binary of a fuzz build for a bounded time, starting from its seed corpus.
#   tools/run-fuzzers.sh BUILD_DIR SECONDS
# SECONDS 0 runs nothing (libFuzzer would take 0 as "no limit"). New inputs go to a scratch copy
# of the corpus in BUILD_DIR/fuzz-corpus/; crashes are written to BUILD_DIR/fuzz-artifacts/.
# Ends with one summary line per target: executions, executions per second, failure or not.
set -euo pipefail
build="$1"; seconds="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "run-fuzzers: SECONDS must be a whole number" >&2; exit 2
fi
if [ "$seconds" -eq 0 ]; then
  echo "fuzz targets built in $build/fuzz; not run (0 seconds)"; exit 0
fi
mkdir -p "$build/fuzz-artifacts"
status=0
summary=()
found=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  found=$((found + 1))
  name="$(basename "$bin")"
  work="$build/fuzz-corpus/$name"
  log="$build/fuzz-artifacts/$name.log"
  mkdir -p "$work"
  [ -d "$root/fuzz/corpus/$name" ] && cp -n "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "== $name: ${seconds}s"
  result=ok
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$work" 2>"$log"; then
    echo "!! $name found a failure; see $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix)' "$log" | head -5 || true
    result="FAILURE (input in $build/fuzz-artifacts/)"
    status=1
  fi
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  rate=$(grep -m1 -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  summary+=("$(printf '%-20s %10s runs %8s/s  %s' "$name" "$runs" "$rate" "$result")")
done
if [ "$found" -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets in $build/fuzz" >&2; exit 1
fi
echo "== summary (${seconds}s each)"
printf '%s\n' "${summary[@]}"
exit $status
