#!/usr/bin/env bash
# Builds the benchmarks without sanitizers (Release) and runs the ones named, or all.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMORA_BUILD_TESTS=ON \
    -DQUILLMORA_API_BASE_URL=http://127.0.0.1:18767 >/dev/null
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
    benches=(upload_queue queue_database polling_scanner upload status_screen start_block pipeline content_digest thumbnail upload_copy)
fi
for b in "${benches[@]}"; do
    cmake --build "$build" -j "$(nproc)" --target "bench_$b" >/dev/null
    echo "== bench_$b"
    QT_QPA_PLATFORM=offscreen "$build/bench/bench_$b"
done
