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
# The build tree may sit in a folder that nobody cannot enter (a 0700 clone): run a copy, with copies
# of the project's own shared libraries found first.
cp "$binary" "$TMPDIR/test-binary"
mkdir -p "$TMPDIR/lib"
ldd "$binary" | awk '/=> \// { print $3 }' | while read -r lib; do
    case "$lib" in
        /usr/* | /lib/* | /lib64/*) ;;
        *) cp "$lib" "$TMPDIR/lib/" ;;
    esac
done
chmod -R a+rX "$TMPDIR/test-binary" "$TMPDIR/lib"
exec setpriv --reuid=nobody --regid=nogroup --clear-groups env LD_LIBRARY_PATH="$TMPDIR/lib" \
    "$TMPDIR/test-binary" "$@"
