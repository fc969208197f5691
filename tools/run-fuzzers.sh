#!/usr/bin/env bash
# Runs every libFuzzer binary of a fuzz build for a bounded time, starting from its seed corpus.
#   tools/run-fuzzers.sh BUILD_DIR SECONDS
# New inputs go to a scratch copy of the corpus; crashes are written to BUILD_DIR/fuzz-artifacts/.
set -euo pipefail
build="$1"; seconds="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$build/fuzz-artifacts"
status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name="$(basename "$bin")"
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  [ -d "$root/fuzz/corpus/$name" ] && cp -n "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "== $name: ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$work" 2>"$build/fuzz-artifacts/$name.log"; then
    echo "!! $name found a failure; see $build/fuzz-artifacts/$name.log"
    tail -30 "$build/fuzz-artifacts/$name.log"
    status=1
  fi
  grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|cov:' "$build/fuzz-artifacts/$name.log" | tail -3 || true
done
exit $status
