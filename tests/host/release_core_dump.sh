#!/usr/bin/env bash
# The Release executable, aborted with core dumps allowed by the shell, leaves no core file: the key it
# holds in memory never lands on disk. With the developers' switch it does leave one, which shows that
# this machine writes core files at all (where it does not, the check cannot be made and says so).
# The app runs in a network namespace of its own: a Release build talks to the real service.
set -euo pipefail
build="$1"
app="$build/bin/quillmora-folder-uploader"
[ -x "$app" ] || { echo "FAIL: no Release executable at $app"; exit 1; }
type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
case "$type" in
    Release | RelWithDebInfo | MinSizeRel) ;;
    *) echo "SKIP: $build is a $type build, which keeps core dumps (scripts/test.sh passes its Release tree)"; exit 0 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Starts the app in $work/$1 with a fresh home, aborts it once it runs; prints the core files left.
abort_once() {
    local cwd="$work/$1"
    mkdir -p "$cwd/home"
    shift
    (
        cd "$cwd"
        ulimit -c unlimited
        env HOME="$cwd/home" QT_QPA_PLATFORM=offscreen "$@" unshare --net "$app" >/dev/null 2>&1 &
        pid=$!
        sleep 2
        pkill -ABRT -P "$pid" 2>/dev/null || kill -ABRT "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    )
    find "$cwd" -maxdepth 1 -name 'core*' -printf '%f\n'
}

if ! unshare --net true 2>/dev/null; then
    echo "SKIP: no network namespace can be made here; the Release build must not reach the real service"
    exit 0
fi
control="$(abort_once allowed QUILLMORA_ALLOW_CORE_DUMPS=1)"
if [ -z "$control" ]; then
    echo "SKIP: this machine writes no core files (core_pattern: $(cat /proc/sys/kernel/core_pattern))"
    exit 0
fi
left="$(abort_once plain)"
if [ -n "$left" ]; then
    echo "FAIL: the aborted Release app left a core file: $left"
    exit 1
fi
echo "PASS: no core file from the aborted Release app (one with the switch: $control)"
