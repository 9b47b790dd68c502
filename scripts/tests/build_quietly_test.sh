#!/usr/bin/env bash
# The run command's build step on a small real CMake project: the first run
# configures and builds with one line of output; a second run with nothing
# changed neither configures nor prints; a changed CMake file is taken up by
# the build alone; a failing build ends with the end of its log.
set -uo pipefail
script=$(cd "$(dirname "$0")/.." && pwd)/build-quietly.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name" >&2; fi
}

mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(quiet NONE)
# As in the project: a globbed folder is checked at every build.
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.txt)
add_custom_command(OUTPUT made.txt COMMAND ${CMAKE_COMMAND} -E touch made.txt)
add_custom_target(made ALL DEPENDS made.txt)
CMAKE
build=$work/build

first=$(bash "$script" "$work/src" "$build" 2>&1)
check "the first run builds" test -f "$build/made.txt"
check "the first run says one line" test "$(printf '%s\n' "$first" | wc -l)" -eq 1
check "the first run hides the configure output" \
  bash -c '! grep -q -- "-- " <<<"$0"' "$first"
log_time=$(stat -c %y "$build/configure.log")

sleep 1.1  # a configure step would write its log anew
second=$(bash "$script" "$work/src" "$build" 2>&1)
check "a second run prints nothing" test -z "$second"
check "a second run does not configure" test "$(stat -c %y "$build/configure.log")" = "$log_time"

echo 'add_custom_target(more ALL COMMAND ${CMAKE_COMMAND} -E touch more.txt)' >>"$work/src/CMakeLists.txt"
third=$(bash "$script" "$work/src" "$build" 2>&1)
check "a changed CMake file is built" test -f "$build/more.txt"
check "a changed CMake file says one line" test "$third" = "Building Kestrune..."

echo 'add_custom_target(broken ALL COMMAND ${CMAKE_COMMAND} -E cat missing_file_of_the_test)' >>"$work/src/CMakeLists.txt"
fourth=$(bash "$script" "$work/src" "$build" 2>&1)
status=$?
check "a failed build fails" test "$status" -ne 0
check "a failed build shows its log" bash -c 'grep -q "missing_file_of_the_test" <<<"$0"' "$fourth"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
