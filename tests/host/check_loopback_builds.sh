#!/usr/bin/env bash
# No benchmark or test ever talks to the real service: every build a script under bench/, tests/ or
# scripts/ configures names a service address on loopback, unless the line just before it says
# "# real service:" and why (the app as users run it, the package as shipped).
set -euo pipefail
root="$1"
status=0
while IFS= read -r -d '' script; do
    # Continuation lines joined, so a configure command is one line; the line number is where it began.
    awk '
        { line = (cont ? line " " : "") $0; if (!cont) start = NR }
        /\\$/ { cont = 1; sub(/\\$/, "", line); next }
        { cont = 0 }
        line ~ /(^|[^A-Za-z_-])cmake[ \t]+(-S|-B)/ {
            loopback = line ~ /-DQUILLMORA_API_BASE_URL="?https?:\/\/(127\.[0-9.]+|localhost|\[::1\])([:\/"]|$)/
            if (!loopback && previous !~ /^[ \t]*# real service: /) print FILENAME ":" start ": " line
        }
        { previous = $0 }
    ' "$script"
done < <(find "$root/bench" "$root/tests" "$root/scripts" -name '*.sh' -print0) >"${TMPDIR:-/tmp}/loopback.$$"
if [ -s "${TMPDIR:-/tmp}/loopback.$$" ]; then
    echo "FAIL: these configure a build whose service address is not on loopback:"
    cat "${TMPDIR:-/tmp}/loopback.$$"
    status=1
else
    echo "PASS: every build a script configures talks to a service on loopback (or says why not)"
fi
rm -f "${TMPDIR:-/tmp}/loopback.$$"
exit $status
