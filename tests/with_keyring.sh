#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command beside an unlocked gnome-keyring (Secret Service) of its own,
# inside a private D-Bus session and a throw-away keyring folder.
set -eu
if [ -z "${TALLYVANE_KEYRING_SESSION:-}" ]; then
    export TALLYVANE_KEYRING_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
printf 'test-keyring' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
# The daemon may return before it owns its bus name; asking earlier would make D-Bus start a
# second, locked keyring that waits for a password prompt. Wait (bounded) until it is there.
for _ in $(seq 200); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
        break
    fi
    sleep 0.05
done
"$@"
