#!/usr/bin/env bash
# Builds the .deb from a build tree with CPack and checks it as a distribution would: lintian with no
# error and no warning, the desktop entry and AppStream file valid, the files where they belong, no
# empty run-path entry, then a real `dpkg -i` into a throwaway root where the installed command answers
# --version without a display and every library is found; and `dpkg -r` leaves nothing behind.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >/dev/null
deb="$(ls "$out"/*.deb)"

info="$(dpkg-deb -I "$deb")"
for needed in "Package: quillmora-folder-uploader" "libsecret-1-0" "gnome-keyring" "libqt6keychain1" \
              "libcurl4" "libqt6sql6-sqlite"; do
    grep -q "$needed" <<<"$info" || fail "control data lacks $needed"
done
# The extended description: lines after the summary, each starting with a space.
[ "$(dpkg-deb -f "$deb" Description | tail -n +2 | grep -c '^ ')" -ge 2 ] || fail "no extended description"

name=quillmora-folder-uploader
listing="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#')"
expected=(/usr/bin/$name /usr/lib/$name/libQuillmoraApp.so
          /usr/share/applications/com.quillmora.folderuploader.desktop
          /usr/share/metainfo/com.quillmora.folderuploader.metainfo.xml
          /usr/share/man/man1/$name.1.gz /usr/share/doc/$name/copyright /usr/share/doc/$name/changelog.Debian.gz
          /usr/share/icons/hicolor/scalable/apps/$name.svg)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$name.png")
done
for file in "${expected[@]}"; do
    grep -qx "$file" <<<"$listing" || fail "$file missing from the package"
done
if grep -E '^/usr/lib/[^/]+\.so' <<<"$listing"; then
    fail "a private library sits in the public library folder"
fi

# Lintian as Debian runs it: any error or warning fails, informational tags are shown.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" || fail "lintian reports the package"

x="$out/extracted"
dpkg-deb -x "$deb" "$x"
desktop-file-validate "$x/usr/share/applications/com.quillmora.folderuploader.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$x/usr/share/metainfo/com.quillmora.folderuploader.metainfo.xml" \
    || fail "AppStream metadata"
for png in "$x"/usr/share/icons/hicolor/*x*/apps/$name.png; do
    size="$(basename "$(dirname "$(dirname "$png")")")"
    file "$png" | grep -q "${size/x/ x }," || fail "$png is not $size"
done

# No empty run-path entry (it would make the loader search the working folder), in the package and in
# the build tree.
runpath() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }
[ "$(runpath "$x/usr/bin/$name")" = '$ORIGIN/../lib/quillmora-folder-uploader' ] \
    || fail "run path of the installed command: '$(runpath "$x/usr/bin/$name")'"
for binary in "$build/bin/$name" "$build/lib/$name/libQuillmoraApp.so"; do
    path="$(runpath "$binary")"
    if [[ "$path" == :* || "$path" == *: || "$path" == *::* ]]; then
        fail "$binary has an empty run-path entry: '$path'"
    fi
done

# Installed for real by dpkg into a root of its own (its dependencies live on this machine, not there).
root="$out/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >"$out/dpkg.log" 2>&1 \
    || { cat "$out/dpkg.log"; fail "dpkg -i into a throwaway root"; }
dpkg --root="$root" -s $name | grep -q "Status: install ok installed" || fail "dpkg does not list it installed"
if ldd "$root/usr/bin/$name" "$root/usr/lib/$name/libQuillmoraApp.so" | grep "not found"; then
    fail "a library of the installed command is not found"
fi
version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$name" --version)"
[ "$version" = "QuillMora Folder Uploader $(dpkg-deb -f "$deb" Version | cut -d- -f1)" ] \
    || fail "--version printed '$version'"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$name" --help | grep -q -- "--version" \
    || fail "--help does not list --version"
LC_ALL=de_DE.UTF-8 LANGUAGE=de env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$name" --help \
    | grep -q "Fotodienstes" || fail "--help is not in German for a German desktop"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$name" --no-such-option 2>"$out/usage.txt"
status=$?
set -e
[ "$status" -eq 2 ] && grep -q "no-such-option" "$out/usage.txt" \
    || fail "an unknown option ended with $status and '$(cat "$out/usage.txt")', not the usage error and 2"
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -P $name >/dev/null || fail "dpkg -P"
left="$(find "$root" -path "$root/var" -prune -o -type f -print | head -5)"
[ -z "$left" ] || fail "files left after purging: $left"

echo "PASS: $(basename "$deb")"
