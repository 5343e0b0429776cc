#!/usr/bin/env bash
# Builds the JSON-reader fuzz target with clang's libFuzzer and runs it for a bounded time.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
seconds="${2:-30}"
mkdir -p "$out"
if ! command -v clang++ >/dev/null; then
    echo "clang++ not found"
    exit 1
fi
qt_flags="$(pkg-config --cflags Qt6Core)"
qt_libs="$(pkg-config --libs Qt6Core)"
config="$out/generated"
mkdir -p "$config/common"
printf '#pragma once\nnamespace quillmora::build {\ninline constexpr const char* kApiBaseUrl = "http://127.0.0.1";\ninline constexpr const char* kVersion = "fuzz";\n}\n' \
    > "$config/common/BuildConfig.h"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined $qt_flags -I"$src/core" -I"$config" \
    "$src/tests/fuzz/fuzz_service_json.cpp" \
    "$src/core/uploader/ResponseBody.cpp" "$src/core/uploader/JsonText.cpp" \
    "$src/core/uploader/QuillmoraEvent.cpp" "$src/core/uploader/QuillmoraAlbum.cpp" \
    "$src/core/uploader/UploadUrlResponse.cpp" \
    $qt_libs -o "$out/fuzz_service_json"
work="$out/corpus"
mkdir -p "$work"
cp -n "$src/tests/fuzz/corpus/"* "$work/" 2>/dev/null || true
exec "$out/fuzz_service_json" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$work"
