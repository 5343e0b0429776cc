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
  libcpp-httplib-dev libssl-dev openssl nghttp2-proxy
  fonts-material-design-icons-iconfont fonts-dejavu-core fonttools
  xvfb xauth x11-apps x11-utils imagemagick xdotool libx11-dev libxcb-damage0-dev dunst trayer
  clang libclang-rt-14-dev bc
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
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
