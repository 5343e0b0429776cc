#!/usr/bin/env bash
# HTTP/2 against HTTP/1.1 for photos sent one at a time over one kept-alive TLS connection, on the
# venue link: 20 Mbit/s (an htb class on the client's leg of loopback, in a network namespace of its
# own) and tools/delay-proxy adding DELAY ms each way. A TLS front (nghttpx, offering h2 and
# http/1.1 by ALPN, with a self-signed certificate) sits before the stand-in's discarding sink.
# The client is curl's command line on the same libcurl as the app, PUTting every file in one
# invocation, so that the connection is reused as the app reuses it.
#   bench/http_version.sh [BUILD_DIR] [DELAY_MS] [PHOTOS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
delay="${2:-25}"
photos="${3:-20}"

if [ "${QUILLMORA_BENCH_IN_NETNS:-}" != 1 ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUILLMORA_API_BASE_URL=http://127.0.0.1:18767 >/dev/null
    cmake --build "$build" --target quillmora-stand-in quillmora-delay-proxy >/dev/null
    if [ "$(id -u)" != 0 ]; then
        echo "not root: no network namespace, so no rate limit; run as root" >&2
        exit 1
    fi
    QUILLMORA_BENCH_IN_NETNS=1 exec unshare -n "$0" "$build" "$delay" "$photos"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
ip link set lo mtu 1500
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout "$work/key.pem" \
    -out "$work/cert.pem" 2>/dev/null

standin_port=18901 front_port=18902 proxy_port=18903
"$build/tools/stand-in-service/quillmora-stand-in" --port "$standin_port" --discard --no-hash >/dev/null 2>&1 &
pids+=($!)
front() {  # extra nghttpx options
    nghttpx --conf=/dev/null --frontend="127.0.0.1,$front_port" --backend="127.0.0.1,$standin_port" --workers=1 \
        --no-ocsp --log-level=ERROR --errorlog-file=/dev/null --accesslog-file=/dev/null \
        "$@" "$work/key.pem" "$work/cert.pem" 2>/dev/null &
    front_pid=$!
    sleep 0.5
}
"$build/tools/delay-proxy/quillmora-delay-proxy" "$proxy_port" "$front_port" "$delay" >/dev/null &
pids+=($!)
sleep 0.3
tc qdisc add dev lo root handle 1: htb default 20
tc class add dev lo parent 1: classid 1:10 htb rate 20mbit ceil 20mbit burst 32k quantum 1514
tc class add dev lo parent 1: classid 1:20 htb rate 10gbit quantum 60000
tc filter add dev lo parent 1: protocol ip u32 match ip dport "$proxy_port" 0xffff flowid 1:10
tc filter add dev lo parent 1: protocol ip u32 match ip sport "$proxy_port" 0xffff flowid 1:10

# The same photos for every contender: 4-8 MB of random bytes each.
total=0
args=()
for i in $(seq "$photos"); do
    size=$((4000000 + (i * 7919 * 131) % 4000000))
    head -c "$size" /dev/urandom >"$work/IMG_$i.jpg"
    total=$((total + size))
    args+=(-T "$work/IMG_$i.jpg" -o /dev/null "https://127.0.0.1:$proxy_port/upload/$i/IMG_$i.jpg")
done

run() {  # --http1.1 | --http2
    local start end
    start=$(date +%s%N)
    curl -sS -k "$1" -H "Expect:" -w '%{http_version} ' "${args[@]}" >"$work/versions"
    end=$(date +%s%N)
    printf '%.1f' "$(echo "($end - $start) / 1000000000" | bc -l)"
}

link=$(echo "$total * 8 / 20000000" | bc -l)
printf 'venue link 20 Mbit/s, +%s ms each way; %s photos, %.0f MB; link time %.1f s; load %s\n' "$delay" \
    "$photos" "$(echo "$total / 1000000" | bc -l)" "$link" "$(cut -d' ' -f1-3 /proc/loadavg)"
for windows in "nghttpx's default windows (64 KiB)" "windows of 16 MiB"; do
    if [ "$windows" = "windows of 16 MiB" ]; then
        front --frontend-http2-window-size=16M --frontend-http2-connection-window-size=16M
    else
        front
    fi
    # Two runs of each, alternating.
    for round in 1 2; do
        h1=$(run --http1.1)
        v1=$(tr ' ' '\n' <"$work/versions" | sort -u | tr '\n' ' ')
        h2=$(run --http2)
        v2=$(tr ' ' '\n' <"$work/versions" | sort -u | tr '\n' ' ')
        printf '%-36s round %s: HTTP/1.1 %6s s (%s)  HTTP/2 %6s s (%s)\n' "$windows" "$round" "$h1" "${v1% }" \
            "$h2" "${v2% }"
    done
    kill "$front_pid"
    wait "$front_pid" 2>/dev/null || true
done
