#!/usr/bin/env bash
# Runs the tests of a build folder in two passes: first everything but the
# display tests, then the display tests, each pass side by side (one test per
# processor). The display tests never run beside the unit tests, which start
# a process per case and would hold the processors in bursts; beside each
# other they are as on any loaded machine, each on a private display of its
# own (tests/support/with_xvfb.sh), and a test waits for what it checks. Both
# passes run even when the first fails; the exit status says whether either
# failed.
#
# What a run printed is kept in a folder of its own under
# <build folder>/test-logs, named after the moment it began, so that a rerun
# never overwrites a failure: for each pass (unit, display) the output as
# printed (<pass>.log), every test's whole output, passed ones too
# (<pass>-tests.log, ctest's own log of the pass), a JUnit report
# (<pass>.xml), and the whole output of each test that failed in
# failed/<test>.log. The last lines printed say where they are.
# Usage: scripts/run-tests.sh <build folder> [ctest options, e.g. -R pattern]
set -uo pipefail
dir=$(cd "${1:?usage: scripts/run-tests.sh <build folder> [ctest options]}" && pwd) || exit 1
shift

jobs=${SOLVRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
logs="$dir/test-logs/$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$logs/failed" || exit 1
status=0

# ctest keeps 300 KB of a failed test's output by default; a display binary
# runs all of its cases in one test, and the case that failed may be anywhere.
failedOutputBytes=$((256 * 1024 * 1024))

# Copies ctest's log of the pass that just ran (rewritten by every ctest run
# in the folder) and writes the record of each test that did not pass into
# failed/<test>.log.
keepLogs() {
    local pass=$1 log="$dir/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || return 0
    cp "$log" "$logs/$pass-tests.log"
    awk -v folder="$logs/failed" '
        # A record: "<n>/<m> Testing: <name>" ... "<name>" time elapsed: ...
        /^[0-9]+\/[0-9]+ Testing: / {
            name = $0
            sub (/^[0-9]+\/[0-9]+ Testing: /, "", name)
            record = ""; inRecord = 1; outputEnded = 0; passed = 0
        }
        inRecord {
            record = record $0 "\n"
            if ($0 == "<end of output>")
                outputEnded = 1
            else if (outputEnded && ($0 == "Test Passed." || $0 == "Test Pass Reason:"))
                passed = 1 # the second for a test passed by its output
            if (index ($0, "\"" name "\" time elapsed:") == 1) {
                if (!passed) {
                    file = name
                    gsub (/[^A-Za-z0-9._-]/, "_", file)
                    printf "%s", record > (folder "/" file ".log")
                    close (folder "/" file ".log")
                }
                inRecord = 0
            }
        }' "$logs/$pass-tests.log"
}

# runPass <pass> <ctest options>...
runPass() {
    local pass=$1
    shift
    # A pass that runs nothing leaves no log of its own: never an older one's.
    rm -f "$dir/Testing/Temporary/LastTest.log"
    ctest --test-dir "$dir" --output-on-failure --test-output-size-failed "$failedOutputBytes" \
        --output-log "$logs/$pass.log" --output-junit "$logs/$pass.xml" "$@" || status=1
    keepLogs "$pass"
}

runPass unit --parallel "$jobs" --label-exclude display "$@"
runPass display --parallel "$jobs" --label-regex display "$@"

echo
echo "Test logs of this run: $logs"
if [ -n "$(ls -A "$logs/failed")" ]; then
    echo "The whole output of each failed test:"
    for f in "$logs/failed"/*.log; do
        echo "  $f"
    done
fi
exit "$status"
