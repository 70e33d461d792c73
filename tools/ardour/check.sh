#!/bin/sh
# Solvrin in a real DAW: Debian's Ardour 7.3, headless (ardour7-lua), on its
# Dummy backend's pink noise. Prints what a musician would meet:
#   mono:   a mono track's level (strict I/O, Ardour's default for a new
#           track) without Solvrin, with it, and with it deactivated;
#   edited, again: Depth of a factory and a user preset chosen from Ardour
#           and edited (and chosen again after the edit), before the session
#           is saved and after it is opened again in a new Ardour process;
#   own:    Depth of a preset of Ardour's own list of the plug-in, stored,
#           turned and loaded again.
# Each figure is printed with the value expected beside it; the check exits
# with 1 when any figure differs (marked DIFFERS), a check hangs or fails,
# or a line is missing.
#
#   tools/ardour/check.sh [path/to/Solvrin.vst3]
#
# Everything runs in a home of its own under /tmp (Ardour's configuration,
# its plug-in cache, ~/.vst3 holding a copy of the bundle, the plug-in's user
# presets), removed afterwards; set SOLVRIN_ARDOUR_KEEP=1 to keep it.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bundle=${1:-$here/../../build/plugin/Solvrin_artefacts/Release/VST3/Solvrin.vst3}
[ -d "$bundle" ] || { echo "No bundle at $bundle" >&2; exit 2; }
command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found (Debian's ardour package)" >&2; exit 2; }
bundle=$(cd "$bundle" && pwd)

home=$(mktemp -d /tmp/solvrin-ardour.XXXXXX)
[ "${SOLVRIN_ARDOUR_KEEP:-0}" = 1 ] && echo "Home kept at $home" || trap 'rm -rf "$home"' EXIT
export HOME="$home/home" XDG_CONFIG_HOME="$home/home/.config"
unset VST3_PATH
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$XDG_CONFIG_HOME/Quillon Brae Labs"

# Ardour lists its Dummy backend only when told to.
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML

# The user preset of the checks, as the plug-in stores one: "Pf 13", Depth 5.3.
cp "$here/user-preset.conf" "$XDG_CONFIG_HOME/Quillon Brae Labs/Solvrin.conf"

# The bundle, scanned as Ardour's own scanner does when it discovers plug-ins.
# Ardour takes the scan as current only when the cache is newer than the
# module in whole seconds: the copy is dated a minute back.
cp -R "$bundle" "$HOME/.vst3/Solvrin.vst3"
find "$HOME/.vst3/Solvrin.vst3" -exec touch -h -d '-60 seconds' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Solvrin.vst3"

# Ardour's own chatter goes to a log; the checks print lines of their own.
# A check that hangs (Ardour waiting on itself) is ended and told.
run () {
    if ! timeout 120 ardour7-lua "$here/$1" "$here" "$home" >"$home/$1.log" 2>&1; then
        cat "$home/$1.log" >&2
        echo "$1 failed or hung" >&2
        exit 1
    fi
    grep -E '^(mono|edited|again|own) ' "$home/$1.log" || { cat "$home/$1.log" >&2; exit 1; }
    # Each check ends with the count of its figures that differ.
    count=$(sed -n 's/^result  \([0-9]*\) figure(s) differ.*/\1/p' "$home/$1.log")
    if [ -z "$count" ]; then
        cat "$home/$1.log" >&2
        echo "$1 ended before it counted its figures" >&2
        exit 1
    fi
    differing=$((differing + count))
}
differing=0

echo "Solvrin in Ardour 7.3 (headless, Dummy backend, pink noise): $bundle"
run mono_track.lua
run presets_save.lua
run presets_load.lua
run host_preset.lua

if [ "$differing" -ne 0 ]; then
    echo "$differing figure(s) differ from what is expected" >&2
    exit 1
fi
echo "Every figure is as expected."
