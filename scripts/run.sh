#!/usr/bin/env bash
# Installs what is missing, builds the app and starts it.
#   ./scripts/run.sh          the app, talking to the QuillMora service
#   ./scripts/run.sh --demo   the app built against a local stand-in of the service, which this script
#                             starts with demo events and stops when the app quits
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

./scripts/install-deps.sh

if [ "${1:-}" != "--demo" ]; then
    build="$root/build"
    # real service: the app as users run it
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMORA_BUILD_TESTS=OFF \
        -DQUILLMORA_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)"
    exec "$build/bin/quillmora-folder-uploader"
fi

port="${QUILLMORA_DEMO_PORT:-8765}"
store="${QUILLMORA_DEMO_STORE:-$HOME/QuillMora Demo Uploads}"
build="$root/build-demo"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMORA_BUILD_TESTS=OFF \
    -DQUILLMORA_BUILD_BENCH=OFF -DQUILLMORA_API_BASE_URL="http://127.0.0.1:$port" >/dev/null
cmake --build "$build" -j "$(nproc)"

mkdir -p "$store"
"$build/tools/stand-in-service/quillmora-stand-in" --port "$port" --store "$store" &
standin=$!
trap 'kill "$standin" 2>/dev/null || true' EXIT
sleep 0.5
cat <<INFO

  Demo: a stand-in of the QuillMora service runs on 127.0.0.1:$port.
  1. Press "Setup" on the start page (or the menu > Settings > Setup).
  2. Enter the key demo-key, press "Load events", pick the event and, if you like, an album.
  3. "Choose folder": the folder to watch. Then press "Save and start".
  4. Drop photos (.jpg .jpeg .png .svg) or videos (.mp4 .mov) into that folder.
  What you upload lands in: $store/<event>/<album or _event>

INFO
"$build/bin/quillmora-folder-uploader"
