#!/usr/bin/env bash
# Builds and starts Varnok on its embedded SQLite default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF >/dev/null
cmake --build build-run -j "$(nproc)"
exec ./build-run/varnok "$@"
