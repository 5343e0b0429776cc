#!/usr/bin/env bash
# Installs what is missing, builds the test build (ASan + UBSan, warnings as errors) and runs every
# test headless: offscreen widgets, a real Secret Service in a private D-Bus session, Xvfb where a test
# needs a real X window. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

./scripts/install-deps.sh

build="${QUILLMORA_TEST_BUILD_DIR:-$root/build-test}"
release="${QUILLMORA_RELEASE_BUILD_DIR:-$root/build-release-check}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUILLMORA_SANITIZE=ON -DQUILLMORA_WERROR=ON -DQUILLMORA_BUILD_TESTS=ON \
    -DQUILLMORA_API_BASE_URL=http://127.0.0.1:18765 -DQUILLMORA_PACKAGE_BUILD_DIR="$release" >/dev/null
cmake --build "$build" -j "$(nproc)"

# Every target must also build as a packager or a newcomer builds it: Release, CMake's default
# generator, warnings as errors. The package test checks the .deb made from this tree.
# real service: the package as shipped; its tests run it only for --version or in a network namespace
cmake -S . -B "$release" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DQUILLMORA_WERROR=ON >/dev/null
cmake --build "$release" -j "$(nproc)" >/dev/null

# A throwaway home and runtime folder, so tests never touch the user's settings or keyring.
HOME="$(mktemp -d)"
XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export HOME XDG_RUNTIME_DIR
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
unset DISPLAY

exec dbus-run-session -- sh -c '
    printf %s test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    dir="$1"; shift; exec ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
' sh "$build" "$@"
