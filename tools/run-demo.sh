#!/usr/bin/env bash
# Sets everything up and runs the program on its built-in demo: a demo build whose planner origin
# is the local planner stub (https://localhost:PORT), started together with the stub. PORT is
# ZUVO_LOOPBACK_PORT, or the free one that configure-loopback-build.sh chose.
set -euo pipefail
cd "$(dirname "$0")/.."

# Only what building and running need: the tests' toolchain (Wine, mingw-w64, clang, more desktops)
# is left out, and so are the tests.
bash tools/install-deps.sh run
bash tools/configure-loopback-build.sh build-demo -DZUVO_BUILD_TESTS=OFF >/dev/null
port=$(sed -n 's|^ZUVO_DESKTOP_ORIGIN:STRING=https://localhost:\([0-9]*\)$|\1|p' build-demo/CMakeCache.txt)
cmake --build build-demo -j"$(nproc)" --target zuvo-desktop

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
No display: ZUVO Desktop is a windowed program and needs one.
To run the demo on this machine anyway, start it under a virtual X server:
    xvfb-run -a -s '-screen 0 1920x1080x24' bash tools/run-demo.sh
and look at it with a screenshot (import -window root shot.png) or a VNC viewer.
MSG
  exit 1
fi

/usr/bin/python3 tools/planner-stub/planner_stub.py --port "$port" \
  --cert build-demo/keys/cert.pem --key build-demo/keys/key.pem &
stub=$!
trap 'kill $stub 2>/dev/null || true' EXIT
# The start-up page probes the planner at once; started before the stub listens, it would show
# "You're offline" and wait for its next try.
for _ in $(seq 100); do
  if ! kill -0 "$stub" 2>/dev/null; then
    echo "The planner stub did not start (is port $port in use?)." >&2
    exit 1
  fi
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  sleep 0.1
done
echo "Planner stub on https://localhost:$port (self-signed test certificate)."
echo "Starting ZUVO Desktop; close its window to end the demo."
./build-demo/zuvo-desktop "$@"
