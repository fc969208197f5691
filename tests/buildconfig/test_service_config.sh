#!/usr/bin/env bash
# The built-in key and address reach the program byte for byte, whatever printable characters
# they hold; configuration stops with a clear message for a key that is not exactly 12 printable
# ASCII characters, and for a Release build that would reach the test service or plain http.
#   test_service_config.sh CMAKE PROBE_SOURCE CMAKE_MODULE_DIR CXX_COMPILER GENERATOR MAKE_PROGRAM
set -uo pipefail
cmake_cmd="$1" probe="$2" modules="$3" cxx="$4" generator="$5" make_program="$6"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
configure() { # build dir, key, address, further options...
  local dir="$1" key="$2" url="$3"
  shift 3
  "$cmake_cmd" -S "$probe" -B "$dir" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
    -DCMAKE_CXX_COMPILER="$cxx" -DQUIBRANT_CMAKE_DIR="$modules" \
    "-DQUIBRANT_SHARED_KEY=$key" "-DQUIBRANT_SERVICE_URL=$url" "$@" >"$tmp/out" 2>"$tmp/err"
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

refused() { # name, key, address, what stderr must say, further options...
  configure "$tmp/bad" "$2" "$3" "${@:5}"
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

# A build for members (Release, MinSizeRel) must reach the real service over https.
test_url='http://127.0.0.1:18080' test_key='QB7x2K9mP4wZ'
release='A Release build is a build for members and must reach the real service'
refused "Release with the test address and key" "$test_key" "$test_url" \
  "$release.*test service's address.*test service's key" -DCMAKE_BUILD_TYPE=Release
refused "Release with the test key" "$test_key" "$url" "$release.*QUIBRANT_SHARED_KEY is the test service's key" \
  -DCMAKE_BUILD_TYPE=Release
refused "Release with the test address" "$key" "$test_url" "$release.*test service's address" -DCMAKE_BUILD_TYPE=Release
refused "Release over plain http" "$key" 'http://www.example.org' "$release.*not an https:// address" \
  -DCMAKE_BUILD_TYPE=Release
refused "MinSizeRel with the test service" "$test_key" "$test_url" 'A MinSizeRel build is a build for members' \
  -DCMAKE_BUILD_TYPE=MinSizeRel
accepted() { # name, key, address, further options...
  configure "$tmp/ok" "$2" "$3" -DQUIBRANT_PROBE_CONFIGURE_ONLY=ON "${@:4}"
  check "$1 configures" $?
  rm -rf "$tmp/ok"
}
accepted "Release with a real https address and key" "$key" "$url" -DCMAKE_BUILD_TYPE=Release
accepted "Release with the test service when allowed" "$test_key" "$test_url" -DCMAKE_BUILD_TYPE=Release \
  -DQUIBRANT_ALLOW_TEST_SERVICE=ON
accepted "RelWithDebInfo with the test service" "$test_key" "$test_url" -DCMAKE_BUILD_TYPE=RelWithDebInfo

[ "$failures" -eq 0 ]
