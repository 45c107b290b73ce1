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
    wineboot --init </dev/null >/dev/null 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 9>&-
    wineserver --wait 9>&-
    touch "$prefix/.zuvo-ready"
  fi
  # One server for a run of many short programs: it stays until `wineserver -k` (run-tests.sh
  # ends it), instead of starting Wine's services anew for every program. The server and the
  # services that the first program starts must not hold the caller's output open, or CTest
  # would wait for them: they get /dev/null.
  if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix.lock"

exec wine "$program" "$@"
