#!/usr/bin/env bash
# Starts the real executable under Xvfb, waits for its window, saves a screenshot, closes the window
# and checks that the process quits by itself.
set -euo pipefail
app="$1"
shots="$2"
mkdir -p "$shots"

run() {
    export QT_QPA_PLATFORM=xcb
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
    import -window root "$shots/main_window.png" || true
    "$CLOSE_WINDOW" "$wid"
    for _ in $(seq 1 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            echo "PASS: window closed, process quit"
            exit 0
        fi
        sleep 0.1
    done
    echo "FAIL: process still running after its window was closed"
    kill "$pid" 2>/dev/null || true
    exit 1
}
CLOSE_WINDOW="$(cd "$(dirname "$app")/.." && pwd)/tests/support/x11_close_window"
if [ "${INSIDE_XVFB:-}" = 1 ]; then
    run
fi
INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
