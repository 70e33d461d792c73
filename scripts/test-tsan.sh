#!/usr/bin/env bash
# Builds test binaries with ThreadSanitizer (clang) into ./build-tsan and runs
# them; a binary in whose run a race was found exits with 66, and the script
# fails. Not part of CI: JUCE's GUI modules compiled once more, slowly.
# Usage: scripts/test-tsan.sh [test binary target...]
#        (default: test_preset_threads test_editor_threads)
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths under the checkout are hashed relative to it, so every clone shares
# the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

scripts/setup.sh

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(test_preset_threads test_editor_threads)
fi

# Every race is reported, and the run goes on to its end. Nothing is let
# off: JUCE's own code raised no report in these binaries.
export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1"

jobs=${SOLVRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Test discovery runs the test binaries at build time: the options above apply
# there too.
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
    -DSOLVRIN_SANITIZE=thread -DSOLVRIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan --parallel "$jobs" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    binary=$(find build-tsan/tests -type f -perm -u+x -name "$target" | head -n 1)
    if [ -z "$binary" ]; then
        echo "no binary built for $target" >&2
        status=1
        continue
    fi
    echo "== $binary"
    # No display: these tests make no windows.
    DISPLAY=:no-display "$binary" || status=1
done
exit "$status"
