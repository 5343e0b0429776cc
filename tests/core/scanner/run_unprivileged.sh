#!/usr/bin/env bash
# Runs one test function as the unprivileged user "nobody" when started as root.
set -euo pipefail
binary="$1"
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$binary" "$@"
fi
export TMPDIR="$(mktemp -d)"
chmod 777 "$TMPDIR"
export HOME="$TMPDIR"
# The build tree may sit in a folder that nobody cannot enter: run a copy.
cp "$binary" "$TMPDIR/test-binary"
chmod 755 "$TMPDIR/test-binary"
exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$TMPDIR/test-binary" "$@"
