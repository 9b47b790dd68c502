#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything with the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer (warnings as
# errors), builds the benchmarks without sanitizers in their own folder (built,
# never run), fuzzes the parsers for a bounded time and runs every test with
# CTest against a throwaway PostgreSQL server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Let ccache reuse objects built in another checkout of the project.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCHMARKS=OFF
cmake --build build-test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRUNE_SANITIZE=OFF -DKESTRUNE_WERROR=ON -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCHMARKS=ON
cmake --build build-bench --target benchmarks
fuzz_status=0
bash scripts/fuzz.sh || fuzz_status=$?
# Each test case is stopped after the timeout kestrune_test gives it.
bash scripts/with-postgres.sh ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
exit "$fuzz_status"
