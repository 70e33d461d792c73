#!/usr/bin/env bash
# Runs a command on a private virtual X display with a window manager.
# Usage: with_xvfb.sh <command> [args...]
# With SOLVRIN_XVFB_WITHOUT_WM=1 the window manager ends before the command
# runs (the atoms it made stay): windows are then mapped the moment they are
# shown.
#
# The display number is taken from :100 upwards, never :0: a JUCE program that
# finds DISPLAY unset connects to :0, so tests running beside this one would
# otherwise attach to our Xvfb and die with it. Parallel runs each find their
# own free number (Xvfb refuses a number that is taken). -noreset keeps X
# atoms alive between clients; openbox provides the window-manager atoms
# without which JUCE 7 dies with BadAtom. -r: no key repeats by themselves,
# as xdotool, held up on a busy machine between a key's press and its
# release, would otherwise hold it long enough to repeat ("Bright VVVox").
set -euo pipefail

for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "with_xvfb.sh: $tool not installed (scripts/setup.sh)" >&2; exit 1; }
done

xvfb_pid=""
wm_pid=""
cleanup() {
    # SIGCONT too: a test that held it up (SIGSTOP) and died meanwhile
    # leaves it stopped, and a stopped process only ends once it goes on.
    [ -n "$wm_pid" ] && { kill "$wm_pid"; kill -CONT "$wm_pid"; } 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Parallel runs pick their numbers one at a time: without the lock, a second
# run could see the first one's socket before its own Xvfb had failed on the
# taken number, take that display for its own and lose it when the first run
# ends (XIO fatal IO error).
exec 9>"${TMPDIR:-/tmp}/solvrin-xvfb.lock"
flock 9

display_number=""
for n in $(seq 100 199); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -noreset -nolisten tcp -r -screen 0 1280x1024x24 2>/dev/null 9>&- &
    xvfb_pid=$!
    # A loaded machine may take seconds to start it: wait while it lives (it
    # ends at once when the number is taken), for a minute at most.
    for _ in $(seq 1 1200); do
        [ -S "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        display_number=$n
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
done
[ -n "$display_number" ] || { echo "with_xvfb.sh: Xvfb did not start" >&2; exit 1; }
flock -u 9
exec 9>&-
export DISPLAY=":$display_number"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!

# Wait until the window manager has published its atoms (a fixed pause is not
# enough on a busy machine), for a minute at most.
wm_ready=""
for _ in $(seq 1 1200); do
    xdotool get_num_desktops >/dev/null 2>&1 && { wm_ready=1; break; }
    sleep 0.05
done
[ -n "$wm_ready" ] || { echo "with_xvfb.sh: openbox did not publish its atoms within a minute" >&2; exit 1; }

if [ "${SOLVRIN_XVFB_WITHOUT_WM:-0}" = 1 ]; then
    openbox --exit
    wait "$wm_pid" || true
    wm_pid=""
fi
# For a test that holds the window manager up (SIGSTOP) to show what a late
# one does; empty without one.
export SOLVRIN_XVFB_WM_PID="$wm_pid"

"$@"
