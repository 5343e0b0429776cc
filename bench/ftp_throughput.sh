#!/usr/bin/env bash
# One 1 GiB STOR over loopback: the app's camera receiver against vsftpd (Debian's), both sent by
# curl -T, both writing into the same file system; each run twice, alternating, with the servers' CPU
# time and the load average beside it. Needs a release build:
#   bench/run.sh configures build-bench (its service on loopback); then
#   cmake --build build-bench --target receiver_serve
#   bench/ftp_throughput.sh build-bench
set -euo pipefail
BUILD="${1:-build-bench}"
SERVE="$BUILD/bench/receiver_serve"
[ -x "$SERVE" ] || { echo "build $SERVE first" >&2; exit 1; }
if ! command -v vsftpd >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends vsftpd >/dev/null
fi
VSFTPD="$(command -v vsftpd || echo /usr/sbin/vsftpd)"

WORK="$(mktemp -d /var/tmp/ftp-bench.XXXXXX)"
trap 'kill $OURS $THEIRS 2>/dev/null || true; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/ours" "$WORK/theirs/up" "$WORK/empty"
head -c 1073741824 /dev/urandom > "$WORK/file.bin"
chown ftp "$WORK/theirs/up" 2>/dev/null || chmod 777 "$WORK/theirs/up"

PORT_OURS=42121
PORT_THEIRS=42122
"$SERVE" "$WORK/ours" $PORT_OURS cam benchpass > "$WORK/ours.log" 2>&1 &
OURS=$!
cat > "$WORK/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$PORT_THEIRS
background=NO
anonymous_enable=YES
anon_root=$WORK/theirs
write_enable=YES
anon_upload_enable=YES
anon_umask=022
no_anon_password=YES
local_enable=NO
pasv_enable=YES
pasv_min_port=42400
pasv_max_port=42499
secure_chroot_dir=$WORK/empty
seccomp_sandbox=NO
xferlog_enable=NO
CONF
"$VSFTPD" "$WORK/vsftpd.conf" > "$WORK/theirs.log" 2>&1 &
THEIRS=$!
sleep 1

cpu_of() {  # user+system clock ticks of a process and its ended children (vsftpd forks one per login)
  awk '{print $14 + $15 + $16 + $17}' "/proc/$1/stat"
}
TICK=$(getconf CLK_TCK)

run() {  # name url pid
  local name=$1 url=$2 pid=$3 before after speed
  sync
  before=$(cpu_of "$pid")
  speed=$(curl -sS -o /dev/null -w '%{speed_upload}' -T "$WORK/file.bin" "$url")
  after=$(cpu_of "$pid")
  printf '%-28s %8.0f MB/s   server CPU %5.2f s   load %s\n' "$name" "$(echo "$speed / 1000000" | bc -l)" \
    "$(echo "($after - $before) / $TICK" | bc -l)" "$(cut -d' ' -f1 /proc/loadavg)"
  rm -f "$WORK"/ours/file.bin "$WORK"/theirs/up/file.bin
}

for round in 1 2; do
  run "receiver (round $round)" "ftp://cam:benchpass@127.0.0.1:$PORT_OURS/file.bin" $OURS
  run "vsftpd (round $round)" "ftp://anonymous:@127.0.0.1:$PORT_THEIRS/up/file.bin" $THEIRS
done
