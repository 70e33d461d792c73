#!/usr/bin/env bash
# Runs a command on a private virtual X display with a window manager.
# Usage: with_xvfb.sh <command> [args...]
#
# Xvfb picks a free display number itself (-displayfd), so tests may run in
# parallel. -noreset keeps X atoms alive between clients; openbox provides the
# window-manager atoms without which JUCE 7 dies with BadAtom.
set -euo pipefail

for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "with_xvfb.sh: $tool not installed (scripts/setup.sh)" >&2; exit 1; }
done

fdfile=$(mktemp)
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -f "$fdfile"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$fdfile" 2>/dev/null &
xvfb_pid=$!

for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
done
display_number=$(tr -d '[:space:]' <"$fdfile")
[ -n "$display_number" ] || { echo "with_xvfb.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
sleep 0.3

"$@"
