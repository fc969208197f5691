#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says (clang-format 14, Debian
# package clang-format); lists the files that are not and fails. With --fix it formats them instead.
#   tools/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
fix=no
case "${1:-}" in
  --fix) fix=yes ;;
  "") ;;
  *) echo "usage: tools/check-format.sh [--fix]" >&2; exit 2 ;;
esac
format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format not found (Debian: apt-get install clang-format)" >&2
  exit 2
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort)
else
  mapfile -t files < <(find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
if [ "$fix" = yes ]; then
  "$format" -i "${existing[@]}"
  echo "formatted ${#existing[@]} files"
  exit 0
fi
# One run over all files; each difference is reported as "file:line:col: error: ...".
status=0
report="$("$format" --dry-run --Werror "${existing[@]}" 2>&1)" || status=$?
mapfile -t bad < <(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ "$status" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  printf '%s\n' "$report" >&2
  echo "check-format: $format failed" >&2
  exit 2
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} of ${#existing[@]} files are not formatted ($format --version: $("$format" --version)):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "run tools/check-format.sh --fix (or: cmake --build build --target format)" >&2
  exit 1
fi
echo "check-format: ${#existing[@]} files formatted as .clang-format says"
