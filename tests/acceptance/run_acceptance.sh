#!/usr/bin/env bash
# End to end: the real executable in a real X session against the stand-in service, with settings
# seeded through the real adapters. Presses Start, writes photos and a video into the folder, checks
# that each arrived byte-identical, closes the window and checks that the process quit.
#   run_acceptance.sh APP STAND_IN SEED CLOSE_WINDOW PORT SHOTS
set -euo pipefail
app="$1"; standin="$2"; seed="$3"; close_window="$4"; port="$5"; shots="$6"

if [ "${INSIDE_XVFB:-}" != 1 ]; then
    # A starting display of its own: xvfb-run -a races when two tests start at once on the same number.
    INSIDE_XVFB=1 exec xvfb-run -a -n 110 -s "-screen 0 1280x800x24 -noreset" "$0" "$@"
fi

work="$(mktemp -d)"
export HOME="$work/home"
mkdir -p "$HOME" "$work/watch" "$work/store" "$shots"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

"$standin" --port "$port" --store "$work/store" >"$work/standin.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do grep -q listening "$work/standin.log" && break; sleep 0.1; done

head -c 50000 /dev/urandom >"$work/watch/already-there.jpg"
"$seed" "$work/watch" demo-key summer-gala-2026 party en

export QT_QPA_PLATFORM=xcb
# The server may still be coming up on a loaded machine: the app must not be the first to find out.
for _ in $(seq 1 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "FAIL: the X server did not come up in 30 s"; exit 1; }
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
wid=""
for _ in $(seq 1 100); do
    wid="$(xdotool search --name '^QuillMora Folder Uploader$' 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "FAIL: no window"; cat "$work/app.log"; exit 1; }
sleep 1.5
import -window root "$shots/acceptance_before.png"

# Press Start like a user: a real pointer click (XTEST) on the button in the watching card, whose
# place the window's fixed layout gives (centred, 960 wide window).
xdotool mousemove --window "$wid" 480 166 click 1
sleep 3  # the first scan only records what is there

# Photos end with the JPEG end-of-image marker, as whole ones do; without it the app waits for the rest.
{ head -c 300000 /dev/urandom; printf '\377\331'; } >"$work/watch/IMG_0001.jpg"
{ head -c 450000 /dev/urandom; printf '\377\331'; } >"$work/watch/IMG_0002.JPG"
mkdir -p "$work/watch/cam2"
head -c 3000000 /dev/urandom >"$work/watch/cam2/CLIP_0003.mp4"

target="$work/store/summer-gala-2026/party"
for _ in $(seq 1 120); do
    [ -f "$target/IMG_0001.jpg" ] && [ -f "$target/IMG_0002.JPG" ] && [ -f "$target/CLIP_0003.mp4" ] && break
    sleep 0.5
done
sleep 1
import -window root "$shots/acceptance_after.png"
for name in IMG_0001.jpg IMG_0002.JPG cam2/CLIP_0003.mp4; do
    stored="$target/$(basename "$name")"
    [ -f "$stored" ] || { echo "FAIL: $name did not arrive"; cat "$work/app.log"; exit 1; }
    [ "$(sha256sum <"$work/watch/$name")" = "$(sha256sum <"$stored")" ] || { echo "FAIL: $name differs"; exit 1; }
done
[ ! -e "$target/already-there.jpg" ] || { echo "FAIL: a file present at start was uploaded"; exit 1; }

"$close_window" "$wid"
for _ in $(seq 1 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "PASS: three files arrived byte-identical; the app quit when its window closed"
        exit 0
    fi
    sleep 0.1
done
echo "FAIL: the app still runs after its window was closed"
exit 1
