#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything (tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, the
# benchmarks built but not run) and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Let ccache reuse objects built in another checkout of the project.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCHMARKS=ON
cmake --build build-test
jobs=$(nproc)
run_ctest() { ctest --test-dir build-test --output-on-failure -j "$jobs" "$@"; }
if [ -f scripts/with-postgres.sh ]; then
  bash scripts/with-postgres.sh ctest --test-dir build-test --output-on-failure -j "$jobs" "$@"
else
  run_ctest "$@"
fi
