#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, installs it into ~/.vst3, loads
# it through our VST3 host (JUCE's own hosting, as a DAW does) and renders audio
# through it with a factory preset.
# Usage: scripts/run.sh [input.wav] [output.wav] [extra solvrin_host options]
# Without an input it renders the built-in demo signal (a voiced tone with harsh
# bursts in the 4-8 kHz band) with the "Vocals" preset.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh Solvrin_VST3 solvrin_host

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Solvrin.vst3"
cp -R build/plugin/Solvrin_artefacts/Release/VST3/Solvrin.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Solvrin.vst3"

in="${1:-}"
out="${2:-solvrin_out.wav}"
shift $(( $# > 2 ? 2 : $# ))
args=(--vst3 "$HOME/.vst3/Solvrin.vst3" --preset 2 --out "$out")
if [ -n "$in" ]; then
    args+=(--in "$in")
fi
build/tools/solvrin_host "${args[@]}" "$@"
