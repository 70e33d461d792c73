#!/bin/sh
# Solvrin in Ardour 7.3's own window, on a private X display (Xvfb, openbox):
# what the musician is told when a configuration file of the plug-in's was
# spoiled before the session loaded. A session holding Solvrin on two tracks
# is opened with Solvrin.conf unreadable (NUL bytes of its length, its first
# half, itself followed by garbage) or global.conf cut in half; once the
# session has loaded (Ardour builds and lets go of an editor of each
# instance to learn whether there is one), the first track's Solvrin editor
# is opened from the mixer with a double click, as a musician opens it, and
# its banner is read back from the screen (tesseract). Prints one line per
# case and the count told; exits with 1 when a case was not told.
#
#   tools/ardour/banner.sh [path/to/Solvrin.vst3]
#
# Screenshots (one per case: the editor opened) are kept in the work folder
# under /tmp, whose path is printed; set SOLVRIN_ARDOUR_KEEP=0 to remove it.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bundle=${1:-$here/../../build/plugin/Solvrin_artefacts/Release/VST3/Solvrin.vst3}
[ -d "$bundle" ] || { echo "No bundle at $bundle" >&2; exit 2; }
for tool in ardour ardour7-lua Xvfb openbox xdotool tesseract import; do
    command -v "$tool" >/dev/null || { echo "$tool not found" >&2; exit 2; }
done
bundle=$(cd "$bundle" && pwd)

work=$(mktemp -d /tmp/solvrin-ardour-gui.XXXXXX)
[ "${SOLVRIN_ARDOUR_KEEP:-1}" = 1 ] && echo "Work folder: $work" || trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset VST3_PATH
data="$XDG_CONFIG_HOME/Quillon Brae Labs"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$data" "$work/shots"

# The Dummy backend listed and started without a question, and no first-run
# wizard (Ardour looks for the file .a7 in its configuration folder).
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Pink Noise" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
touch "$XDG_CONFIG_HOME/ardour7/.a7"

cat > "$work/Solvrin.conf" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<QuillonBraeLabs>
  <presets>
    <preset _No_="1000" _Name_="Pf 13" button_active_param="On" knob_freq_param="5000" knob_q_param="1.0" knob_depth_param="5.3" button_compensate_param="On" button_focus_listen_param="Off" mode_param="L/R" bypass_master="Off" oversampling="Off" delta="Off" delta_include_compensate="Off">
      <logical button_active_param="1" knob_freq_param="5000" knob_q_param="1" knob_depth_param="5.3" button_compensate_param="1" button_focus_listen_param="0" mode_param="1" bypass_master="0" oversampling="0" delta="0" delta_include_compensate="0"/>
    </preset>
  </presets>
</QuillonBraeLabs>
XML
cat > "$work/global.conf" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<QuillonBraeLabs>
  <sliderMode>velocity</sliderMode>
  <mouseSensitivity>150</mouseSensitivity>
  <checkForUpdate>0</checkForUpdate>
  <showUpdateNotifications>0</showUpdateNotifications>
  <id>4242</id>
</QuillonBraeLabs>
XML
cp "$work/Solvrin.conf" "$work/global.conf" "$data/"

cp -R "$bundle" "$HOME/.vst3/Solvrin.vst3"
find "$HOME/.vst3/Solvrin.vst3" -exec touch -h -d '-60 seconds' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Solvrin.vst3"

timeout 120 ardour7-lua "$here/banner_session.lua" "$here" "$work" >"$work/session.log" 2>&1 \
    || { cat "$work/session.log" >&2; echo "the session could not be made" >&2; exit 1; }
grep -q "session made" "$work/session.log" || { cat "$work/session.log" >&2; exit 1; }

# A display of its own, with a window manager.
display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1600x1000x24 -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for i in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
wm=$!
ardour_pid=
stop () {
    [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null && wait "$ardour_pid" 2>/dev/null
    kill "$wm" "$xvfb" 2>/dev/null || true
}
trap 'stop' EXIT INT TERM

# Where a word stands on the screen (the first line that holds it, read by
# tesseract), as "x y" of its middle; empty when it is not read.
word_at () {
    import -window root "$work/find.png"
    tesseract "$work/find.png" "$work/find" tsv >/dev/null 2>&1
    awk -F'\t' -v w="$1" 'NR > 1 && $12 == w { print int($7 + $9 / 2), int($8 + $10 / 2); exit }' "$work/find.tsv"
}

# Waits (up to $2 seconds) until the command $1 succeeds.
until_ok () {
    for i in $(seq "$2"); do eval "$1" && return 0; sleep 1; done
    return 1
}

told=0
cases=0
for case in "Solvrin.conf NUL bytes of its length" "Solvrin.conf its first half" \
            "Solvrin.conf followed by garbage" "global.conf its first half"; do
    file=${case%% *}
    cases=$((cases + 1))
    rm -f "$data"/*.unreadable-* "$data"/.*.lock
    cp "$work/Solvrin.conf" "$work/global.conf" "$data/"
    size=$(stat -c %s "$work/$file")
    case "$case" in
        *NUL*) head -c "$size" /dev/zero >"$data/$file" ;;
        *half*) head -c $((size / 2)) "$work/$file" >"$data/$file" ;;
        *garbage*) { cat "$work/$file"; printf 'ction="ok"/>\r\n</presets>\r\n'; } >"$data/$file" ;;
    esac
    rm -rf "$work/run" && cp -R "$work/banner" "$work/run"

    ARDOUR_TRY_AUTOSTART_ENGINE=1 ardour "$work/run/banner.ardour" >"$work/ardour-$cases.log" 2>&1 &
    ardour_pid=$!
    shot="$work/shots/case$cases.png"
    result="not told"

    # The session's window; a question Ardour asks on the way (the engine's
    # device changed since the session was saved) gets its default answer.
    up=false
    for i in $(seq 120); do
        if xdotool search --name "^banner" >/dev/null 2>&1; then up=true; break; fi
        ok=$(word_at OK)
        [ -n "$ok" ] && xdotool mousemove $ok click 1
        sleep 1
    done

    # The mixer, once the session is up; the first Solvrin in it double-clicked.
    if $up; then
        sleep 5
        xdotool search --name "banner" | head -1 | xargs -I{} xdotool windowactivate --sync {} 2>/dev/null || true
        xdotool key alt+m
        where=
        until_ok 'where=$(word_at Solvrin); [ -n "$where" ]' 30 || true
        if [ -n "$where" ]; then
            xdotool mousemove $where click --repeat 2 --delay 80 1
            # The banner, read from the screen while the editor shows.
            if until_ok 'import -window root "$shot"; tesseract "$shot" - 2>/dev/null | tr "\n" " " | grep -q "could not be read"' 30; then
                result="told"
                told=$((told + 1))
            fi
        else
            import -window root "$shot"
            result="not told (no Solvrin found in the mixer)"
        fi
    else
        result="not told (Ardour's window never came)"
    fi
    aside=$(ls "$data" | grep "^$file.unreadable-" || true)
    echo "case $cases: $case: set aside as ${aside:-nothing}; the editor opened afterwards: $result ($shot)"
    kill "$ardour_pid" 2>/dev/null; wait "$ardour_pid" 2>/dev/null || true
    ardour_pid=
done

echo "told in $told of $cases cases"
[ "$told" -eq "$cases" ]
