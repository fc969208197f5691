#!/usr/bin/env bash
# The installed tree: `cmake --install` into a scratch prefix, the installed quibrant-cli, the menu
# entry, and the installed program started offscreen: it must keep the member's files in the
# member's data folder (owner-only), never beside itself or in the working directory, and compute
# the program checksum over its installed file.
#   test_install.sh CMAKE BUILD_DIR BUILT_CLI EXAMPLES_DIR
set -uo pipefail
cmake="$1"
build="$2"
built_cli="$3"
examples="$4"
tmp="$(mktemp -d)"
service_pid=""
program_pid=""
cleanup() {
  for pid in $program_pid $service_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
check() { # name, status of the condition (a $(...) in the name would reset $? first)
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
mode_of() { stat -c %a "$1" 2>/dev/null; }
crc32_of() { python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"; }
png_size() { # "WxH" from the PNG header (signature, then the IHDR chunk's big-endian width and height)
  local b
  read -ra b < <(od -An -v -tu1 -N24 "$1" 2>/dev/null | tr -s ' \n' '  ')
  if [ "${#b[@]}" -ne 24 ] || [ "${b[*]:0:8}" != "137 80 78 71 13 10 26 10" ]; then
    echo not-png
    return
  fi
  echo "$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))x$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))"
}

prefix="$tmp/prefix"
share="$prefix/share"

# --- the default install: what the package holds ---
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1
check "cmake --install" $?
for f in bin/quibrant bin/quibrant-cli share/applications/quibrant.desktop share/icons/hicolor/scalable/apps/quibrant.svg \
         share/man/man1/quibrant.1.gz share/man/man1/quibrant-cli.1.gz share/doc/quibrant/copyright \
         share/doc/quibrant/changelog.gz share/doc/quibrant/examples/formula.script; do
  [ -f "$prefix/$f" ]; check "installed $f" $?
done
[ -x "$prefix/bin/quibrant" ] && [ -x "$prefix/bin/quibrant-cli" ]; check "programs are executable" $?
[ ! -e "$prefix/bin/quibrant-service" ] && [ ! -e "$prefix/bin/quibrant-start-probe" ]
check "the service and the test probe are not in the default install" $?
for size in 16 24 32 48 64 128 256; do
  [ "$(png_size "$share/icons/hicolor/${size}x${size}/apps/quibrant.png")" = "${size}x${size}" ]
  check "icon ${size}x${size}" $?
done
for page in quibrant quibrant-cli; do
  gzip -t "$share/man/man1/$page.1.gz" && zcat "$share/man/man1/$page.1.gz" | head -1 | grep -q '^\.TH '
  check "manual page $page(1)" $?
done
if command -v man >/dev/null; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/quibrant-cli.1.gz" 2>"$tmp/man.err" | grep -q -- '--settings'
  [ $? -eq 0 ] && [ ! -s "$tmp/man.err" ]; check "quibrant-cli(1) renders without warnings" $?
fi
zcat "$share/doc/quibrant/changelog.gz" | head -1 | grep -q '^quibrant ('; check "changelog" $?

desktop-file-validate "$share/applications/quibrant.desktop"; check "desktop-file-validate" $?
grep -qx 'Name=QUIBRANT 간편추출' "$share/applications/quibrant.desktop" && grep -qx 'Exec=quibrant' "$share/applications/quibrant.desktop" \
  && grep -qx 'Icon=quibrant' "$share/applications/quibrant.desktop"
check "menu entry names the program and its icon" $?

# --- the installed quibrant-cli gives what the built one gives ---
"$prefix/bin/quibrant-cli" search --script "$examples/relaxed-defaults.script" --limit 5 --seed 3 >"$tmp/installed.out" 2>"$tmp/cli.err"
check "installed quibrant-cli search (status $?)" $?
"$built_cli" search --script "$examples/relaxed-defaults.script" --limit 5 --seed 3 >"$tmp/built.out"
head -1 "$tmp/installed.out" | grep -qE '^found [1-9][0-9]*$' && [ "$(wc -l <"$tmp/installed.out")" -eq 6 ] \
  && cmp -s "$tmp/installed.out" "$tmp/built.out"
check "installed quibrant-cli finds and samples as the built one" $?

# --- the service component ---
"$cmake" --install "$build" --prefix "$prefix" --component service >>"$tmp/install.log" 2>&1 \
  && "$cmake" --install "$build" --prefix "$prefix" --component install-test >>"$tmp/install.log" 2>&1
check "cmake --install of the service and the probe" $?
[ -x "$prefix/bin/quibrant-service" ] && [ -f "$share/quibrant-service/members.txt" ]; check "service installed with its accounts" $?
"$prefix/bin/quibrant-service" --port 0 >"$tmp/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 300); do grep -q '^serving' "$tmp/service.log" && break; sleep 0.1; done
url="$(sed -n 's/^serving //p' "$tmp/service.log")"
[ -n "$url" ] && grep -q 'cond3 / pass3' "$tmp/service.log"; check "installed service serves its installed accounts" $?

# --- the installed program, offscreen, as a member with a fresh home ---
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" XDG_CONFIG_HOME="$tmp/home/config"
export XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$tmp/cwd"
chmod 700 "$XDG_RUNTIME_DIR"
member="$XDG_DATA_HOME/quibrant"
ls "$prefix/bin" | sort >"$tmp/bin.before"

# The program itself: it waits at the login window, which has looked for userinfo.ini by then.
(cd "$tmp/cwd" && exec "$prefix/bin/quibrant") >"$tmp/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 300); do [ -d "$member" ] && break; kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null; check "installed quibrant starts and waits at the login window" $?
kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; program_pid=""
mode="$(mode_of "$member")"
[ "$mode" = 700 ]; check "member's data folder created owner-only ($mode)" $?

# A returning member: the id and password were saved, and so were some conditions.
printf '[data]\nUSER_AUTO=1\n[info]\nUSER_ID=cond3\nUSER_PW=pass3\n' >"$member/userinfo.ini"
printf '[data]\nedit_sno=2\nedit_eno=4\n' >"$member/config.ini"
chmod 644 "$member/userinfo.ini"
(cd "$tmp/cwd" && exec "$prefix/bin/quibrant-start-probe" "$url") >"$tmp/probe.out" 2>"$tmp/probe.err"
status=$?
value() { sed -n "s/^$1: //p" "$tmp/probe.out" | head -1; }
[ $status -eq 0 ]; check "installed program logs in and closes (status $status)" $?
program="$(value program)" folder="$(value 'member folder')" key_crc="$(value key_crc)"
[ "$program" = "$prefix/bin/quibrant-start-probe" ]; check "program file is the installed one: $program" $?
[ "$folder" = "$member/" ]; check "member folder: $folder" $?
[ "$(value 'loaded id')" = cond3 ]; check "userinfo.ini read from the member's folder" $?
[ "$(value level)" = 3 ] && [ "$(value edit_sno)" = 2 ] && [ "$(value edit_eno)" = 4 ]
check "config.ini read from the member's folder at the start timer" $?
lines() { tr -d '\r' <"$1"; } # the INI files have CR LF line ends
[ "$(mode_of "$member/userinfo.ini")" = 600 ] && lines "$member/userinfo.ini" | grep -qx 'USER_ID=cond3'
check "userinfo.ini rewritten owner-only at the login window's close" $?
[ "$(grep -c '=' "$member/config.ini")" -eq 53 ] && lines "$member/config.ini" | grep -qx 'edit_sno=2'
check "config.ini saved with every condition key at the main window's close" $?
[ "$(value 'desktop file').desktop" = "$(basename "$share/applications/quibrant.desktop")" ]
check "the windows name the installed menu entry" $?
[ "$(value 'window icon sizes')" = "16,24,32,48,64,128,256" ]; check "the windows carry the program's icon" $?
crc="$(crc32_of "$prefix/bin/quibrant-start-probe")"
[ "$key_crc" = "$crc" ]; check "program checksum over the installed file ($key_crc, want $crc)" $?
[ ! -e "$member/temp.tmp" ]; check "no scratch file left" $?
[ -z "$(ls -A "$tmp/cwd")" ]; check "nothing written into the working directory" $?
ls "$prefix/bin" | sort | cmp -s - "$tmp/bin.before"; check "nothing written beside the installed program" $?

# A data folder that cannot be made (its parent is a file, which stops root too): the files are
# lost for this run, but nothing goes beside the program or into the working directory instead.
touch "$tmp/not-a-folder"
(cd "$tmp/cwd" && XDG_DATA_HOME="$tmp/not-a-folder/data" exec "$prefix/bin/quibrant-start-probe" "$url") \
  >"$tmp/probe.out" 2>"$tmp/probe.err"
folder="$(value 'member folder')"
[ "$folder" = "$tmp/not-a-folder/data/quibrant/" ] && [ "$(value 'loaded id')" = "" ]
check "unusable data folder: still the member's ($folder), nothing loaded" $?
[ -z "$(ls -A "$tmp/cwd")" ] && ls "$prefix/bin" | sort | cmp -s - "$tmp/bin.before"
check "unusable data folder: nothing written beside the program or into the working directory" $?

if [ $failures -ne 0 ]; then
  echo "--- install log"; cat "$tmp/install.log"
  echo "--- program"; cat "$tmp/program.log"
  echo "--- probe"; cat "$tmp/probe.out" "$tmp/probe.err"
  echo "--- service"; cat "$tmp/service.log"
  echo "$failures failed"
  exit 1
fi
echo "all passed"
