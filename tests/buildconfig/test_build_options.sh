#!/usr/bin/env bash
# The build's options: with the tests, the benchmarks and the service double off, the program
# configures with Qt and libcurl alone (GoogleTest, Google Benchmark and OpenSSL cannot even be
# found, cpp-httplib is never looked for); and a folder whose CMakeLists.txt is missing stops the
# configuration instead of leaving its library out. Configuration only: no compiler runs.
#   test_build_options.sh CMAKE SOURCE_DIR BUILD_DIR GENERATOR MAKE_PROGRAM
set -uo pipefail
cmake_cmd="$1" source="$2" build="$3" generator="$4" make_program="$5"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
configure() { # source, build dir, options...
  local src="$1" dir="$2"
  shift 2
  # The compiler this build already found, so that it is not looked into again.
  mkdir -p "$dir/CMakeFiles"
  cp -r "$build"/CMakeFiles/[0-9]* "$dir/CMakeFiles/" 2>/dev/null
  "$cmake_cmd" -S "$src" -B "$dir" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" "$@" >"$tmp/out" 2>"$tmp/err"
}

configure "$source" "$tmp/minimal" -DQUIBRANT_TESTS=OFF -DQUIBRANT_BENCH=OFF -DQUIBRANT_SERVICE=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON
check "the program configures without GoogleTest, Google Benchmark and OpenSSL" $?
! grep -qE '^(HTTPLIB_[A-Z_]*|GTest_DIR|benchmark_DIR|OPENSSL_[A-Z_]*):' "$tmp/minimal/CMakeCache.txt"
check "none of the test dependencies was looked for" $?
grep -q '^build src/app/quibrant:' "$tmp/minimal/build.ninja" && grep -q '^build tools/cli/quibrant-cli:' "$tmp/minimal/build.ninja"
check "the program and quibrant-cli are built" $?
! grep -qE '^build (tools/service/quibrant-service|bench/quibrant-bench|tests/[^ ]*/test_[a-z_]*):' "$tmp/minimal/build.ninja"
check "no service double, benchmark or test is built" $?

configure "$source" "$tmp/no-double" -DQUIBRANT_SERVICE=OFF
grep -q 'QUIBRANT_TESTS needs QUIBRANT_SERVICE' "$tmp/err"
check "the tests without the service double stop the configuration with a reason" $?

# The source tree without src/results/CMakeLists.txt, made of links to the real one.
tree="$tmp/tree"
mkdir -p "$tree/src/results"
for entry in "$source"/* "$source"/.clang-format; do
  [ "$(basename "$entry")" = src ] || ln -s "$entry" "$tree/"
done
for entry in "$source"/src/*; do
  [ "$(basename "$entry")" = results ] || ln -s "$entry" "$tree/src/"
done
for entry in "$source"/src/results/*; do
  [ "$(basename "$entry")" = CMakeLists.txt ] || ln -s "$entry" "$tree/src/results/"
done
configure "$tree" "$tmp/missing" -DQUIBRANT_TESTS=OFF -DQUIBRANT_BENCH=OFF -DQUIBRANT_SERVICE=OFF
status=$?
[ "$status" -ne 0 ] && tr '\n' ' ' <"$tmp/err" | grep -q 'src/results.*CMakeLists.txt'
check "a folder without its CMakeLists.txt stops the configuration" $?

[ "$failures" -eq 0 ]
