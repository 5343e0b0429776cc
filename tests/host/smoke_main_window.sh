#!/usr/bin/env bash
# Starts the real executable under Xvfb, waits for its window, saves a screenshot, closes the window
# and checks that the process quits by itself. The first window opens in the middle of the screen;
# moved and resized, it comes back there at the next start. Qt's image plug-ins, which an idle window
# never needs, are not loaded (left to guess a PNG's format, Qt loads every one of them).
set -euo pipefail
app="$1"
shots="$2"
mkdir -p "$shots"

# "X,Y WxH" of a window.
geometry() {
    xdotool getwindowgeometry "$1" | awk '/Position/ { p = $2 } /Geometry/ { g = $2 } END { print p, g }'
}

# One start of the app: $1 is what to do with its window before closing it.
run() {
    export QT_QPA_PLATFORM=xcb
    # The server may still be coming up on a loaded machine: the app must not be the first to find out.
    for _ in $(seq 1 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
    "$app" &
    pid=$!
    wid=""
    for _ in $(seq 1 100); do
        wid="$(xdotool search --name '^QuillMora Folder Uploader$' 2>/dev/null | head -n 1 || true)"
        [ -n "$wid" ] && break
        sleep 0.1
    done
    if [ -z "$wid" ]; then
        echo "FAIL: no window appeared"
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    sleep 1
    "$1" "$wid"
    "$CLOSE_WINDOW" "$wid"
    for _ in $(seq 1 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return 0
        fi
        sleep 0.1
    done
    echo "FAIL: process still running after its window was closed"
    kill "$pid" 2>/dev/null || true
    exit 1
}

first() {
    import -window root "$shots/main_window.png" || true
    if grep -q "imageformats/" "/proc/$pid/maps"; then
        echo "FAIL: an image plug-in is loaded before it is needed"
        exit 1
    fi
    read -r position size < <(geometry "$1")
    x="${position%,*}"
    y="${position#*,}"
    if [ "$x" -le 0 ] || [ "$y" -le 0 ]; then
        echo "FAIL: the first window is not centred: at $position"
        exit 1
    fi
    xdotool windowsize "$1" 700 560 windowmove "$1" 120 90
    sleep 0.5
    moved="$(geometry "$1")"
}

second() {
    again="$(geometry "$1")"
    if [ "$again" != "$moved" ]; then
        echo "FAIL: the window came back at $again, not where it was left ($moved)"
        exit 1
    fi
}
# The app's folders and files are its user's alone: folders 0700, files 0600.
private_modes() {
    local what="$1" folder
    for folder in "$HOME/.local/share/QuillMora" "$HOME/.config/QuillMora"; do
        [ -d "$folder" ] || { echo "FAIL: $folder was not made"; exit 1; }
        open="$(find "$folder" \( -type d ! -perm 0700 \) -o \( -type f ! -perm 0600 \) -printf '%m %p\n')"
        if [ -n "$open" ]; then
            echo "FAIL: $what, not the user's alone:"
            echo "$open"
            exit 1
        fi
    done
}

CLOSE_WINDOW="$(cd "$(dirname "$app")/.." && pwd)/tests/support/x11_close_window"
if [ "${INSIDE_XVFB:-}" = 1 ]; then
    HOME="$(mktemp -d)"
    export HOME
    run first
    private_modes "after a fresh start"
    # As an earlier version left them: the next start tightens them.
    find "$HOME/.local/share/QuillMora" "$HOME/.config/QuillMora" -type d -exec chmod 0755 {} +
    find "$HOME/.local/share/QuillMora" "$HOME/.config/QuillMora" -type f -exec chmod 0644 {} +
    run second
    private_modes "after a start with folders left open"
    echo "PASS: window centred, closed, process quit; size and place kept across starts; no library it does not need; folders 0700 and files 0600, tightened where left open"
    exit 0
fi
# A starting display of its own: xvfb-run -a races when two tests start at once on the same number. No
# reset when the last client leaves: the second start would otherwise meet a server starting over.
INSIDE_XVFB=1 exec xvfb-run -a -n 130 -s "-screen 0 1280x800x24 -noreset" "$0" "$@"
