#!/usr/bin/env bash
# Sets everything up and runs every test: installs the packages, builds the release configuration
# (build/), builds a test configuration against loopback origins (build-test/), and runs the unit
# and end-to-end tests there with CTest; cross-builds everything of the Windows program but its
# main window with mingw-w64 (build-win32/; its libraries from Debian's sources, built once into a
# cache outside the clone) and runs its unit and Windows tests under Wine; then builds with clang
# and the sanitizers (build-fuzz/), runs the unit tests there again and gives each fuzzer a short
# run over its seed corpus. Every tree treats a compiler warning as an error.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/install-deps.sh

cmake -S . -B build -DZUVO_BUILD_TESTS=OFF -DZUVO_WERROR=ON
cmake --build build -j"$jobs"

bash tools/configure-loopback-build.sh build-test
cmake build-test -DZUVO_WERROR=ON
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" "$@"

cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DZUVO_WERROR=ON
cmake --build build-win32 -j"$jobs"
# The Wine server that the test programs share is ended however the tests end.
trap 'WINEPREFIX="$PWD/build-win32/wine-prefix" wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir build-win32 --output-on-failure

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZUVO_FUZZ=ON -DZUVO_BUILD_TESTS=ON -DZUVO_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$jobs" --target zuvo_unit_tests zuvo_fuzzers
ctest --test-dir build-fuzz -L unit --output-on-failure -j"$jobs"
bash tests/fuzz/run-fuzzers.sh build-fuzz 20000
