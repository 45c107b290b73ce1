#!/usr/bin/env bash
# Runs a Windows program under Wine, in a prefix of the build tree it belongs to (or
# $ZUVO_WINEPREFIX). The prefix is made on first use, with Wine's null graphics driver so that
# windows work without a display, and without the Gecko and Mono installers' prompts.
set -euo pipefail
program=$1
shift

prefix=${ZUVO_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  folder=$(cd "$(dirname "$program")" && pwd)
  while [ "$folder" != / ] && [ ! -f "$folder/CMakeCache.txt" ]; do folder=$(dirname "$folder"); done
  [ "$folder" = / ] && folder=$(cd "$(dirname "$program")" && pwd)
  prefix=$folder/wine-prefix
fi

export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.zuvo-ready" ]; then
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver --wait
    touch "$prefix/.zuvo-ready"
  fi
) 9>"$prefix.lock"

exec wine "$program" "$@"
