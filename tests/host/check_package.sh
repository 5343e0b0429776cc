#!/usr/bin/env bash
# Builds the .deb from the build tree with CPack and checks it: its control data, its files, and that
# it unpacks into a throwaway root with the executable, library, desktop entry and icon in place.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >/dev/null
deb="$(ls "$out"/*.deb)"
info="$(dpkg-deb -I "$deb")"
for needed in "Package: quillmora-folder-uploader" "libsecret-1-0" "gnome-keyring" "libqt6keychain1" "libcurl4"; do
    grep -q "$needed" <<<"$info" || { echo "FAIL: control data lacks $needed"; exit 1; }
done
root="$out/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/QuillMora_Folder_Uploader usr/share/applications/quillmora-folder-uploader.desktop \
            usr/share/icons/hicolor/256x256/apps/quillmora-folder-uploader.png; do
    [ -e "$root/$file" ] || { echo "FAIL: $file missing from the package"; exit 1; }
done
ls "$root"/usr/lib*/libQuillmoraApp.so* >/dev/null || { echo "FAIL: the App library is missing"; exit 1; }
# The unpacked executable finds its library through its run path.
if ldd "$root/usr/bin/QuillMora_Folder_Uploader" | grep -q "libQuillmoraApp.so => not found"; then
    echo "FAIL: the executable cannot find libQuillmoraApp.so"
    exit 1
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/quillmora-folder-uploader.desktop"
fi
if command -v lintian >/dev/null; then
    lintian --no-tag-display-limit "$deb" || true
fi
echo "PASS: $(basename "$deb")"
