#!/usr/bin/env bash
# Command-line behaviour of quibrant-cli: output format, exit statuses and one-line errors.
#   test_cli.sh CLI EXAMPLES_DIR [scripts|settings|packages]   (default: all three parts)
set -uo pipefail
cli="$1"
examples="$2"
parts="${3:-scripts settings packages}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
expect_status() { # name, expected status, command...
  local name="$1" want="$2"; shift 2
  "$@" >"$tmp/out" 2>"$tmp/err"; local got=$?
  [ "$got" -eq "$want" ]; check "$name (status $got, want $want)" $?
}
one_line_error() {
  [ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q '^quibrant-cli: ' "$tmp/err"; check "$1: one-line error" $?
}

scripts() {
expect_status "formula script" 0 "$cli" search --script "$examples/formula.script" --all
found=$(head -1 "$tmp/out" | sed 's/^found //')
[ "$(($(wc -l <"$tmp/out") - 1))" -eq "$found" ] && [ "$found" -gt 0 ]; check "--all prints every found line" $?
# Counted, not tested with grep -q: an early exit would end the writer with SIGPIPE, which
# pipefail reports in the pipeline's place.
[ "$(tail -n +2 "$tmp/out" | grep -cvE '^[0-9]{2}(,[0-9]{2}){5}$')" -eq 0 ]; check "combination text format" $?
sort -c <(tail -n +2 "$tmp/out") 2>/dev/null; check "--all lists in table order" $?

# Every record passes: a sample of 7 out of 8,145,060.
printf 'group|1|0|1|1\n01|0|0|6\n' >"$tmp/every.script"
"$cli" search --script "$tmp/every.script" --limit 7 --seed 5 >"$tmp/a"
"$cli" search --script "$tmp/every.script" --limit 7 --seed 5 >"$tmp/b"
"$cli" search --script "$tmp/every.script" --limit 7 --seed 6 >"$tmp/c"
cmp -s "$tmp/a" "$tmp/b" && ! cmp -s "$tmp/a" "$tmp/c" && [ "$(wc -l <"$tmp/a")" -eq 8 ]; check "--seed repeats a sample, --limit bounds it" $?

printf 'group|1|1|1|1\n01,02,03,04,05,06|0|6|6\n' >"$tmp/one.script"
expect_status "single record" 0 "$cli" search --script "$tmp/one.script"
[ "$(cat "$tmp/out")" = "$(printf 'found 1\n01,02,03,04,05,06')" ]; check "single record output" $?
expect_status "--required below the groups fires the guard" 1 "$cli" search --script "$tmp/one.script" --required 0
# d = 0 - 1, the required count 0, the record's passed count 1; the text ends in a blank.
[ "$(cat "$tmp/err")" = "quibrant-cli: [1] -1 | 0 | 1 " ]; check "guard message on stderr" $?

for bad in "missing:--script $tmp/none.script" "malformed:--script $tmp/bad.script" "option:--script $tmp/one.script --limit x" \
           "unknown:--script $tmp/one.script --frobnicate" "both:--script $tmp/one.script --settings $tmp/x.ini"; do
  printf 'group|2|1|1|1\n01|0|1|1\n' >"$tmp/bad.script"
  name="${bad%%:*}"; args="${bad#*:}"
  # shellcheck disable=SC2086
  expect_status "bad input: $name" 2 "$cli" search $args
  one_line_error "bad input: $name"
done
# A formula too long to evaluate is a malformed script: refused at once, naming its line.
{ echo 'group|1|1|1|1'; printf '[01]%.0s' $(seq 4000); echo '|0|0|999'; } >"$tmp/long.script"
expect_status "16,000-character formula" 2 "$cli" search --script "$tmp/long.script"
one_line_error "16,000-character formula"
grep -q 'line 2: field 0 (value source) is a formula of 16000 characters; at most 256' "$tmp/err"
check "the refusal names the line and the limit" $?
printf 'group|1|1|1|1\n01|0|x|1\n' >"$tmp/field.script"
expect_status "bad field" 2 "$cli" search --script "$tmp/field.script"
grep -q 'line 2' "$tmp/err" && grep -q 'field 2' "$tmp/err"; check "error names line and field" $?

}

settings() {
printf '[data]\n' >"$tmp/design.ini"
expect_status "print-script from a settings file" 0 "$cli" search --settings "$tmp/design.ini" --print-script
# no keys: every box unchecked, every spin edit 1 -> bands, all 45 excluded, repeats, pool
tail -1 "$tmp/out" | grep -qx 'ALL_FILTER_CNT 4' && grep -qx 'group|1|1|1|2' "$tmp/out" && grep -qx 'group|1|1|1|4' "$tmp/out"
check "script of an empty data section" $?
expect_status "expert setting without lists is refused" 1 "$cli" search --settings "$tmp/design.ini"
grep -q '\[당번수/장기미출수\]를 확인하세요.!!' "$tmp/err"; check "refusal text" $?
{
  echo '[data]'
  for b in 1 2 3 4 5; do echo "edit_grp1_s$b=0"; echo "edit_grp1_e$b=2"; done
  for k in 1 2 3 4 5 6 7 8 9 10; do echo "chk_grp2_$k=1"; done
  for k in 1 2 3 4 5 6 7; do echo "chk_grp4_$k=1"; echo "chk_grp5_$k=1"; done
  echo "list_grp6=1"; echo "edit_sno=1"; echo "edit_eno=6"
} >"$tmp/user.ini"
expect_status "user setting search" 0 "$cli" search --settings "$tmp/user.ini" --limit 3 --seed 1
head -1 "$tmp/out" | grep -q '^found 4090452$'; check "user setting over all 45 numbers matches the relaxed script" $?
# Five or six of seven pool numbers (none consecutive, all in different final digits, at most two
# in a band) a line: every line found is checked.
sed 's/^edit_sno=1$/edit_sno=5/' "$tmp/user.ini" >"$tmp/pool.ini"
expect_status "pool option" 0 "$cli" search --settings "$tmp/pool.ini" --pool 03,08,15,24,27,39,42 --all
found=$(head -1 "$tmp/out" | sed -n 's/^found \([1-9][0-9]*\)$/\1/p')
[ -n "$found" ] && awk -F, -v found="$found" '
  NR > 1 { n = 0; for (i = 1; i <= NF; i++) if ($i ~ /^(03|08|15|24|27|39|42)$/) n++; if (n < 5) bad = 1; lines++ }
  END { exit bad || lines != found }' "$tmp/out"
check "every line holds 5 or 6 of the pool's numbers" $?
expect_status "bad pool" 2 "$cli" search --settings "$tmp/user.ini" --pool 01,99
one_line_error "bad pool"

}

packages() {
python3 - "$tmp/records" <<'PY'
import sys, itertools, random
random.seed(3)
combos = random.sample(list(itertools.islice(itertools.combinations(range(1, 46), 6), 200000)), 3000)
open(sys.argv[1], 'wb').write(bytes(n for c in combos for n in c))
PY
expect_status "pack" 0 "$cli" pack "$tmp/records" "$tmp/pkg"
expect_status "unpack" 0 "$cli" unpack "$tmp/pkg" "$tmp/back"
cmp -s "$tmp/records" "$tmp/back"; check "pack/unpack round trip" $?
printf 'group|1|0|1|1\n01|0|0|6\n' >"$tmp/any.script"
expect_status "search a package" 0 "$cli" search --script "$tmp/any.script" --package "$tmp/pkg" --limit 0
head -1 "$tmp/out" | grep -qx 'found 3000'; check "package search scans the package" $?
head -c 40 "$tmp/pkg" >"$tmp/cut"
expect_status "damaged package" 2 "$cli" unpack "$tmp/cut" "$tmp/never"
one_line_error "damaged package"
[ ! -e "$tmp/never" ]; check "nothing written for a damaged package" $?
}

for part in $parts; do
  case "$part" in
    scripts | settings | packages) "$part" ;;
    *) echo "unknown part $part"; exit 2 ;;
  esac
done

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed" >/dev/null
[ "$failures" -eq 0 ]
