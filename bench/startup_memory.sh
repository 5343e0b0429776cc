#!/usr/bin/env bash
# Start-up time (process start to the first frame of its window, and to its content complete) and
# resident memory 10 s after the first frame, for the real executable and for a minimal Qt Widgets
# window built in the same run, under Xvfb, ten runs of each, alternating.
#   bench/startup_memory.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
if [ "${INSIDE_XVFB:-}" != 1 ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target QuillMora_Folder_Uploader minimal_window first_frame >/dev/null
    export HOME="$(mktemp -d)" XDG_RUNTIME_DIR="$(mktemp -d)"
    chmod 700 "$XDG_RUNTIME_DIR"
    INSIDE_XVFB=1 exec dbus-run-session -- sh -c \
        'printf %s pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"' \
        "$0" "$build"
fi

# One run: milliseconds from process start to the first drawing into its window and to the last drawing
# that changed it (its content complete), both seen by the X server (nothing polls), then the resident
# KiB 10 s after the first frame.
once() {  # binary title
    if ! QT_QPA_PLATFORM=xcb "$build/bench/first_frame" "$2" 10 "$1" 2>/dev/null; then
        echo "$2: no window within 20 s; run left out" >&2
        return 1
    fi
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Ten runs of each, alternating, so that a change in the machine's load touches both alike.
app_first=() app_done=() app_kib=() min_first=() min_done=() min_kib=()
for run in $(seq 10); do
    if read -r first done kib < <(once "$build/bin/quillmora-folder-uploader" "QuillMora Folder Uploader"); then
        echo "app: first frame $first ms, complete $done ms, $kib KiB" >&2
        app_first+=("$first") app_done+=("$done") app_kib+=("$kib")
    fi
    if read -r first done kib < <(once "$build/bench/minimal_window" "Minimal Qt Window"); then
        echo "minimal: first frame $first ms, complete $done ms, $kib KiB" >&2
        min_first+=("$first") min_done+=("$done") min_kib+=("$kib")
    fi
done
med() { printf '%s\n' "$@" | median; }
a_first=$(med "${app_first[@]}") a_done=$(med "${app_done[@]}") a_kib=$(med "${app_kib[@]}")
m_first=$(med "${min_first[@]}") m_done=$(med "${min_done[@]}") m_kib=$(med "${min_kib[@]}")
printf '%-26s %16s %13s %14s   (medians of %s and %s alternating runs; load %s)\n' "" "first frame (ms)" \
    "complete (ms)" "idle RSS (MiB)" "${#app_first[@]}" "${#min_first[@]}" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %16s %13s %14.1f\n' "QuillMora Folder Uploader" "$a_first" "$a_done" "$(echo "$a_kib / 1024" | bc -l)"
printf '%-26s %16s %13s %14.1f\n' "minimal Qt window" "$m_first" "$m_done" "$(echo "$m_kib / 1024" | bc -l)"
printf 'ratios: first frame %.2fx (goal at most 1.5x), complete %.2fx, memory %.2fx (goal at most 1.3x)\n' \
    "$(echo "$a_first / $m_first" | bc -l)" "$(echo "$a_done / $m_done" | bc -l)" "$(echo "$a_kib / $m_kib" | bc -l)"
