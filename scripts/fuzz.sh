#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# each for a bounded time (FUZZ_SECONDS, default 20) from its seed folders,
# as many at once as there are cores.
# Fails when a target finds a crash, a leak or undefined behaviour; the input
# that caused it is kept in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target fuzzers

work=$(mktemp -d /tmp/kestrune-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/crashes
export TMPDIR="$work" QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/testdata/lsan.supp"
# Runs one target; its verdict goes to $work/NAME.verdict, printed in list order.
fuzz_one() {
  local name=$1 seeds=$2 corpus="$work/$1"
  mkdir -p "$corpus"
  # The new inputs go to the first folder; the seed folders are only read.
  # shellcheck disable=SC2086
  if build-fuzz/bin/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/crashes/$name-" "$corpus" $seeds >"$work/$name.log" 2>&1; then
    echo "fuzz: $name passed ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$') inputs)" >"$work/$name.verdict"
  else
    { echo "fuzz: $name FAILED"; tail -n 60 "$work/$name.log"; } >"$work/$name.verdict"
  fi
}
# Each target uses one core: as many run at once as there are cores.
jobs=$(nproc)
names=()
running=0
while read -r name seeds; do
  [ -n "$name" ] || continue
  names+=("$name")
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$name" "$seeds" &
  running=$((running + 1))
done <build-fuzz/fuzzers.txt
wait
failed=0
for name in "${names[@]}"; do
  cat "$work/$name.verdict"
  if grep -q "^fuzz: $name FAILED" "$work/$name.verdict"; then failed=$((failed + 1)); fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: $failed target(s) found a fault"
  exit 1
fi
echo "fuzz: every target ran without a finding"
