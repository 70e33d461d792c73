#!/usr/bin/env bash
# Configures and builds Solvrin into ./build (Release, Ninja).
# Usage: scripts/build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths under the checkout are hashed relative to it, so every clone (CI's
# fresh one included) shares the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

jobs=${SOLVRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ $# -gt 0 ]; then
    cmake --build build --parallel "$jobs" --target "$@"
else
    cmake --build build --parallel "$jobs"
fi
