#!/usr/bin/env bash
# Configures a test or demo build tree whose origins are on loopback, with a test certificate and
# a minisign key pair of its own (kept in DIR/keys, made once); CMAKE_ARGS go to cmake as they are.
# The planner stub listens on PORT (QA origin: the same server under 127.0.0.1), the update host
# on PORT+2; PORT..PORT+3 are the build's. PORT is ZUVO_LOOPBACK_PORT when set; otherwise the
# build's former port while it is free, else the first free block of four from 47813 up.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: [ZUVO_LOOPBACK_PORT=PORT] configure-loopback-build.sh BUILD_DIR [CMAKE_ARGS...]}

# Whether no program listens on PORT..PORT+3 of either loopback address ("localhost" may reach
# either). Connections that merely use one of these ports pass: they end, a listener stays.
block_is_free() {
  /usr/bin/python3 - "$1" <<'PY'
import socket, sys
base = int(sys.argv[1])
for port in range(base, base + 4):
    for host in ("127.0.0.1", "::1"):
        try:
            socket.create_connection((host, port), timeout=5).close()
        except OSError:
            continue
        sys.exit(1)
PY
}

if [ -n "${ZUVO_LOOPBACK_PORT:-}" ]; then
  port=$ZUVO_LOOPBACK_PORT
  if ! block_is_free "$port"; then
    echo "configure-loopback-build.sh: warning: a loopback port of $port..$((port + 3)) (ZUVO_LOOPBACK_PORT) is in use;" \
         "the end-to-end tests will stop until it is free" >&2
  fi
else
  former=$(sed -n 's|^ZUVO_DESKTOP_ORIGIN:STRING=https://localhost:\([0-9]*\)$|\1|p' "$dir/CMakeCache.txt" 2>/dev/null || true)
  port=
  for candidate in $former $(seq 47813 4 48809); do
    if block_is_free "$candidate"; then
      port=$candidate
      break
    fi
  done
  if [ -z "$port" ]; then
    echo "configure-loopback-build.sh: no free block of four loopback ports in 47813..48812; set ZUVO_LOOPBACK_PORT" >&2
    exit 1
  fi
fi
echo "configure-loopback-build.sh: $dir uses loopback ports $port..$((port + 3)) (planner stub $port, update host $((port + 2)));" \
     "ZUVO_LOOPBACK_PORT=<port> moves them"

bash tests/e2e/make-test-keys.sh "$dir/keys"
keys=$(realpath "$dir/keys")
# The package limit is small so the tests can exceed it cheaply.
cmake -S . -B "$dir" \
  -DZUVO_DESKTOP_ORIGIN=https://localhost:$port \
  -DZUVO_QA_ORIGIN=https://127.0.0.1:$port \
  -DZUVO_UPDATE_ENDPOINT=https://localhost:$((port + 2))/desktop/latest.json \
  -DZUVO_UPDATE_PUBKEY_FILE="$keys/release.pub" \
  -DZUVO_TEST_TRUST_CERT_FILE="$keys/cert.pem" \
  -DZUVO_UPDATE_PACKAGE_LIMIT_MIB=32 "${@:2}"
