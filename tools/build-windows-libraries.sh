#!/usr/bin/env bash
# Cross-builds the Windows build's libraries as static mingw-w64 libraries from Debian's own
# source packages, at the versions this machine has installed: ICU (its common library, with only
# the UTS #46 normalisation data that the URL library's IDNA processing loads, packaged in),
# libsodium, libzip (with Debian's mingw zlib) and Brotli; and minisign, for the tests that sign
# with the real tool under Wine.
#
#   tools/build-windows-libraries.sh [CMAKE_FILE]
#
# Each library is built once per version into its own folder of the cache
# ($ZUVO_WINDOWS_LIBRARY_CACHE, by default ~/.cache/zuvo-desktop/windows-libraries), outside any
# clone, and a later run reuses it. apt checks the downloaded files against the archive's signed
# index, and dpkg-source checks them against the source package's own checksums before unpacking.
# CMAKE_FILE, if given, receives the folder of each library for cmake/windows-libraries.cmake.
# The libraries' own warnings are theirs: nothing here turns them into errors.
set -euo pipefail
shopt -s inherit_errexit

# source package, Debian version, binary package whose installed version it must match
libraries=(
  "icu 72.1-3+deb12u1 libicu-dev"
  "libsodium 1.0.18-1+deb12u1 libsodium-dev"
  "libzip 1.7.3-1 libzip-dev"
  "brotli 1.0.9-2+deb12u1 libbrotli-dev"
  # not a library: the real minisign for the Windows build's tests, against the libsodium above
  "minisign 0.11-1 minisign"
)
# Raised whenever a recipe below changes what a cached folder holds.
recipe_revision=1

host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
mingw_root=/usr/$host
cmake_toolchain=$(cd "$(dirname "$0")/../cmake" && pwd)/toolchain-mingw-w64.cmake
cache=${ZUVO_WINDOWS_LIBRARY_CACHE:-$HOME/.cache/zuvo-desktop/windows-libraries}
jobs=${ZUVO_BUILD_JOBS:-$(nproc)}
cmake_file=${1:-}

say() { printf 'windows libraries: %s\n' "$*" >&2; }

# Downloads and unpacks source package $1 at version $2 into folder $3.
fetch_source() {
  local package=$1 version=$2 into=$3
  mkdir -p "$into"
  (cd "$into" && apt-get source --download-only -q "$package=$version" >"$into/download.log" 2>&1) || {
    cat "$into/download.log" >&2
    say "cannot download the source package $package $version: are its source entries set up (tools/install-deps.sh)?"
    return 1
  }
  # dpkg-source refuses files whose size or checksums differ from what the .dsc lists.
  (cd "$into" && dpkg-source --require-strong-checksums -x "${package}_${version#*:}.dsc" source \
     >"$into/unpack.log" 2>&1) || { cat "$into/unpack.log" >&2; say "$package $version failed its checks"; return 1; }
}

# ICU: the build tools natively first (the cross build runs them), then the common library for
# Windows and a static data library that holds uts46.nrm alone.
build_icu() {
  local work=$1 out=$2 src=$1/source/source
  local native=$work/native cross=$work/cross
  mkdir -p "$native/lib" "$native/bin" "$cross/lib" "$cross/bin" "$work/data"
  local options=(--disable-shared --enable-static --disable-tests --disable-samples --disable-extras
                 --disable-icuio --disable-layoutex)
  (cd "$native" && PYTHON=/usr/bin/python3 "$src/configure" "${options[@]}" >configure.log 2>&1) ||
    { tail -20 "$native/configure.log" >&2; return 1; }
  local dir
  for dir in stubdata common i18n tools/toolutil tools/icupkg tools/pkgdata tools/genccode tools/gencmn; do
    make -s -j"$jobs" -C "$native/$dir" >>"$native/make.log" 2>&1 || { tail -20 "$native/make.log" >&2; return 1; }
  done
  make -s -C "$native" config/icucross.mk config/icucross.inc >>"$native/make.log" 2>&1

  # The prebuilt data archive, reduced to the one item the IDNA processing opens.
  local archive
  archive=$(ls "$src"/data/in/icudt*l.dat)
  "$native/bin/icupkg" -x uts46.nrm -d "$work/data" "$archive"
  echo uts46.nrm >"$work/data/items.txt"
  mkdir "$work/data/reduced"
  "$native/bin/icupkg" -tl -s "$work/data" -a "$work/data/items.txt" new "$work/data/reduced/${archive##*/}"
  mv "$work/data/reduced/${archive##*/}" "$archive"

  (cd "$cross" && PYTHON=/usr/bin/python3 CC=$cc CXX=$cxx "$src/configure" --host=$host \
     --with-cross-build="$native" --disable-tools --with-data-packaging=static "${options[@]}" \
     >configure.log 2>&1) || { tail -20 "$cross/configure.log" >&2; return 1; }
  for dir in common data; do
    make -s -j"$jobs" -C "$cross/$dir" >>"$cross/make.log" 2>&1 || { tail -20 "$cross/make.log" >&2; return 1; }
  done
  mkdir -p "$out/include" "$out/lib"
  cp -r "$src/common/unicode" "$out/include/"
  cp "$cross/lib/libsicuuc.a" "$out/lib/"
  cp "$cross/lib/sicudt.a" "$out/lib/libsicudt.a"
}

build_libsodium() {
  local work=$1 out=$2
  (cd "$work/source" && autoreconf -fi >"$work/configure.log" 2>&1 && ./configure --host=$host CC=$cc --prefix="$out" --disable-shared --enable-static \
     --disable-ssp --disable-dependency-tracking >>"$work/configure.log" 2>&1) ||
    { tail -20 "$work/configure.log" >&2; return 1; }
  make -s -j"$jobs" -C "$work/source/src" >"$work/make.log" 2>&1 || { tail -20 "$work/make.log" >&2; return 1; }
  make -s -C "$work/source/src" install >>"$work/make.log" 2>&1
}

# The CMake projects, with the project's own toolchain file.
cmake_library() {
  local work=$1 out=$2
  shift 2
  cmake -S "$work/source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$cmake_toolchain" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/configure.log" 2>&1 || { tail -20 "$work/configure.log" >&2; return 1; }
  cmake --build "$work/build" -j"$jobs" >"$work/make.log" 2>&1 || { tail -20 "$work/make.log" >&2; return 1; }
  cmake --install "$work/build" >>"$work/make.log" 2>&1
}

build_libzip() {
  cmake_library "$1" "$2" -DZLIB_INCLUDE_DIR=$mingw_root/include -DZLIB_LIBRARY=$mingw_root/lib/libz.a \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_brotli() {
  cmake_library "$1" "$2" -DBROTLI_DISABLE_TESTS=ON
}

build_minisign() {
  local sodium=${folders[libsodium]}
  cmake_library "$1" "$2" -DBUILD_STATIC_EXECUTABLES=ON -DSODIUM_INCLUDE_DIR="$sodium/include" \
    -DSODIUM_LIBRARY="$sodium/lib/libsodium.a" -DCMAKE_C_FLAGS=-DSODIUM_STATIC
}

# Builds one library into the cache unless it is there already; prints its folder.
provide() {
  local package=$1 version=$2 binary=$3
  local folder=$cache/$package-$version
  local installed
  installed=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
  if [ -n "$installed" ] && [ "$installed" != "$version" ]; then
    say "note: $binary is installed at $installed, the Windows build uses $package $version"
  fi
  if [ -f "$folder/.complete" ] && [ "$(cat "$folder/.complete")" = "$recipe_revision" ]; then
    echo "$folder"
    return
  fi
  say "building $package $version for Windows"
  local start=$SECONDS
  local work
  work=$(mktemp -d "$cache/.work-$package.XXXXXX")
  # The library's folder appears only complete; the work folder goes however the build ends.
  # A subshell outside any condition, so that its first failing command ends it.
  local status=0
  set +e
  (
    set -e
    fetch_source "$package" "$version" "$work"
    "build_${package}" "$work" "$work/out"
  )
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    rm -rf "$work"
    say "building $package $version failed"
    return 1
  fi
  echo "$recipe_revision" >"$work/out/.complete"
  rm -rf "$folder"
  mv "$work/out" "$folder"
  rm -rf "$work"
  say "built $package $version in $((SECONDS - start)) s"
  echo "$folder"
}

mkdir -p "$cache"
# One build at a time per cache: a second run waits for the first and then reuses its folders.
exec 9>"$cache/.lock"
flock 9

declare -A folders
for entry in "${libraries[@]}"; do
  read -r package version binary <<<"$entry"
  folders[$package]=$(provide "$package" "$version" "$binary")
done

if [ -n "$cmake_file" ]; then
  {
    echo "# Written by tools/build-windows-libraries.sh."
    for package in "${!folders[@]}"; do
      echo "set(zuvo_windows_library_${package} \"${folders[$package]}\")"
    done
  } >"$cmake_file.new"
  mv "$cmake_file.new" "$cmake_file"
fi
