#!/usr/bin/env bash
# Start-up time (process start to its window being mapped and painted) and resident memory after 10 s
# idle, for the real executable and for a minimal Qt Widgets window built in the same run, under Xvfb,
# ten runs of each, alternating.
#   bench/startup_memory.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
if [ "${INSIDE_XVFB:-}" != 1 ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target QuillMora_Folder_Uploader minimal_window >/dev/null
    export HOME="$(mktemp -d)" XDG_RUNTIME_DIR="$(mktemp -d)"
    chmod 700 "$XDG_RUNTIME_DIR"
    INSIDE_XVFB=1 exec dbus-run-session -- sh -c \
        'printf %s pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"' \
        "$0" "$build"
fi

# One run: milliseconds from process start to the window being mapped, then the resident KiB after
# 10 s idle.
once() {  # binary title
    local binary="$1" title="$2" start end pid rss
    start=$(date +%s%N)
    QT_QPA_PLATFORM=xcb "$binary" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null || [ $(($(date +%s%N) - start)) -gt 20000000000 ]; then
            echo "$title: no window within 20 s; run left out" >&2
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.005
    done
    end=$(date +%s%N)
    sleep 10
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(((end - start) / 1000000)) $rss"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Ten runs of each, alternating, so that a change in the machine's load touches both alike.
app_ms=() app_kib=() min_ms=() min_kib=()
for run in $(seq 10); do
    if read -r ms kib < <(once "$build/bin/quillmora-folder-uploader" "QuillMora Folder Uploader"); then
        app_ms+=("$ms") app_kib+=("$kib")
    fi
    if read -r ms kib < <(once "$build/bench/minimal_window" "Minimal Qt Window"); then
        min_ms+=("$ms") min_kib+=("$kib")
    fi
done
a_ms=$(printf '%s\n' "${app_ms[@]}" | median)
a_kib=$(printf '%s\n' "${app_kib[@]}" | median)
m_ms=$(printf '%s\n' "${min_ms[@]}" | median)
m_kib=$(printf '%s\n' "${min_kib[@]}" | median)
printf '%-26s %10s %14s   (medians of %s and %s alternating runs; load %s)\n' "" "start (ms)" \
    "idle RSS (MiB)" "${#app_ms[@]}" "${#min_ms[@]}" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %10s %14.1f\n' "QuillMora Folder Uploader" "$a_ms" "$(echo "$a_kib / 1024" | bc -l)"
printf '%-26s %10s %14.1f\n' "minimal Qt window" "$m_ms" "$(echo "$m_kib / 1024" | bc -l)"
printf 'ratios: start %.2fx (goal at most 1.5x), memory %.2fx (goal at most 1.3x)\n' \
    "$(echo "$a_ms / $m_ms" | bc -l)" "$(echo "$a_kib / $m_kib" | bc -l)"
