#!/usr/bin/env bash
# Installs what is missing, builds, and runs Solvrin on real audio.
# Usage: scripts/run.sh [input.wav] [output.wav]
# Without an input it renders a built-in test signal (a voiced tone with harsh
# bursts in the 4-8 kHz band).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh solvrin_render

in="${1:-}"
out="${2:-solvrin_out.wav}"
args=(--depth 10 --freq 6000 --q 1 --out "$out")
if [ -n "$in" ]; then
    args+=(--in "$in")
fi
build/tools/solvrin_render "${args[@]}"
