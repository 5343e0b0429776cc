#!/usr/bin/env bash
# Installs what is missing, builds the app and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

./scripts/install-deps.sh

build="$root/build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMORA_BUILD_TESTS=OFF \
    -DQUILLMORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/host/QuillMora_Folder_Uploader" "$@"
