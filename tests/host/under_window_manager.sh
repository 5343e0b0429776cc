#!/usr/bin/env bash
# Runs a command in an X session of its own, as on a desktop: a screen of the given size, a window
# manager (openbox), a session bus with an unlocked keyring, a home of its own.
#   under_window_manager.sh DISPLAY_NUMBER WIDTHxHEIGHT COMMAND...
set -euo pipefail
number="$1"; size="$2"; shift 2
if [ "${INSIDE_XVFB:-}" != 1 ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n "$number" -s "-screen 0 ${size}x24 -noreset" \
        dbus-run-session -- "$0" "$number" "$size" "$@"
fi
work="$(mktemp -d)"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf %s test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$work"' EXIT
# The window manager is there once it names itself on the root window.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
export QT_QPA_PLATFORM=xcb
"$@"
