#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything with the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer (warnings as
# errors), fuzzes the parsers for a bounded time and runs every test with
# CTest against a throwaway PostgreSQL server. The benchmarks are not built
# here: they measure nothing under the sanitizers. They are built for
# measuring without sanitizers:
# cmake -B build-bench -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=ON && cmake --build build-bench --target benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Let ccache reuse objects built in another checkout of the project.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCHMARKS=OFF
cmake --build build-test
fuzz_status=0
bash scripts/fuzz.sh || fuzz_status=$?
# Each test case is stopped after the timeout kestrune_test gives it. Twice
# as many test programs as cores run at once: most of them spend their time
# waiting on windows, timers, the server or a child program.
bash scripts/with-postgres.sh ctest --test-dir build-test --output-on-failure -j "$(($(nproc) * 2))" "$@"
exit "$fuzz_status"
