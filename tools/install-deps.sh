#!/usr/bin/env bash
# Installs every Debian package that the build, the demo and the tests need.
# Idempotent: packages already present are left as they are. Works as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libgtk-3-dev libx11-dev libwebkit2gtk-4.1-dev glib-networking
  libcurl4-openssl-dev libsodium-dev libzip-dev libbrotli-dev brotli
  libicu-dev nlohmann-json3-dev libgtest-dev libgmock-dev googletest
  # end-to-end tests and demo
  xvfb openbox xdotool x11-utils imagemagick dbus dbus-x11 xdg-utils desktop-file-utils appstream
  fonts-dejavu-core ca-certificates python3 python3-pytest python3-gi gir1.2-gtk-3.0 minisign openssl zip
  # reading a dialog's texts as a screen reader does (the accessibility bus, its client, gdbus)
  at-spi2-core gir1.2-atspi-2.0 libglib2.0-bin
  # more desktops for the end-to-end tests: X11 window managers and a headless Wayland compositor
  mutter metacity weston
  # the Windows build (mingw-w64) and its tests (Wine, 64-bit)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev wine wine64 util-linux
  # the Windows installer (NSIS)
  nsis
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time holds the package database: wait for it.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
"${as_root[@]}" apt-get "${wait_for_lock[@]}" update -q
"${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
