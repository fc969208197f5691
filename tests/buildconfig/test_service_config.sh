#!/usr/bin/env bash
# The built-in key and address reach the program byte for byte, whatever printable characters
# they hold, and configuration stops with a clear message for a key that is not exactly 12
# printable ASCII characters.
#   test_service_config.sh CMAKE PROBE_SOURCE CMAKE_MODULE_DIR CXX_COMPILER GENERATOR MAKE_PROGRAM
set -uo pipefail
cmake_cmd="$1" probe="$2" modules="$3" cxx="$4" generator="$5" make_program="$6"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
configure() { # build dir, key, address
  "$cmake_cmd" -S "$probe" -B "$1" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
    -DCMAKE_CXX_COMPILER="$cxx" -DQUIBRANT_CMAKE_DIR="$modules" \
    "-DQUIBRANT_SHARED_KEY=$2" "-DQUIBRANT_SERVICE_URL=$3" >"$tmp/out" 2>"$tmp/err"
}

# Every character that a compiler definition would lose or break: # ; " \ and a blank.
key='Q#;"\ b!xR7z'
url='https://example.org/a;b#c"d\e'
configure "$tmp/good" "$key" "$url"
check "printable key with # ; \" \\ and a blank configures" $?
"$cmake_cmd" --build "$tmp/good" >"$tmp/out" 2>&1
check "the probe builds" $?
"$tmp/good/probe" >"$tmp/got"
check "the probe runs" $?
printf '%s\n%s' "$key" "$url" >"$tmp/want"
cmp -s "$tmp/got" "$tmp/want"
check "key and address round-trip byte for byte" $?
[ "$(head -c 12 "$tmp/got" | od -An -tx1 | tr -d ' \n')" = "51233b225c2062217852377a" ]
check "the key's bytes are the characters typed" $?

refused() { # name, key, address, what stderr must say
  configure "$tmp/bad" "$2" "$3"
  local status=$?
  # CMake wraps its messages: join the lines before looking for the text.
  [ "$status" -ne 0 ] && tr '\n' ' ' <"$tmp/err" | tr -s ' ' | grep -q "$4"
  check "$1 stops configure" $?
  rm -rf "$tmp/bad"
}
tab=$'\t'
msg='QUIBRANT_SHARED_KEY must be exactly 12 printable ASCII characters'
refused "a tab in the key" "Q6b!xR7${tab}pL2z" "$url" "$msg.*character 8"
refused "an 11-character key" 'Q6b!xR7#pL2' "$url" "$msg.*has 11 bytes"
refused "a 13-character key" 'Q6b!xR7#pL2zz' "$url" "$msg.*has 13 bytes"
refused "a key with a character beyond ASCII" 'Q6b!xR7#pL2é' "$url" "$msg"
refused "an empty key" '' "$url" "$msg.*has 0 bytes"
refused "an address with a blank" "$key" 'https://example.org/a b' 'QUIBRANT_SERVICE_URL must be printable ASCII'
refused "an address without a scheme" "$key" 'example.org' 'QUIBRANT_SERVICE_URL must begin with http'

[ "$failures" -eq 0 ]
