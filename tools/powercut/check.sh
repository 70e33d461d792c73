#!/usr/bin/env bash
# A power cut right after a save, on real file systems: what the product's
# configuration file (Solvrin.conf) and the shared one (global.conf) hold
# when the machine comes back.
#
# Each case makes a small file system on a loop device and mounts it as the
# user's home. A fresh plug-in instance (the store race program, a process of
# its own, as a host runs it) saves; the disk image is then copied as it
# stands (what reached the disk, not what sat in memory: the power cut), and
# the copy is mounted, which replays its journal, and read.
#
# Two kinds of case:
# - with a DAW's save: after the plug-in's save, another program writes a
#   file of its own there and fsyncs it, as a DAW saving its session does,
#   which makes the file system commit its journal; then the cut. A first
#   save (the data folder empty: Solvrin.conf and global.conf made) and a
#   setting saved over Solvrin.conf, which holds three user presets stored
#   (and synced) before.
# - cut when told: the image is copied the moment the save returns, told
#   stored, with no other program syncing anything. Over a Solvrin.conf that
#   holds three user presets stored and synced: a fourth preset saved, a
#   setting saved, a preset deleted, a preset renamed. What the save was told
#   must be what comes back.
# File systems: ext4 as mounted by default, ext4 with noauto_da_alloc (no
# flush of a file renamed over another), ext4 with data=writeback, XFS and
# btrfs.
#
# Last, what a save is told on a file system shut down as after a disk
# error (xfs_io's shutdown, which ext4 and XFS take; the kernel's btrfs may
# not): a preset saved over the file, a setting, and a setting into a data
# folder that is not there yet. Printed, not counted: each should name the
# disk's error.
#
# Not part of CI: it needs root, loop devices, mkfs.ext4, mkfs.xfs, xfs_io and
# mkfs.btrfs (apt-get install -y xfsprogs btrfs-progs). Usage, from the top
# of the repository:
#     tools/powercut/check.sh [path/to/solvrin_store_race] [rounds]
# It prints a line per case and a table of what each file system lost, and
# exits with 1 when a file came back empty or without what was told stored.
set -euo pipefail

program=$(realpath "${1:-build/tests/parameters/solvrin_store_race}")
rounds=${2:-3}
[ -x "$program" ] || { echo "no store race program at $program (scripts/build.sh solvrin_store_race)"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (loop devices, mount)"; exit 2; }
for tool in mkfs.ext4 mkfs.xfs mkfs.btrfs xfs_io; do
    command -v "$tool" >/dev/null || { echo "no $tool (apt-get install -y xfsprogs btrfs-progs)"; exit 2; }
done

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
# Wanted items, comma-separated: preset:<name> (stored), nopreset:<name>
# (deleted, or renamed away), setting:<key>=<value> (section "race"),
# element:<name>.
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
def stored(name):
    return any(p.get('_Name_') == name and p.get('_Deleted_') != '1' for p in root.iter('preset'))
for w in want.split(','):
    kind, _, name = w.partition(':')
    if kind == 'preset':
        ok = stored(name)
    elif kind == 'nopreset':
        ok = not stored(name)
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
declare -A lost=()   # "<file system>|<scenario>" -> rounds that lost what was told stored

kept="preset:Kept 1,preset:Kept 2,preset:Kept 3"

# A new file system of the kind asked for in $work/disk.img, on a loop device
# ($dev), mounted at $mnt with the options given.
mount_new_disk()
{
    local fs=$1 options=$2 image=$work/disk.img
    rm -f "$image"
    truncate -s 320M "$image"
    case "$fs" in
        xfs) mkfs.xfs -q -f "$image" ;;
        btrfs) mkfs.btrfs -q -f "$image" >/dev/null ;;
        *) mkfs.ext4 -q -F "$image" ;;
    esac
    dev=$(losetup -f --show "$image")
    mount ${options:+-o "$options"} "$dev" "$mnt"
}

run_case()
{
    local fs=$1 options=$2 scenario=$3 round=$4
    local image=$work/disk.img copy=$work/copy.img
    rm -f "$copy"
    mount_new_disk "$fs" "$options"

    local home=$mnt/home
    mkdir -p "$home/.config"
    local -a env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config")
    local want_conf want_global="element:mouseSensitivity"
    local daw=no told=stored

    store() { "${env[@]}" "$program" store "$@" >/dev/null || told="told failed"; }
    store_kept()
    {
        for n in 1 2 3; do store preset "Kept $n" 0.$n; done
        sync -f "$mnt"
    }

    case "$scenario" in
        first)
            daw=yes
            store setting theme "Dark$round"
            want_conf="setting:theme=Dark$round"
            ;;
        replacing)
            daw=yes
            store_kept
            store setting theme "Dark$round"
            want_conf="$kept,setting:theme=Dark$round"
            ;;
        preset)
            store_kept
            store preset "Fourth $round" 0.4
            want_conf="$kept,preset:Fourth $round"
            ;;
        setting)
            store_kept
            store setting theme "Dark$round"
            want_conf="$kept,setting:theme=Dark$round"
            ;;
        delete)
            store_kept
            store delete "Kept 2"
            want_conf="preset:Kept 1,nopreset:Kept 2,preset:Kept 3"
            ;;
        rename)
            store_kept
            store rename "Kept 3" "Moved 3"
            want_conf="preset:Kept 1,preset:Kept 2,nopreset:Kept 3,preset:Moved 3"
            ;;
    esac

    # The DAW saves its session: a file of its own, fsynced.
    if [ "$daw" = yes ]; then
        dd if=/dev/urandom of="$mnt/session.dat" bs=64k count=4 conv=fsync status=none
    fi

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
    printf '%-26s %-10s round %d (%s): Solvrin.conf %-32s global.conf %s\n' \
        "$label" "$scenario" "$round" "$told" "$conf" "$global"

    local key="$label|$scenario" file
    lost[$key]=${lost[$key]:-0}
    [ "$told" = stored ] || return 0
    for file in "$conf" "$global"; do
        if [[ ! "$file" =~ ,\ ([0-9]+)\ of\ ([0-9]+)\ saved ]] || [ "${BASH_REMATCH[1]}" != "${BASH_REMATCH[2]}" ]; then
            failures=$((failures + 1))
            lost[$key]=$((lost[$key] + 1))
            break
        fi
    done
}

scenarios=(first replacing preset setting delete rename)
filesystems=("ext4:" "ext4:noauto_da_alloc" "ext4:data=writeback" "xfs:" "btrfs:")

echo "Power cut after a save: $program"
for fs_options in "${filesystems[@]}"; do
    fs=${fs_options%%:*}
    options=${fs_options#*:}
    for scenario in "${scenarios[@]}"; do
        for ((round = 1; round <= rounds; ++round)); do
            run_case "$fs" "$options" "$scenario" "$round"
        done
    done
done

echo
echo "Rounds (of $rounds) in which Solvrin.conf or global.conf came back without what was told stored:"
printf '%-26s' ""
printf ' %-10s' "${scenarios[@]}"
echo
for fs_options in "${filesystems[@]}"; do
    fs=${fs_options%%:*}
    options=${fs_options#*:}
    label="$fs${options:+ ($options)}"
    printf '%-26s' "$label"
    for scenario in "${scenarios[@]}"; do
        printf ' %-10s' "${lost[$label|$scenario]:-0}"
    done
    echo
done

echo
echo "A save on a file system shut down after a disk error is told:"
for fs in ext4 xfs btrfs; do
    image=$work/disk.img
    mount_new_disk "$fs" ""
    home=$mnt/home
    mkdir -p "$home/.config"
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" store preset "Kept 1" 0.1 >/dev/null
    sync -f "$mnt"
    if xfs_io -x -c shutdown "$mnt" 2>/dev/null; then
        for save in "preset Fourth 0.4" "setting theme Dark" "fresh"; do
            if [ "$save" = fresh ]; then
                what="a setting into a new data folder"
                told=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config-new" "$program" store setting theme Dark 2>&1 >/dev/null | tail -1 || true)
            else
                what="${save%% *}"
                # shellcheck disable=SC2086
                told=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" store $save 2>&1 >/dev/null | tail -1 || true)
            fi
            printf '%-6s %-34s %s\n' "$fs" "$what:" "${told:-told stored}"
        done
    else
        printf '%-6s %s\n' "$fs" "cannot be shut down here"
    fi
    umount "$mnt"
    losetup -d "$dev"
    dev=""
done

echo
if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) came back empty or without what was told stored"
    exit 1
fi
echo "Every file came back with what was told stored."
