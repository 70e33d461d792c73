#!/usr/bin/env bash
# Runs the tests of a build folder in two passes: first everything but the
# display tests, side by side (one per processor), then the display tests one
# after the other, so that their windows, clicks and screen reading never
# compete with compiling or unit tests for the processor. Both passes run even
# when the first fails; the exit status says whether either failed.
# Usage: scripts/run-tests.sh <build folder> [ctest options, e.g. -R pattern]
set -uo pipefail
dir=$1
shift

jobs=${SOLVRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
status=0
ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --label-exclude display "$@" || status=1
ctest --test-dir "$dir" --output-on-failure --parallel 1 --label-regex display "$@" || status=1
exit "$status"
