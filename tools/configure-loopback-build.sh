#!/usr/bin/env bash
# Configures a test or demo build tree whose origins are on loopback, with a test certificate and
# a minisign key pair of its own (kept in DIR/keys, made once).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: configure-loopback-build.sh BUILD_DIR}
keys="$dir/keys"
bash tests/e2e/make-test-keys.sh "$keys"
cmake -S . -B "$dir" \
  -DZUVO_DESKTOP_ORIGIN=https://localhost:47813 \
  -DZUVO_QA_ORIGIN=https://127.0.0.1:47813 \
  -DZUVO_UPDATE_ENDPOINT=https://localhost:47815/desktop/latest.json \
  -DZUVO_UPDATE_PUBKEY_FILE="$PWD/$keys/release.pub" \
  -DZUVO_TEST_TRUST_CERT_FILE="$PWD/$keys/cert.pem"
