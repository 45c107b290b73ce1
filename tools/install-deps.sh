#!/usr/bin/env bash
# Installs the Debian packages a profile needs, and nothing more:
#
#   tools/install-deps.sh run     what building the program and running its demo need
#   tools/install-deps.sh tests   that, plus everything the tests use (the default)
#
# Idempotent: packages already present are left as they are. Works as root or through sudo.
set -euo pipefail

profile=${1:-tests}
case "$profile" in
  run|tests) ;;
  *) printf 'usage: %s [run|tests]\n' "$0" >&2; exit 2 ;;
esac

# Building the program and running it (the demo's planner stub and its display included).
run_packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libx11-dev libwebkit2gtk-4.1-dev glib-networking
  libcurl4-openssl-dev libsodium-dev libzip-dev libbrotli-dev brotli
  libicu-dev nlohmann-json3-dev
  ca-certificates python3 openssl minisign xvfb xdg-utils desktop-file-utils fonts-dejavu-core dbus dbus-x11
)

# Everything the tests add.
test_packages=(
  clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest
  # the Debian package's checks: lintian, and hardening-check (devscripts)
  lintian devscripts
  # end-to-end tests
  openbox xdotool x11-utils imagemagick appstream python3-pytest python3-gi gir1.2-gtk-3.0 zip
  # reading a dialog's texts as a screen reader does (the accessibility bus, its client, gdbus)
  at-spi2-core gir1.2-atspi-2.0 libglib2.0-bin
  # the desktop's proxy settings in the update tests: GNOME's schema and GLib's PAC runner
  gsettings-desktop-schemas glib-networking-services
  # more desktops for the end-to-end tests: X11 window managers and a headless Wayland compositor
  mutter metacity weston
  # the Windows build (mingw-w64) and its tests (Wine, 64-bit)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev wine wine64 util-linux
  # the Windows build's libraries, cross-built from Debian's source packages
  # (tools/build-windows-libraries.sh; libsodium's is configured by autoreconf, as Debian
  # builds it); zlib comes built for mingw
  dpkg-dev autoconf automake libtool libz-mingw-w64-dev
  # the Windows installer (NSIS)
  nsis
)

# The Windows window's web-engine SDK comes from NuGet, restored with the machine's .NET client
# (tools/fetch-webview2-sdk.sh), which is not a Debian package: say so early when it is missing.
if [ "$profile" = tests ] && ! command -v dotnet >/dev/null; then
  echo "install-deps.sh: the tests need the .NET client (dotnet) to restore the WebView2 SDK; install the .NET SDK" >&2
  exit 1
fi

packages=("${run_packages[@]}")
[ "$profile" = run ] || packages+=("${test_packages[@]}")

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time holds the package database: wait for it.
wait_for_lock=(-o DPkg::Lock::Timeout=900)

# Source packages of the archive this machine already installs from (each of its Debian entries,
# security suite included), so that the Windows libraries are built from the versions installed
# here: the same entries as source entries, in a file of their own.
source_list=/etc/apt/sources.list.d/zuvo-debian-sources.sources
need_update=false
if [ "$profile" = tests ] && [ ! -f "$source_list" ] && [ -f /etc/apt/sources.list.d/debian.sources ] &&
   ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${as_root[@]}" tee "$source_list" >/dev/null
  need_update=true
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ "$need_update" = false ] || "${as_root[@]}" apt-get "${wait_for_lock[@]}" update -q
  exit 0
fi

"${as_root[@]}" apt-get "${wait_for_lock[@]}" update -q
"${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
