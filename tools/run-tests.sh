#!/usr/bin/env bash
# Sets everything up and runs every test: installs the packages, builds the release configuration
# (build/), builds a test configuration against loopback origins (build-test/), and runs the unit
# and end-to-end tests there with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/install-deps.sh

cmake -S . -B build -DZUVO_BUILD_TESTS=OFF
cmake --build build -j"$jobs"

bash tools/configure-loopback-build.sh build-test
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" "$@"
