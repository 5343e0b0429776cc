#!/usr/bin/env bash
# The real executable in an X session with a system tray (trayer) and a notification server (dunst),
# as on a desktop: its icon sits in the tray, its menu opens from there, and a start at launch that
# is refused (the folder is gone) reaches the notification server. Screenshots of both. Then, watching:
# closing the window hides it to the tray, a second launch brings it back, and Ctrl+Q quits the app.
# With the stand-in of the service answering, a burst of photos goes and the notification names the
# event; the tray menu's first line then says they are at QuillMora.
#   tray_and_notification.sh APP SEED SHOTS CLOSE_WINDOW STAND_IN
set -euo pipefail
app="$1"; seed="$2"; shots="$3"; close_window="$4"; standin="$5"

if [ "${INSIDE_XVFB:-}" != 1 ]; then
    # A display and a session bus of its own, so the notification server answers this app only.
    INSIDE_XVFB=1 exec xvfb-run -a -n 170 -s "-screen 0 1280x800x24 -noreset" dbus-run-session -- "$0" "$@"
fi

work="$(mktemp -d)"
export HOME="$work/home"
mkdir -p "$HOME" "$shots"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    tail -n 20 "$work/app.log" || true
    exit 1
}

printf %s test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
trayer --edge top --align right --widthtype request --height 32 --transparent false --tint 0x202020 \
    >"$work/trayer.log" 2>&1 &
pids+=($!)
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$work/notify.log" 2>&1 &
pids+=($!)
dunst >"$work/dunst.log" 2>&1 &
pids+=($!)
# Asked without starting anything (dunstctl would have the bus start a second server).
serving() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true
}
for _ in $(seq 1 50); do
    serving && xwininfo -root -tree | grep -q '("panel" "trayer")' && break
    sleep 0.1
done

"$seed" --start-at-launch "$work/missing" demo-key summer-gala-2026 party en
export QT_QPA_PLATFORM=xcb
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

# The icon: the app's window that the tray embedded.
icon=""
for _ in $(seq 1 100); do
    panel="$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ { print $1; exit }')"
    if [ -n "$panel" ]; then
        icon="$(xwininfo -tree -id "$panel" | awk '/"quillmora-folder-uploader"/ { print $1; exit }')"
    fi
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || { xwininfo -root -tree; fail "no icon in the tray"; }

for _ in $(seq 1 100); do
    grep -q 'string "Uploads are held up"' "$work/notify.log" && break
    sleep 0.1
done
grep -q 'string "Uploads are held up"' "$work/notify.log" || fail "no notification reached the server"
grep -q 'string "Watch folder does not exist."' "$work/notify.log" || fail "the notification does not say why"
[ "$(dunstctl count displayed)" -ge 1 ] || fail "the notification server shows nothing"
sleep 0.5
import -window root "$shots/tray_notification.png"

# The menu opens from the icon (a right click in its middle, wherever the tray put it).
read -r width height < <(xwininfo -id "$icon" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
popups_before="$(xwininfo -root -tree | grep -c '"quillmora-folder-uploader"' || true)"
xdotool mousemove --window "$icon" $((width / 2)) $((height / 2)) click 3
menu=""
for _ in $(seq 1 50); do
    popups_now="$(xwininfo -root -tree | grep -c '"quillmora-folder-uploader"' || true)"
    [ "$popups_now" -gt "$popups_before" ] && menu=yes && break
    sleep 0.1
done
[ -n "$menu" ] || fail "the tray menu did not open"
sleep 0.5
import -window root "$shots/tray_menu.png"
xdotool key Escape
echo "PASS: icon in the tray, its menu opens, the refused start reached the notification server"

# Watching now: the window closed goes to the tray, comes back, and Ctrl+Q still quits.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
mkdir -p "$work/watch" "$work/store"
# The test build's service address.
"$standin" --port 18765 --store "$work/store" >"$work/standin.log" 2>&1 &
pids+=($!)
"$seed" --start-at-launch "$work/watch" demo-key summer-gala-2026 party en
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
window() { xdotool search --onlyvisible --name '^QuillMora Folder Uploader$' 2>/dev/null | head -n 1 || true; }
wid=""
for _ in $(seq 1 100); do
    wid="$(window)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window while watching"
sleep 3  # the first pass records what is there
# Whole JPEGs: the readiness check reads their structure.
# Made first, then moved in together: one burst, not three lone photos.
for n in 1 2 3; do convert -size 1200x900 "gradient:red-blue" -rotate $((n * 30)) "$work/IMG_000$n.jpg"; done
mv "$work"/IMG_000?.jpg "$work/watch/"
for _ in $(seq 1 200); do
    grep -q 'files uploaded to' "$work/notify.log" && break
    sleep 0.1
done
grep -q 'string "3 files uploaded to summer-gala-2026 › party."' "$work/notify.log" ||
    { grep -A8 Notify "$work/notify.log" | tail -n 30; tail -n 20 "$work/standin.log"; fail "no notification names where the burst went"; }
sleep 0.5
import -window root "$shots/tray_notification_uploaded.png"
xdotool mousemove --window "$icon" $((width / 2)) $((height / 2)) click 3 || true
sleep 1
import -window root "$shots/tray_menu_safe_line.png"
xdotool key Escape
echo "PASS: a burst went, the notification names the event"
"$close_window" "$wid"
for _ in $(seq 1 50); do
    [ -z "$(window)" ] && break
    sleep 0.1
done
[ -z "$(window)" ] || fail "closing the window while watching did not hide it"
kill -0 "$app_pid" 2>/dev/null || fail "closing the window while watching ended the app"
for _ in $(seq 1 50); do
    grep -q 'string "Still watching"' "$work/notify.log" && break
    sleep 0.1
done
grep -q 'string "Still watching"' "$work/notify.log" || fail "no note that the app goes on watching"
# A second launch (the menu entry clicked) brings the hidden window back and ends at once.
"$app" >"$work/second.log" 2>&1 || fail "the second launch failed"
wid=""
for _ in $(seq 1 50); do
    wid="$(window)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "the second launch did not bring the window back"
sleep 1
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool key ctrl+q
for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    import -window root "$shots/tray_quit_failed.png"
    fail "Ctrl+Q after the window came back from the tray did not quit"
fi
echo "PASS: hidden to the tray, brought back by a second launch, Ctrl+Q quit the app"
