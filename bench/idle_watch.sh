#!/usr/bin/env bash
# What watching costs while nothing happens: the real executable (Release) watching a folder of N files
# on this machine's local file system, started at launch, measured over 60 s once its first pass is
# done: CPU seconds (utime + stime from /proc/PID/stat), wake-ups (context switches of all its threads,
# /proc/PID/task/*/status), and its own memory (private dirty, smaps_rollup, once a second: the median,
# least and most). Beside it, in the same run,
# the floor the issue names: a bare loop of readdir + fstatat over the same tree every 2 s (find -printf).
# MOUNT=fuse (root): the folder is reached through a FUSE mount of the tree (bindfs), as a network or
# user-space file system is; the app polls there every 2 s, and the floor reads the same mount.
# PAUSED=1: the app is started without watching (the tree is there, nothing scans it): its wake-ups
# and CPU time with nothing to do.
#   bench/idle_watch.sh [FILES] [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
files="${1:-100000}"
build="${2:-$root/build-bench}"
if [ "${INSIDE_SESSION:-}" != 1 ]; then
    "$root/scripts/install-deps.sh"
    if [ "${MOUNT:-}" = fuse ] && ! command -v bindfs >/dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends bindfs >/dev/null
    fi
    # The photos it adds go to a stand-in on loopback, never to the real service.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMORA_BUILD_TESTS=ON \
        -DQUILLMORA_API_BASE_URL=http://127.0.0.1:18767 >/dev/null
    cmake --build "$build" --target QuillMora_Folder_Uploader seed_settings quillmora-stand-in >/dev/null
    export HOME="$(mktemp -d)" XDG_RUNTIME_DIR="$(mktemp -d)"
    chmod 700 "$XDG_RUNTIME_DIR"
    INSIDE_SESSION=1 exec dbus-run-session -- sh -c \
        'printf %s pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$0" "$@"' \
        "$0" "$files" "$build"
fi

work="$(mktemp -d)"
"$build/tools/stand-in-service/quillmora-stand-in" --port 18767 --discard >/dev/null &
standin=$!
trap 'kill "$app" "$standin" 2>/dev/null || true; fusermount -u "$work/watch" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/watch"
tree="$work/watch"
if [ "${MOUNT:-}" = fuse ]; then
    tree="$work/tree"
    mkdir -p "$tree"
fi
# N photos of 1.5 KiB in folders of 1,000, as a card of a long event has them.
python3 - "$tree" "$files" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
body = b"\xff\xd8" + b"\0" * 1500 + b"\xff\xd9"
for i in range(n):
    folder = os.path.join(root, "day%03d" % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "IMG_%06d.jpg" % i), "wb") as f:
        f.write(body)
PY
if [ "${MOUNT:-}" = fuse ]; then
    bindfs "$tree" "$work/watch"
    echo "the folder is a FUSE mount: $(stat -f -c %T "$work/watch")"
fi
if [ "${PAUSED:-}" = 1 ]; then
    "$build/tests/acceptance/seed_settings" "$work/watch" demo-key summer-gala-2026 party en
else
    "$build/tests/acceptance/seed_settings" --start-at-launch "$work/watch" demo-key summer-gala-2026 party en
fi
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}'; }
tick="$(getconf CLK_TCK)"

QT_QPA_PLATFORM=offscreen "$build/bin/quillmora-folder-uploader" >"$work/app.log" 2>&1 &
app=$!
sleep 20  # the first pass over the tree and the record written
c0="$(cpu "$app")" w0="$(switches "$app")"
# Private dirty once a second: a pass in flight holds its listing, so one sample may catch it or not.
samples=()
for _ in $(seq 60); do
    sleep 1
    samples+=("$(awk '/^Private_Dirty/ {print $2}' "/proc/$app/smaps_rollup")")
done
c1="$(cpu "$app")" w1="$(switches "$app")"
sorted=($(printf '%s\n' "${samples[@]}" | sort -n))
dirty="${sorted[30]} (least ${sorted[0]}, most ${sorted[59]})"
echo "app $([ "${PAUSED:-}" = 1 ] && echo "not watching (paused)" || echo watching) $files files, 60 s idle (load $(cut -d' ' -f1-3 /proc/loadavg)):" \
     "$(echo "scale=2; ($c1 - $c0) / $tick" | bc) CPU-s, $(( (w1 - w0) / 60 )) wake-ups/s," \
     "private dirty $dirty KiB"
if [ "${PAUSED:-}" = 1 ]; then
    kill "$app"
    exit 0
fi
grep -q "seen as they happen" "$work/app.log" && echo "(its change watcher saw every change: safety pass every 30 s)" \
    || echo "(the folder was polled every 2 s)"
# Then NEW new photos (5 unless told), one a second, written into the tree (behind the mount, as another
# machine would): from each one's close to its row in the app's queue file.
python3 - "$tree/day000" "$HOME/.local/share/QuillMora/Folder Uploader/upload-queue.sqlite" <<'PY'
import os, sqlite3, statistics, sys, time
folder, db = sys.argv[1], sys.argv[2]
found = []
for i in range(int(os.environ.get("NEW", "5"))):
    name = "NEW_%d.jpg" % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"\xff\xd8" + os.urandom(3000) + b"\xff\xd9")
    closed = time.monotonic()
    queue = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
    while not queue.execute("SELECT 1 FROM items WHERE file_name = ?", (name,)).fetchone():
        if time.monotonic() - closed > 10:
            break
        time.sleep(0.01)
    found.append(time.monotonic() - closed)
    queue.close()
    time.sleep(1)
print("%d new photos found (queued) after their close: median %.2f s, longest %.2f s"
      % (len(found), statistics.median(found), max(found)))
PY
kill "$app"

# The floor: readdir + fstatat of every entry every 2 s, for 60 s (find's own CPU time).
TIMEFORMAT='%U %S'
{ time (for _ in $(seq 30); do find "$work/watch" -printf '%s %T@\n' >/dev/null; sleep 2; done); } 2>"$work/floor.time"
read -r user sys <"$work/floor.time"
echo "floor (find every 2 s) over 60 s: $(echo "$user + $sys" | bc) CPU-s"
