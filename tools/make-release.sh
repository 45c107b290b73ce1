#!/usr/bin/env bash
# The publisher's road from the source tree to a release: builds the package (the Debian package
# for Linux, the NSIS setup program for Windows), signs it with minisign (prehashed, the version in
# the trusted comment), writes the release manifest offering it under the platform's key, and
# checks the result with zuvo-release-check, as a program of the previous version would see it.
#
#   tools/make-release.sh --key SECRET_KEY --base-url URL [--platform linux|windows] [--build DIR]
#                         [--out DIR] [--previous VERSION] [--notes TEXT] [-- CMAKE_ARGUMENT...]
#
#   --key       the publisher's minisign secret key (minisign asks for its password, if any)
#   --base-url  where the package will be published; the manifest names BASE_URL/PACKAGE_FILE
#   --platform  linux (default) or windows (cross-built with mingw-w64)
#   --build     the package build tree (default build-release, or build-release-win32)
#   --out       where the package, its .minisig and latest.json go (default BUILD/release)
#   --previous  the version the check assumes is installed (default 0.0.0: any earlier one)
#   --notes     the release notes of the manifest
# Arguments after -- go to CMake (e.g. -DZUVO_UPDATE_PUBKEY_FILE=... for another key).
#
# Publish latest.json at the update endpoint and the package at the URL it names. The Debian
# package also goes into the apt repository: installed packages are updated by apt. The Windows
# setup program is what the installed Windows program downloads and starts to update itself.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '7,20p' "$0" >&2; exit 64; }
key="" base_url="" platform=linux build="" out="" previous=0.0.0 notes=""
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key=${2:?}; shift 2 ;;
    --base-url) base_url=${2:?}; shift 2 ;;
    --platform) platform=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --previous) previous=${2:?}; shift 2 ;;
    --notes) notes=${2?}; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ -n "$key" ] && [ -n "$base_url" ] || usage
[ -r "$key" ] || { echo "make-release: cannot read the secret key $key" >&2; exit 66; }
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
setting() { sed -n "s/.*$2 = R\"zuvo(\(.*\))zuvo\";/\1/p" "$1/generated/build_settings.h"; }

# 1. The package build, which sets package, version and checker.
case "$platform" in
  linux)
    # Shipped as a Debian package, so it leaves updates to apt.
    build=${build:-build-release}
    cmake -S . -B "$build" -DZUVO_INSTALLER_KIND=deb -DZUVO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build" --target zuvo-desktop zuvo-desktop-gui zuvo-release-check
    rm -f "$build"/zuvo-desktop_*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    package=$(ls "$build"/zuvo-desktop_*.deb)
    version=$(dpkg-deb --field "$package" Version)
    checker=$build/zuvo-release-check
    ;;
  windows)
    # Shipped as an NSIS setup program, which the program starts itself to update.
    build=${build:-build-release-win32}
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DZUVO_INSTALLER_KIND=nsis \
      -DZUVO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    rm -f "$build"/zuvo-desktop-*-setup.exe
    cmake --build "$build" --target windows-installer
    package=$(ls "$build"/zuvo-desktop-*-setup.exe)
    version=$(sed -n 's/^!define version "\(.*\)"$/\1/p' "$build/generated/installer/zuvo-desktop.nsi")
    # The checker runs here, so it is a native build with the Windows program's settings: the same
    # platform key, installer kind, key and endpoints, and the same steps up to the installer's start.
    checker_build=$build/release-check
    cmake -S . -B "$checker_build" -DZUVO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" \
      -DZUVO_INSTALLER_KIND="$(setting "$build" installer_kind)" -DZUVO_UPDATE_TARGET="$(setting "$build" update_target)" \
      -DZUVO_UPDATE_ARCH="$(setting "$build" update_arch)" >/dev/null
    cmake --build "$checker_build" --target zuvo-release-check
    checker=$checker_build/zuvo-release-check
    ;;
  *) usage ;;
esac
[ -n "$version" ] || { echo "make-release: no version found in the build $build" >&2; exit 70; }
out=${out:-$build/release}

# 2. The signature: minisign prehashes by default; the trusted comment carries the version.
mkdir -p "$out"
name=$(basename "$package")
cp "$package" "$out/$name"
rm -f "$out/$name.minisig"
minisign -S -s "$key" -m "$out/$name" -x "$out/$name.minisig" -t "version:$version"

# 3. The manifest, under this build's platform key (linux-<arch>-deb, windows-x86_64-nsis).
platform_key="$(setting "$build" update_target)-$(setting "$build" update_arch)-$(setting "$build" installer_kind)"
/usr/bin/python3 - "$out/latest.json" "$version" "$notes" "$platform_key" "${base_url%/}/$name" "$out/$name.minisig" <<'PY'
import base64, datetime, json, sys
path, version, notes, platform, url, signature_file = sys.argv[1:]
with open(signature_file, "rb") as signature:
    signature_text = base64.b64encode(signature.read()).decode("ascii")
manifest = {
    "version": version,
    "notes": notes,
    "pub_date": datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0).isoformat().replace("+00:00", "Z"),
    "platforms": {platform: {"signature": signature_text, "url": url}},
}
with open(path, "w", encoding="utf-8") as out:
    json.dump(manifest, out, indent=2)
    out.write("\n")
PY

# 4. The check: the program's own verification with the built-in key, on the local package.
"$checker" --current-version "$previous" --package "$out/$name" "$out/latest.json"
echo "release $version: $out/$name, $out/$name.minisig, $out/latest.json"
