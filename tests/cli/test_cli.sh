#!/usr/bin/env bash
# Command-line behaviour of quibrant-cli: output format, exit statuses and one-line errors.
#   test_cli.sh CLI EXAMPLES_DIR [scripts|settings|packages] [DRAWS_CSV]   (default: all three parts)
set -uo pipefail
cli="$1"
examples="$2"
parts="${3:-scripts settings packages}"
draws_csv="${4:-}" # the built-in draws table (data/draws.csv)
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

# --- past draws: backtest and analyse ---
expect_status "backtest on the built-in draws" 0 "$cli" backtest --settings "$tmp/user.ini"
head -1 "$tmp/out" | grep -qE '^passed [0-9]+ of 1230 draws$'; check "backtest first line" $?
passed=$(head -1 "$tmp/out" | cut -d' ' -f2)
[ "$(($(wc -l <"$tmp/out") - 1))" -eq "$passed" ] && [ "$passed" -gt 0 ]; check "one line per passing draw" $?
! tail -n +2 "$tmp/out" | grep -qvE '^[0-9]+ [0-9]{2}(,[0-9]{2}){5}$'; check "draw line format" $?
tail -n +2 "$tmp/out" | cut -d' ' -f1 | sort -nc; check "draws in draw order" $?
cp "$tmp/out" "$tmp/backtest"
# The same draws found by a package search over the draws' records.
python3 - "$draws_csv" "$tmp/draws.records" <<'PY'
import sys, csv
rows = list(csv.reader(open(sys.argv[1])))[1:]
open(sys.argv[2], 'wb').write(bytes(sorted(int(x) for x in r[1:7])[i] for r in rows for i in range(6)))
PY
"$cli" pack "$tmp/draws.records" "$tmp/draws.pkg" >/dev/null
"$cli" search --settings "$tmp/user.ini" --package "$tmp/draws.pkg" --all >"$tmp/pkgsearch"
[ "$(head -1 "$tmp/pkgsearch")" = "found $passed" ] &&
  diff <(tail -n +2 "$tmp/pkgsearch") <(tail -n +2 "$tmp/backtest" | cut -d' ' -f2) >/dev/null
check "backtest equals a package search over the draws" $?

printf 'draw,n1,n2,n3,n4,n5,n6,bonus\n7,2,9,13,21,25,32,42\n8,42,1,30,11,20,3,7\n' >"$tmp/mine.csv"
expect_status "backtest on a member's draws" 0 "$cli" backtest --settings "$tmp/user.ini" --draws "$tmp/mine.csv"
[ "$(cat "$tmp/out")" = "$(printf 'passed 2 of 2 draws\n7 02,09,13,21,25,32\n8 01,03,11,20,30,42')" ]
check "a member's numbers read in any order, printed ascending" $?
expect_status "backtest in the expert setting without lists" 1 "$cli" backtest --settings "$tmp/design.ini"
[ "$(cat "$tmp/err")" = "quibrant-cli: [당번수/장기미출수]를 확인하세요.!!" ]; check "backtest refusal as the search's" $?
printf 'draw,n1,n2,n3,n4,n5,n6,bonus\n1,10,23,29,33,37,40,16\n2,9,13,21,25,32,46,2\n' >"$tmp/bad.csv"
for bad in "malformed draws:--draws $tmp/bad.csv" "missing draws:--draws $tmp/none.csv" "missing settings:--settings $tmp/none.ini" \
           "unknown option:--frobnicate"; do
  name="${bad%%:*}"; args="${bad#*:}"
  # shellcheck disable=SC2086
  expect_status "backtest bad input: $name" 2 "$cli" backtest --settings "$tmp/user.ini" $args
  one_line_error "backtest bad input: $name"
done
grep -q "line 3: number 46 in field n6 is outside 1..45" <("$cli" backtest --settings "$tmp/user.ini" --draws "$tmp/bad.csv" 2>&1)
check "the CSV error names its line" $?

expect_status "draws" 0 "$cli" draws
cmp -s "$tmp/out" "$draws_csv"; check "draws prints the built-in table" $?
{ cat "$tmp/out"; echo "1231,4,11,19,27,33,40,8"; } >"$tmp/added.csv"
expect_status "a draw added to the printed table" 0 "$cli" backtest --settings "$tmp/user.ini" --draws "$tmp/added.csv"
head -1 "$tmp/out" | grep -qE '^passed [0-9]+ of 1231 draws$'; check "the added draw counts" $?

expect_status "analyse" 0 "$cli" analyse --settings "$tmp/user.ini"
# bands, repeats, odd:even, low:high, pool; the totals; the ratio
[ "$(wc -l <"$tmp/out")" -eq 7 ] && head -1 "$tmp/out" | grep -qP '^번호대\t4591350\t56.4 %\t[0-9]+\t[0-9.]+ %$' &&
  grep -qP "^전체 조건\t4090452\t50.2 %\t$passed\t" "$tmp/out" && tail -1 "$tmp/out" | grep -qP '^우연 대비\t[0-9]+\.[0-9]{2}배$'
check "analyse lines" $?
expect_status "analyse --json" 0 "$cli" analyse --settings "$tmp/user.ini" --json
python3 - "$tmp/out" "$passed" <<'PY'
import sys, json
d = json.load(open(sys.argv[1]))
assert [c["name"] for c in d["conditions"]] == ["번호대", "끝수 반복", "홀짝", "저고", "고정수 포함"], d["conditions"]
assert d["total"]["combinations"] == 4090452 and d["total"]["draws"] == int(sys.argv[2])
assert d["draws"] == {"source": "built-in", "count": 1230, "first": 1, "last": 1230}, d["draws"]
assert d["conditions"][2]["combinationShare"] == 1 and d["combinationCount"] == 8145060
PY
check "analyse JSON" $?
expect_status "analyse with bad draws" 2 "$cli" analyse --settings "$tmp/user.ini" --draws "$tmp/bad.csv" --json
one_line_error "analyse with bad draws"

# --- the extra conditions (section [extra]) and the past draws they are held against ---
{ cat "$tmp/user.ini"; printf '[extra]\nexclude_winners=1\n'; } >"$tmp/winners.ini"
expect_status "past first-prize lines against a member's draws" 0 "$cli" search --settings "$tmp/winners.ini" --draws "$tmp/mine.csv" --limit 0
# both draws of mine.csv meet the user setting (backtest above): exactly they are dropped
[ "$(cat "$tmp/out")" = "found 4090450" ]; check "two past first-prize lines dropped" $?
{ cat "$tmp/user.ini"; printf '[extra]\nmax_shared=5\n'; } >"$tmp/close5.ini"
"$cli" search --settings "$tmp/close5.ini" --draws "$tmp/mine.csv" --limit 0 >"$tmp/out"
[ "$(cat "$tmp/out")" = "found 4090450" ]; check "closeness 5 is the same as dropping past first-prize lines" $?
{ cat "$tmp/user.ini"; printf '[extra]\nsum_min=100\nsum_max=170\nac_min=7\nac_max=10\nexclude_winners=1\nmax_shared=3\n'; } >"$tmp/extra.ini"
expect_status "all four extra conditions" 0 "$cli" search --settings "$tmp/extra.ini" --limit 300 --seed 5
found=$(head -1 "$tmp/out" | cut -d' ' -f2)
[ "$found" -gt 0 ] && [ "$found" -lt 4090452 ] && python3 - "$tmp/out" "$draws_csv" <<'PY'
import sys, csv
lines = [list(map(int, l.split(','))) for l in open(sys.argv[1]).read().split()[2:]]
draws = [set(int(x) for x in r[1:7]) for r in list(csv.reader(open(sys.argv[2])))[1:]]
for n in lines:
    ac = len({b - a for i, a in enumerate(n) for b in n[i + 1:]}) - 5
    assert 100 <= sum(n) <= 170 and 7 <= ac <= 10, n
    assert all(len(d & set(n)) <= 3 for d in draws), n
PY
check "the lines found meet the four, against the built-in draws" $?
"$cli" analyse --settings "$tmp/extra.ini" >"$tmp/out"
grep -qP "^합계\t" "$tmp/out" && grep -qP "^AC값\t" "$tmp/out" && grep -qP "^역대 1등 제외\t[0-9]+\t[0-9.]+ %\t1230\t100 %$" "$tmp/out" &&
  grep -qP "^당첨번호 근접\t" "$tmp/out" && grep -qP "^전체 조건\t$found\t" "$tmp/out"
check "analyse rows of the extra conditions (each draw against the draws before it)" $?
"$cli" backtest --settings "$tmp/winners.ini" >"$tmp/out"
diff "$tmp/out" "$tmp/backtest" >/dev/null; check "no draw repeats an earlier one: the back-test keeps what it kept" $?
{ cat "$tmp/user.ini"; printf '[extra]\nsum_min=300\nsum_max=100\nac_max=x\nexclude_winners=2\nmax_shared=9\n'; } >"$tmp/badextra.ini"
"$cli" search --settings "$tmp/badextra.ini" --limit 0 >"$tmp/out"
[ "$(cat "$tmp/out")" = "found 4090452" ]
check "bad extra values load as off" $?
expect_status "search with malformed draws" 2 "$cli" search --settings "$tmp/winners.ini" --draws "$tmp/bad.csv"
one_line_error "search with malformed draws"
expect_status "--draws goes with --settings" 2 "$cli" search --script "$examples/formula.script" --draws "$tmp/mine.csv"
one_line_error "--draws goes with --settings"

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
