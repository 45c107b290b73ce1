#!/usr/bin/env bash
# Configures a test or demo build tree whose origins are on loopback, with a test certificate and
# a minisign key pair of its own (kept in DIR/keys, made once).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: configure-loopback-build.sh BUILD_DIR}
# The package limit is small so the tests can exceed it cheaply.
# The planner stub listens on PORT (QA origin: the same server under 127.0.0.1); the update host on PORT+2.
port=${ZUVO_LOOPBACK_PORT:-47813}
bash tests/e2e/make-test-keys.sh "$dir/keys"
keys=$(realpath "$dir/keys")
cmake -S . -B "$dir" \
  -DZUVO_DESKTOP_ORIGIN=https://localhost:$port \
  -DZUVO_QA_ORIGIN=https://127.0.0.1:$port \
  -DZUVO_UPDATE_ENDPOINT=https://localhost:$((port + 2))/desktop/latest.json \
  -DZUVO_UPDATE_PUBKEY_FILE="$keys/release.pub" \
  -DZUVO_TEST_TRUST_CERT_FILE="$keys/cert.pem" \
  -DZUVO_UPDATE_PACKAGE_LIMIT_MIB=32
