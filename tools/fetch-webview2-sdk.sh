#!/usr/bin/env bash
# Restores the pinned Microsoft.Web.WebView2 SDK package with the machine's .NET client into a
# cache outside any clone, checks the package file's SHA-256, and prints the package's folder
# (which holds build/native/include/WebView2.h and build/native/x64/WebView2Loader.dll).
#
#   tools/fetch-webview2-sdk.sh [CMAKE_FILE]
#
# The cache is $ZUVO_WEBVIEW2_SDK_CACHE, by default ~/.cache/zuvo-desktop/webview2-sdk; a checked
# package there is reused without asking the registry. CMAKE_FILE, if given, receives the folder
# as ZUVO_WEBVIEW2_SDK for cmake/webview2-sdk.cmake.
set -euo pipefail

version=1.0.3719.77
sha256=2f6be3a10a1a8d6d1fde986af4131dab344f8181fffe75590824e0f4b037ed73

cache=${ZUVO_WEBVIEW2_SDK_CACHE:-$HOME/.cache/zuvo-desktop/webview2-sdk}
cmake_file=${1:-}
here=$(cd "$(dirname "$0")" && pwd)
package=$cache/packages/microsoft.web.webview2/$version
nupkg=$package/microsoft.web.webview2.$version.nupkg

say() { printf 'webview2 sdk: %s\n' "$*" >&2; }

checked() {
  [ -f "$nupkg" ] && [ -f "$package/build/native/include/WebView2.h" ] &&
    [ -f "$package/build/native/x64/WebView2Loader.dll" ] &&
    [ "$(sha256sum "$nupkg" | cut -d' ' -f1)" = "$sha256" ]
}

if ! checked; then
  command -v dotnet >/dev/null || { say "the .NET client (dotnet) is needed to restore the SDK"; exit 1; }
  rm -rf "$package"
  # The restore writes its own files beside the project: it runs on a copy, outside the clone.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$here/webview2-sdk/webview2-sdk.csproj" "$work/"
  say "restoring Microsoft.Web.WebView2 $version"
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
    dotnet restore "$work/webview2-sdk.csproj" --packages "$cache/packages" -p:WebView2Version="$version" \
    --verbosity quiet >&2
  if ! checked; then
    say "the restored package is not the pinned one (SHA-256 of $nupkg differs from $sha256)"
    rm -rf "$package"
    exit 1
  fi
fi

if [ -n "$cmake_file" ]; then
  printf 'set(ZUVO_WEBVIEW2_SDK "%s")\nset(ZUVO_WEBVIEW2_SDK_VERSION "%s")\n' "$package" "$version" >"$cmake_file"
fi
printf '%s\n' "$package"
