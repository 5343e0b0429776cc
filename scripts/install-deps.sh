#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the app needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config dpkg-dev file lintian desktop-file-utils appstream man-db
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  libqt6svg6 qt6-svg-dev libqt6sql6-sqlite
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring libsecret-tools dbus dbus-x11
  qcoro-qt6-dev
  libcurl4-openssl-dev curl libxxhash-dev
  libvips-dev libexiv2-dev
  libcpp-httplib-dev libssl-dev openssl nghttp2-proxy
  fonts-material-design-icons-iconfont fonts-dejavu-core fonttools
  xvfb xauth x11-apps x11-utils imagemagick xdotool libx11-dev libxcb-damage0-dev dunst trayer openbox
  clang libclang-rt-14-dev bc
  lftp python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Runs apt-get; while another package manager (an unattended upgrade, a second terminal) holds its
# lock, waits for it (up to 15 min), saying so once, instead of failing.
apt_get() {
  local said="" out=""
  for _ in $(seq 1 180); do
    if out="$($SUDO apt-get -o DPkg::Lock::Timeout=5 "$@" 2>&1)"; then
      return 0
    fi
    if ! grep -q "Could not get lock\|Unable to lock\|Unable to acquire the dpkg frontend lock" <<<"$out"; then
      echo "$out" >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "Another package manager is running; waiting for it to finish..."
      said=1
    fi
    sleep 5
  done
  echo "$out" >&2
  return 1
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
