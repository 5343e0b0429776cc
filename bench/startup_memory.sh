#!/usr/bin/env bash
# Start-up time (process start to the first frame of its window, and to its content complete) and
# memory 10 s after the first frame (resident size, private dirty and PSS from smaps_rollup; private
# dirty is the process's own, the resident size counts clean shared library pages), for the real executable and for a minimal Qt Widgets
# window built in the same run, under Xvfb, ten runs of each, alternating. QUEUED=N (below) compares
# the app with N photos queued against the app with an empty queue.
#   bench/startup_memory.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
if [ "${INSIDE_XVFB:-}" != 1 ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUILLMORA_API_BASE_URL=http://127.0.0.1:18767 >/dev/null
    cmake --build "$build" --target QuillMora_Folder_Uploader minimal_window first_frame >/dev/null
    # Pages of a file just written count as dirty in a process that maps it until they reach the disk.
    sync
    export HOME="$(mktemp -d)" XDG_RUNTIME_DIR="$(mktemp -d)"
    chmod 700 "$XDG_RUNTIME_DIR"
    INSIDE_XVFB=1 exec dbus-run-session -- sh -c \
        'printf %s pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"' \
        "$0" "$build"
fi

# One run: milliseconds from process start to the first drawing into its window and to the last drawing
# that changed it (its content complete), both seen by the X server (nothing polls), then the resident,
# private dirty and proportional KiB 10 s after the first frame.
once() {  # binary title
    if ! QT_QPA_PLATFORM=xcb "$build/bench/first_frame" "$2" 10 "$1" 2>/dev/null; then
        echo "$2: no window within 20 s; run left out" >&2
        return 1
    fi
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# QUEUED=N: the app with N photos queued (its queue file made by a first start, then filled, as after a
# card of N photos found while uploads could not go) against the app with an empty queue, alternating;
# "page" is the home screen in place of the start-up indicator, the queue's rows may fill in after it.
if [ -n "${QUEUED:-}" ]; then
    queued_home="$(mktemp -d)"
    HOME="$queued_home" once "$build/bin/quillmora-folder-uploader" "QuillMora Folder Uploader" >/dev/null || true
    queue="$queued_home/.local/share/QuillMora/Folder Uploader/upload-queue.sqlite"
    python3 - "$queue" "$QUEUED" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
now = int(time.time() * 1e6)
rows = []
for i in range(int(sys.argv[2])):
    path = "/home/photographer/Pictures/Event/DCIM/100CANON/IMG_%06d.JPG" % i
    rows.append((f"{path}|{4000000 + i}|{1765000000000 + i}", path, path.encode(), path.rsplit("/", 1)[1],
                 4000000 + i, 1765000000000 + i, 0, 0, now + i, now + i))
db.executemany("INSERT INTO items (id, path, local_path, file_name, size, modified_ms, status, attempts, "
               "created_us, updated_us) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
db.commit()
PY
    sync
    empty_page=() empty_done=() empty_dirty=() full_page=() full_done=() full_dirty=()
    for run in $(seq 10); do
        if read -r first done kib dirty pss page < <(once "$build/bin/quillmora-folder-uploader" "QuillMora Folder Uploader"); then
            echo "empty queue: first frame $first ms, page $page ms, complete $done ms, private dirty $dirty KiB" >&2
            empty_page+=("$page") empty_done+=("$done") empty_dirty+=("$dirty")
        fi
        if read -r first done kib dirty pss page < <(HOME="$queued_home" once "$build/bin/quillmora-folder-uploader" "QuillMora Folder Uploader"); then
            echo "$QUEUED queued: first frame $first ms, page $page ms, complete $done ms, private dirty $dirty KiB" >&2
            full_page+=("$page") full_done+=("$done") full_dirty+=("$dirty")
        fi
    done
    med() { printf '%s\n' "$@" | median; }
    e_page=$(med "${empty_page[@]}") e_done=$(med "${empty_done[@]}") e_dirty=$(med "${empty_dirty[@]}")
    f_page=$(med "${full_page[@]}") f_done=$(med "${full_done[@]}") f_dirty=$(med "${full_dirty[@]}")
    printf '%-26s %14s %13s %19s   (medians of %s and %s alternating runs; load %s)\n' "" "home page (ms)" \
        "complete (ms)" "private dirty (MiB)" "${#empty_page[@]}" "${#full_page[@]}" "$(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%-26s %14s %13s %19.1f\n' "empty queue" "$e_page" "$e_done" "$(echo "$e_dirty / 1024" | bc -l)"
    printf '%-26s %14s %13s %19.1f\n' "$QUEUED queued" "$f_page" "$f_done" "$(echo "$f_dirty / 1024" | bc -l)"
    printf 'ratios: home page %.2fx (goal at most 1.3x), complete %.2fx\n' "$(echo "$f_page / $e_page" | bc -l)" \
        "$(echo "$f_done / $e_done" | bc -l)"
    exit 0
fi

# Ten runs of each, alternating, so that a change in the machine's load touches both alike.
app_first=() app_done=() app_kib=() app_dirty=() app_pss=()
min_first=() min_done=() min_kib=() min_dirty=() min_pss=()
for run in $(seq 10); do
    if read -r first done kib dirty pss _ < <(once "$build/bin/quillmora-folder-uploader" "QuillMora Folder Uploader"); then
        echo "app: first frame $first ms, complete $done ms, RSS $kib KiB, private dirty $dirty KiB, PSS $pss KiB" >&2
        app_first+=("$first") app_done+=("$done") app_kib+=("$kib") app_dirty+=("$dirty") app_pss+=("$pss")
    fi
    if read -r first done kib dirty pss _ < <(once "$build/bench/minimal_window" "Minimal Qt Window"); then
        echo "minimal: first frame $first ms, complete $done ms, RSS $kib KiB, private dirty $dirty KiB, PSS $pss KiB" >&2
        min_first+=("$first") min_done+=("$done") min_kib+=("$kib") min_dirty+=("$dirty") min_pss+=("$pss")
    fi
done
med() { printf '%s\n' "$@" | median; }
mib() { echo "$1 / 1024" | bc -l; }
a_first=$(med "${app_first[@]}") a_done=$(med "${app_done[@]}") a_kib=$(med "${app_kib[@]}")
a_dirty=$(med "${app_dirty[@]}") a_pss=$(med "${app_pss[@]}")
m_first=$(med "${min_first[@]}") m_done=$(med "${min_done[@]}") m_kib=$(med "${min_kib[@]}")
m_dirty=$(med "${min_dirty[@]}") m_pss=$(med "${min_pss[@]}")
printf '%-26s %16s %13s %9s %19s %9s   (medians of %s and %s alternating runs; load %s)\n' "" "first frame (ms)" \
    "complete (ms)" "RSS (MiB)" "private dirty (MiB)" "PSS (MiB)" "${#app_first[@]}" "${#min_first[@]}" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %16s %13s %9.1f %19.1f %9.1f\n' "QuillMora Folder Uploader" "$a_first" "$a_done" "$(mib "$a_kib")" \
    "$(mib "$a_dirty")" "$(mib "$a_pss")"
printf '%-26s %16s %13s %9.1f %19.1f %9.1f\n' "minimal Qt window" "$m_first" "$m_done" "$(mib "$m_kib")" \
    "$(mib "$m_dirty")" "$(mib "$m_pss")"
printf 'ratios: first frame %.2fx (goal at most 1.5x), complete %.2fx, private dirty %.2fx (goal at most 1.3x), PSS %.2fx, RSS %.2fx\n' \
    "$(echo "$a_first / $m_first" | bc -l)" "$(echo "$a_done / $m_done" | bc -l)" \
    "$(echo "$a_dirty / $m_dirty" | bc -l)" "$(echo "$a_pss / $m_pss" | bc -l)" "$(echo "$a_kib / $m_kib" | bc -l)"
