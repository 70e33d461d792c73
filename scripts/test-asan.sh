#!/usr/bin/env bash
# Builds the tests with AddressSanitizer + UndefinedBehaviorSanitizer (clang)
# into ./build-asan and runs them. Any finding fails the run: the code is built
# without sanitizer recovery and the runtimes halt on the first error.
# Usage: scripts/test-asan.sh [ctest options, e.g. -R pattern]
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths under the checkout are hashed relative to it, so every clone (CI's
# fresh one included) shares the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

scripts/setup.sh

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Only JUCE's X11 libraries, loaded with dlopen and unloaded at exit, are let off.
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"

jobs=${SOLVRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Test discovery runs the test binaries at build time: the options above apply
# there too.
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    -DSOLVRIN_SANITIZE=ON -DSOLVRIN_FUZZ=ON -DSOLVRIN_BUILD_BENCHMARKS=OFF >/dev/null
# Only what the tests run: no tools, benchmarks or gallery.
cmake --build build-asan --parallel "$jobs" --target solvrin_tests
exec scripts/run-tests.sh build-asan "$@"
