#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCHMARKS=OFF
cmake --build build
if [ -x build/bin/Kestrune ]; then
  exec build/bin/Kestrune "$@"
else
  echo "Build finished. The main program is not part of the build yet, so there is nothing to start."
fi
