#!/usr/bin/env bash
# Runs a program as a user that the system's limits bind: RLIMIT_NPROC (the
# tasks one user may run) holds back no privileged process. As the caller
# when it is not root; as root, as the user solvrin-limits, made here when
# missing (useradd), to whom the folders HOME and XDG_CONFIG_HOME name are
# given first (the program writes its data folder there).
#
# The program sets its limit itself once what it needs runs (setrlimit), or
# --nproc N runs it under prlimit --nproc=N from its start.
#
# Usage: tools/threadlimit/run-unprivileged.sh [--nproc N] program [args...]
set -euo pipefail

# The leak checker of a sanitizer build looks at exit from a thread of its
# own, which a program that used up its tasks cannot start: it would end the
# program with an error of its own. Leaks are checked where no limit binds.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

limit=()
if [ "${1:-}" = --nproc ]; then
    limit=(prlimit "--nproc=$2" --)
    shift 2
fi

if [ "$(id -u)" -ne 0 ]; then
    exec "${limit[@]}" "$@"
fi

user=solvrin-limits

# Tests run side by side: another may be making the user right now.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    id -u "$user" >/dev/null 2>&1 && break
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$user" 2>/dev/null || sleep 0.2
done
id -u "$user" >/dev/null

for folder in "${HOME:-}" "${XDG_CONFIG_HOME:-}"; do
    if [ -n "$folder" ] && [ -d "$folder" ]; then
        chown -R "$user:" "$folder"
    fi
done

exec setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups \
    "${limit[@]}" "$@"
