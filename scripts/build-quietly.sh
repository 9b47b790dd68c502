#!/usr/bin/env bash
# build-quietly.sh SOURCE BUILD [CMAKE OPTION ...]: brings the build folder up
# to date and says only what a person waiting for the program needs to know.
# The folder is configured only when it has no build files yet; after that
# the build itself configures again when a CMake file changed. Nothing is
# printed when nothing had to be built, one line while something is built,
# and the end of the log when configuring or building fails. The whole
# output stays in BUILD/configure.log and BUILD/build.log.
set -euo pipefail
source=$1
build=$2
shift 2
mkdir -p "$build"

# Prints the end of a failed step's log and ends the script.
failed() {
  echo "The build failed; the end of $1:" >&2
  tail -n 40 "$1" >&2
  exit 1
}

announce=1
if [ ! -f "$build/build.ninja" ]; then
  echo "Building Kestrune for the first time; this takes several minutes."
  cmake -S "$source" -B "$build" -G Ninja "$@" >"$build/configure.log" 2>&1 || failed "$build/configure.log"
  announce=0
fi
# The line comes with the build's first real step: ninja's dry run cannot
# tell, since it always announces the check of the globbed source folders and
# the configure step behind it.
cmake --build "$build" 2>&1 | tee "$build/build.log" | awk -v announce="$announce" '
  announce && /^\[[0-9]+\/[0-9]+\]/ && !/Re-checking globbed directories/ { announce = 0; print "Building Kestrune..."; fflush() }
' || failed "$build/build.log"
