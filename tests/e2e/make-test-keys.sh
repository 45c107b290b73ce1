#!/usr/bin/env bash
# Makes the key material that test and demo builds trust: a self-signed loopback
# certificate (cert.pem, key.pem) and a minisign key pair without password
# (release.pub, release.key). Files that already exist are kept, so a build tree
# configured with them stays valid when this runs again.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out_dir=$1
mkdir -p "$out_dir"

if [ ! -s "$out_dir/cert.pem" ] || [ ! -s "$out_dir/key.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 \
    -keyout "$out_dir/key.pem" -out "$out_dir/cert.pem" \
    -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,DNS:*.localhost,IP:127.0.0.1" \
    -addext "basicConstraints=critical,CA:FALSE" \
    -addext "keyUsage=critical,digitalSignature,keyEncipherment" \
    -addext "extendedKeyUsage=serverAuth" 2>/dev/null
  chmod 600 "$out_dir/key.pem"
fi

if [ ! -s "$out_dir/release.pub" ] || [ ! -s "$out_dir/release.key" ]; then
  rm -f "$out_dir/release.pub" "$out_dir/release.key"
  minisign -G -W -p "$out_dir/release.pub" -s "$out_dir/release.key" >/dev/null
fi
