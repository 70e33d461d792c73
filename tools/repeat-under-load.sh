#!/usr/bin/env bash
# Runs test binaries again and again beside a loaded processor, to show a race
# between a test and the writes the product hands to its file write queue
# (a test that looks before they land, or while they land). Each binary runs
# twice over: once as one process that repeats every test (--gtest_repeat),
# and then as many single processes, each of its own, whose queue thread
# starts at its first write, as it does in CI.
#
# Usage: tools/repeat-under-load.sh [options] <test binary>...
#   --repeat N      repeats within one process (default 50)
#   --processes N   single processes of each binary (default 20)
#   --load N        stress-ng --cpu N beside the runs (default 2; 0: none)
#   --cpus LIST     the cores for everything (taskset -c; default 0-5)
#   --filter F      --gtest_filter for every run
#   --parallel N    binaries run at once (default 1), all beside the one load
#   --logs DIR      where the output of failed runs goes (default a new
#                   folder under /tmp)
# Prints one line per binary and way of running: runs, failed runs, and the
# failed tests by name; the exit status is 1 when any run failed.
#
# The display binaries are run by ctest in a build folder instead (they need
# their own Xvfb): tools/repeat-under-load.sh --ctest <build> --label display
# --times 5 runs `ctest -L display` that many times beside the load
# (--regex R: only the tests whose names match R, as ctest -R).
set -uo pipefail

repeat=50
processes=20
load=2
cpus=0-5
filter=
parallel=1
logs=
ctestDir=
label=
regex=
times=5

while [ $# -gt 0 ]; do
    case "$1" in
        --repeat) repeat=$2; shift 2 ;;
        --processes) processes=$2; shift 2 ;;
        --load) load=$2; shift 2 ;;
        --cpus) cpus=$2; shift 2 ;;
        --filter) filter=$2; shift 2 ;;
        --parallel) parallel=$2; shift 2 ;;
        --logs) logs=$2; shift 2 ;;
        --ctest) ctestDir=$2; shift 2 ;;
        --label) label=$2; shift 2 ;;
        --regex) regex=$2; shift 2 ;;
        --times) times=$2; shift 2 ;;
        --) shift; break ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done

[ -n "$logs" ] || logs=$(mktemp -d /tmp/repeat-under-load.XXXXXX)
mkdir -p "$logs" || exit 2
status=0

stressPid=
stopLoad() {
    if [ -n "$stressPid" ]; then
        kill "$stressPid" 2>/dev/null
        wait "$stressPid" 2>/dev/null
        stressPid=
    fi
}
trap stopLoad EXIT
# Stopped: the runs under way end too, and nothing more starts.
trap 'stopLoad; kill $(jobs -p) 2>/dev/null; exit 143' INT TERM

if [ "$load" -gt 0 ]; then
    if ! command -v stress-ng >/dev/null; then
        echo "stress-ng is missing (apt-get install stress-ng)" >&2
        exit 2
    fi
    taskset -c "$cpus" stress-ng --cpu "$load" --timeout 0 >/dev/null 2>&1 &
    stressPid=$!
fi

# The names of the failed tests in a gtest output (its "[  FAILED  ]" lines).
failedTests() {
    grep -E '^\[  FAILED  \] [A-Za-z0-9_/.]+ \([0-9]+ ms\)' "$1" | awk '{print $4}' | sort | uniq -c |
        awk '{printf "%s%s x%s", (NR > 1 ? ", " : ""), $2, $1}'
}

# Prints its lines when done, so that binaries run at once do not mix them;
# a failure leaves a file "<name>.failed" in the logs.
runBinary() {
    local binary=$1 name failed=0 log names= out
    name=$(basename "$binary")
    out="$logs/$name.summary"
    local args=()
    # As ctest runs them: a unit test never talks to an X server.
    export DISPLAY=:no-display
    [ -n "$filter" ] && args+=("--gtest_filter=$filter")

    # One process, every test repeated.
    log="$logs/$name.repeat.log"
    if ! taskset -c "$cpus" "$binary" "${args[@]}" --gtest_repeat="$repeat" >"$log" 2>&1; then
        failed=1
        touch "$logs/$name.failed"
    fi
    names=$(failedTests "$log")
    echo "$name --gtest_repeat=$repeat: exit $([ $failed = 0 ] && echo 0 || echo 1), iterations passed: $(grep -c '^\[  PASSED  \]' "$log") of $repeat, failed: $(grep -c '^\[  FAILED  \] [0-9]* tests\?, listed below' "$log")${names:+ ($names)}" >"$out"

    # Single processes.
    failed=0
    : >"$logs/$name.single.log"
    for i in $(seq 1 "$processes"); do
        log="$logs/$name.single.$i.log"
        if taskset -c "$cpus" "$binary" "${args[@]}" >"$log" 2>&1; then
            rm -f "$log"
        else
            failed=$((failed + 1))
            cat "$log" >>"$logs/$name.single.log"
            touch "$logs/$name.failed"
        fi
    done
    names=$(failedTests "$logs/$name.single.log")
    echo "$name single processes: $processes runs, $failed failed${names:+ ($names)}" >>"$out"
    cat "$out"
}

if [ -n "$ctestDir" ]; then
    for i in $(seq 1 "$times"); do
        log="$logs/ctest.$i.log"
        if taskset -c "$cpus" ctest --test-dir "$ctestDir" --output-on-failure ${label:+-L "$label"} ${regex:+-R "$regex"} >"$log" 2>&1; then
            result=passed
        else
            result=FAILED
            status=1
        fi
        echo "ctest ${label:+-L $label }run $i: $result, $(grep -E 'tests passed|tests failed' "$log" | tail -1)"
    done
fi

running=0
for binary in "$@"; do
    runBinary "$binary" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
ls "$logs"/*.failed >/dev/null 2>&1 && status=1

echo "Logs: $logs"
exit "$status"
