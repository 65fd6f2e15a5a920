#!/bin/sh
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
"$@"
