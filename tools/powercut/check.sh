#!/usr/bin/env bash
# A power cut right after a save, on real file systems: what the product's
# configuration file (Solvrin.conf) and the shared one (global.conf) hold
# when the machine comes back.
#
# Each case makes a small file system on a loop device and mounts it as the
# user's home. A fresh plug-in instance (the store race program, a process of
# its own, as a host runs it) saves; then another program writes a file of
# its own there and fsyncs it, as a DAW saving its session does, which makes
# the file system commit its journal. The disk image is then copied as it
# stands (what reached the disk, not what sat in memory: the power cut), and
# the copy is mounted, which replays its journal, and read.
#
# Cases: ext4 as mounted by default, ext4 with noauto_da_alloc (no flush of
# a file renamed over another), and XFS; each with a first save (the data
# folder empty: Solvrin.conf and global.conf made) and a save that replaces
# Solvrin.conf, which holds three user presets stored (and synced) before.
#
# Not part of CI: it needs root, loop devices, mkfs.ext4 and mkfs.xfs
# (xfsprogs). Usage, from the top of the repository:
#     tools/powercut/check.sh [path/to/solvrin_store_race] [rounds]
# It exits with 1 when a file came back empty or without what was saved.
set -euo pipefail

program=$(realpath "${1:-build/tests/parameters/solvrin_store_race}")
rounds=${2:-3}
[ -x "$program" ] || { echo "no store race program at $program (scripts/build.sh solvrin_store_race)"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (loop devices, mount)"; exit 2; }

work=$(mktemp -d /tmp/solvrin-powercut.XXXXXX)
mnt=$work/mnt
copymnt=$work/copy
mkdir -p "$mnt" "$copymnt"
dev=""
copydev=""

cleanup()
{
    mountpoint -q "$copymnt" && umount "$copymnt" || true
    mountpoint -q "$mnt" && umount "$mnt" || true
    [ -n "$copydev" ] && losetup -d "$copydev" 2>/dev/null || true
    [ -n "$dev" ] && losetup -d "$dev" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# What the file holds after the cut: "<bytes> bytes, <what was found>".
describe()
{
    local file=$1 want=$2
    if [ ! -e "$file" ]; then
        echo "missing"
        return
    fi
    local size
    size=$(stat -c %s "$file")
    if [ "$size" -eq 0 ]; then
        echo "0 bytes"
        return
    fi
    python3 - "$file" "$want" <<'EOF'
import sys, xml.etree.ElementTree as ET
path, want = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
try:
    root = ET.fromstring(data)
except ET.ParseError:
    print(f"{len(data)} bytes, not valid XML"); sys.exit()
found = []
for w in want.split(','):
    kind, _, name = w.partition(':')
    if kind == 'preset':
        ok = any(p.get('_Name_') == name and p.get('_Deleted_') != '1' for p in root.iter('preset'))
    elif kind == 'setting':
        key, _, value = name.partition('=')
        ok = any(e.get(key) == value for e in root.iter('race'))
    else:
        ok = root.find(name) is not None
    found.append(ok)
print(f"{len(data)} bytes, {sum(found)} of {len(found)} saved items")
EOF
}

failures=0

run_case()
{
    local fs=$1 options=$2 scenario=$3 round=$4
    local image=$work/disk.img copy=$work/copy.img
    rm -f "$image" "$copy"
    truncate -s 320M "$image"
    if [ "$fs" = xfs ]; then mkfs.xfs -q -f "$image"; else mkfs.ext4 -q -F "$image"; fi
    dev=$(losetup -f --show "$image")
    mount ${options:+-o "$options"} "$dev" "$mnt"

    local home=$mnt/home
    mkdir -p "$home/.config"
    local -a env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config")
    local folder="$home/.config/Quillon Brae Labs"
    local want_conf want_global="element:mouseSensitivity"

    if [ "$scenario" = replacing ]; then
        for n in 1 2 3; do "${env[@]}" "$program" store preset "Kept $n" 0.$n >/dev/null; done
        sync -f "$mnt"
        "${env[@]}" "$program" store setting theme "Dark$round" >/dev/null
        want_conf="preset:Kept 1,preset:Kept 2,preset:Kept 3,setting:theme=Dark$round"
    else
        "${env[@]}" "$program" store setting theme "Dark$round" >/dev/null
        want_conf="setting:theme=Dark$round"
    fi

    # The DAW saves its session: a file of its own, fsynced.
    dd if=/dev/urandom of="$mnt/session.dat" bs=64k count=4 conv=fsync status=none

    # The power cut: the disk as it stands now.
    cp --sparse=always "$image" "$copy"
    umount "$mnt"
    losetup -d "$dev"
    dev=""

    copydev=$(losetup -f --show "$copy")
    mount ${options:+-o "$options"} "$copydev" "$copymnt"
    local cfolder="$copymnt/home/.config/Quillon Brae Labs"
    local conf global
    conf=$(describe "$cfolder/Solvrin.conf" "$want_conf")
    global=$(describe "$cfolder/global.conf" "$want_global")
    umount "$copymnt"
    losetup -d "$copydev"
    copydev=""

    local label="$fs${options:+ ($options)}"
    printf '%-26s %-10s round %d: Solvrin.conf %-32s global.conf %s\n' "$label" "$scenario" "$round" "$conf" "$global"

    local file
    for file in "$conf" "$global"; do
        if [[ ! "$file" =~ ,\ ([0-9]+)\ of\ ([0-9]+)\ saved ]] || [ "${BASH_REMATCH[1]}" != "${BASH_REMATCH[2]}" ]; then
            failures=$((failures + 1))
        fi
    done
}

echo "Power cut after a save: $program"
for fs_options in "ext4:" "ext4:noauto_da_alloc" "xfs:"; do
    fs=${fs_options%%:*}
    options=${fs_options#*:}
    for scenario in first replacing; do
        for ((round = 1; round <= rounds; ++round)); do
            run_case "$fs" "$options" "$scenario" "$round"
        done
    done
done

if [ "$failures" -gt 0 ]; then
    echo "$failures file(s) came back empty or without what was saved"
    exit 1
fi
echo "Every file came back with what was saved."
