#!/bin/sh
# Solvrin in Ardour 7.3's own window, on a private X display (Xvfb, openbox,
# through tests/support/with_xvfb.sh):
# what the musician is told when a configuration file of the plug-in's was
# spoiled before the session loaded. A session holding Solvrin on two tracks
# is opened with Solvrin.conf unreadable (NUL bytes of its length, its first
# half, itself followed by garbage) or global.conf cut in half. Ardour loads
# the session (and asks each instance for an editor it lets go of unshown, to
# learn whether there is one); then the first track's Solvrin editor is
# opened from the mixer with a double click, as a musician opens it, and the
# banner is read (tesseract) from the editor's own window. Prints one line
# per case and the count told; exits with 1 when a case was not told.
#
#   tools/ardour/banner.sh [path/to/Solvrin.vst3]
#
# Ardour runs with its light theme (blueberry_milk): the mixer's plug-in
# entries are found by their colour there, and nothing of Ardour's is read
# as text. Screenshots (per case: the mixer, Ardour's plug-in window, and the
# editor's own window) stay in the work folder under /tmp, whose path is
# printed; set SOLVRIN_ARDOUR_KEEP=0 to remove it.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
# A display of its own, with a window manager (the shared script of the
# display tests, which never takes a number another program may use).
if [ -z "${SOLVRIN_BANNER_ON_OWN_DISPLAY:-}" ]; then
    SOLVRIN_BANNER_ON_OWN_DISPLAY=1 exec "$here/../../tests/support/with_xvfb.sh" "$0" "$@"
fi
bundle=${1:-$here/../../build/plugin/Solvrin_artefacts/Release/VST3/Solvrin.vst3}
[ -d "$bundle" ] || { echo "No bundle at $bundle" >&2; exit 2; }
for tool in ardour ardour7-lua xdotool xwininfo tesseract import convert; do
    command -v "$tool" >/dev/null || { echo "$tool not found" >&2; exit 2; }
done
bundle=$(cd "$bundle" && pwd)

work=$(mktemp -d /tmp/solvrin-ardour-gui.XXXXXX)
keep=${SOLVRIN_ARDOUR_KEEP:-1}
[ "$keep" = 1 ] && echo "Work folder: $work"
ardour_pid=
stop () {
    if [ -n "$ardour_pid" ]; then kill "$ardour_pid" 2>/dev/null || true; wait "$ardour_pid" 2>/dev/null || true; fi
    [ "$keep" = 1 ] || rm -rf "$work"
}
trap 'stop' EXIT
trap 'exit 1' INT TERM
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
# ImageMagick and tesseract spread each picture over OpenMP threads: on a
# loaded machine one reading then takes minutes instead of seconds.
export OMP_THREAD_LIMIT=1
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
cat > "$XDG_CONFIG_HOME/ardour7/ui_config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="color-file" value="blueberry_milk"/>
  </UI>
</Ardour>
XML
touch "$XDG_CONFIG_HOME/ardour7/.a7"

cp "$here/user-preset.conf" "$work/Solvrin.conf"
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

timeout 300 ardour7-lua "$here/banner_session.lua" "$here" "$work" >"$work/session.log" 2>&1 \
    || { cat "$work/session.log" >&2; echo "the session could not be made" >&2; exit 1; }
grep -q "session made" "$work/session.log" || { cat "$work/session.log" >&2; exit 1; }

# Waits (up to $2 seconds) until the command $1 succeeds; a last try after
# the time is up.
until_ok () {
    deadline=$(($(date +%s) + $2))
    while :; do
        eval "$1" && return 0
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 1
    done
}

# Where the first (leftmost) plug-in entry of the mixer's processor boxes
# lies, as "x y" of its middle: the shade of a plug-in before the fader in
# the light theme (widget:ruddy, #796bb5, shaded to about #665a99), the
# largest patches of it (the entry's face around its name).
plugin_entry () {
    import -window root "$1"
    convert "$1" -fuzz 4% -fill red -opaque "srgb(102,90,153)" -fuzz 0 -fill black +opaque red \
        -define connected-components:verbose=true -define connected-components:area-threshold=200 \
        -connected-components 8 null: 2>/dev/null \
        | awk '/srgb\(255,0,0\)/ { split ($3, c, ","); print int (c[1]), int (c[2]) }' | sort -n | head -1
}

# The editor's own window inside Ardour's plug-in window $1: the last (the
# deepest) window of its tree at least 300 by 150 pixels.
editor_window () {
    xwininfo -tree -id "$1" 2>/dev/null \
        | awk '/^ *0x[0-9a-f]+ / { split ($0, g, /\)  /); split (g[2], s, /[x+]/); if (s[1] >= 300 && s[2] >= 150) w = $1 }
               END { if (w != "") print w }'
}

# What the editor's banner reads: its top 130 pixels (the toolbar and the
# banner below it), enlarged, through tesseract.
banner_text () {
    import -window "$1" "$2" 2>/dev/null || return 1
    width=$(identify -format %w "$2")
    convert "$2" -crop "${width}x130+0+0" +repage -colorspace Gray -resize 200% "$work/banner.png"
    tesseract "$work/banner.png" stdout --psm 6 2>/dev/null | tr '\n' ' '
}

told=0
cases=0
for case in "Solvrin.conf NUL bytes of its length" "Solvrin.conf its first half" \
            "Solvrin.conf followed by garbage" "global.conf its first half"; do
    file=${case%% *}
    cases=$((cases + 1))
    rm -f "$data"/*.unreadable-*
    cp "$work/Solvrin.conf" "$work/global.conf" "$data/"
    size=$(stat -c %s "$work/$file")
    case "$case" in
        *NUL*) head -c "$size" /dev/zero >"$data/$file" ;;
        *half*) head -c $((size / 2)) "$work/$file" >"$data/$file" ;;
        *garbage*) { cat "$work/$file"; printf 'ction="ok"/>\r\n</presets>\r\n'; } >"$data/$file" ;;
    esac
    rm -rf "$work/run" && cp -R "$work/banner" "$work/run"
    mixer="$work/shots/case$cases-mixer.png"
    window_shot="$work/shots/case$cases-plugin-window.png"
    editor_shot="$work/shots/case$cases-editor.png"

    ARDOUR_TRY_AUTOSTART_ENGINE=1 ardour "$work/run/banner.ardour" >"$work/ardour-$cases.log" 2>&1 &
    ardour_pid=$!
    result="not told"
    read=

    # The session's window, then the mixer (Alt+M) with the pointer off the
    # strips (a plug-in entry under it is drawn lighter), then the first
    # track's Solvrin double-clicked, then the banner of its editor.
    if ! until_ok 'main=$(xdotool search --name "^banner - Ardour" 2>/dev/null | head -1); [ -n "$main" ]' 180; then
        import -window root "$mixer"
        result="not told (Ardour's window never came)"
    elif ! until_ok 'ls "$data" | grep -q "^$file.unreadable-"' 60; then
        result="not told (the file was not set aside)"
    else
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        xdotool mousemove 5 5
        xdotool key --window "$main" alt+m
        if ! until_ok 'where=$(plugin_entry "$mixer"); [ -n "$where" ]' 60; then
            result="not told (no Solvrin found in the mixer)"
        else
            # shellcheck disable=SC2086
            xdotool mousemove $where click --repeat 2 --delay 80 1
            if ! until_ok 'plugin=$(xdotool search --name "^Track 1: Solvrin" 2>/dev/null | head -1); [ -n "$plugin" ]' 60; then
                result="not told (its editor never opened)"
            elif ! until_ok 'own=$(editor_window "$plugin"); [ -n "$own" ]' 60; then
                import -window "$plugin" "$window_shot" 2>/dev/null || true
                result="not told (no editor window in Ardour's plug-in window)"
            else
                until_ok 'read=$(banner_text "$own" "$editor_shot"); echo "$read" | grep -q "could not be read"' 60 || true
                import -window "$plugin" "$window_shot" 2>/dev/null || true
                if echo "$read" | grep -q "$file could not be read" && echo "$read" | grep -q "kept as"; then
                    result="told"
                    told=$((told + 1))
                fi
            fi
        fi
    fi
    aside=$(ls "$data" | grep "^$file.unreadable-" || true)
    echo "case $cases: $case: set aside as ${aside:-nothing}; the editor opened afterwards: $result"
    echo "    banner read: ${read:-(nothing)}"
    kill "$ardour_pid" 2>/dev/null || true
    wait "$ardour_pid" 2>/dev/null || true
    ardour_pid=
done

echo "told in $told of $cases cases"
[ "$told" -eq "$cases" ]
