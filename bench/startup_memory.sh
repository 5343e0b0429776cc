#!/usr/bin/env bash
# Start-up time (process start to its window being mapped and painted) and resident memory after 10 s
# idle, for the real executable and for a minimal Qt Widgets window built in the same run, under Xvfb.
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

measure() {  # name binary title
    local name="$1" binary="$2" title="$3" times=() rss=""
    for run in 1 2 3 4 5; do
        local start end pid
        start=$(date +%s%N)
        QT_QPA_PLATFORM=xcb "$binary" >/dev/null 2>&1 &
        pid=$!
        until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do sleep 0.005; done
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
        if [ "$run" = 5 ]; then
            sleep 10
            rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
        fi
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
    echo "$name $median $rss"
}

read -r _ app_ms app_kib < <(measure app "$build/bin/quillmora-folder-uploader" "QuillMora Folder Uploader")
read -r _ min_ms min_kib < <(measure minimal "$build/bench/minimal_window" "Minimal Qt Window")
printf '%-26s %10s %14s\n' "" "start (ms)" "idle RSS (MiB)"
printf '%-26s %10d %14.1f\n' "QuillMora Folder Uploader" "$app_ms" "$(echo "$app_kib / 1024" | bc -l)"
printf '%-26s %10d %14.1f\n' "minimal Qt window" "$min_ms" "$(echo "$min_kib / 1024" | bc -l)"
printf 'ratios: start %.2fx (goal at most 2x), memory %.2fx (goal at most 1.5x)\n' \
    "$(echo "$app_ms / $min_ms" | bc -l)" "$(echo "$app_kib / $min_kib" | bc -l)"
