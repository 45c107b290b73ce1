#!/usr/bin/env bash
# Sets everything up and runs every test: installs the packages, builds the release configuration
# (build/), builds a test configuration against loopback origins (build-test/), and runs the unit
# and end-to-end tests there with CTest; cross-builds everything of the Windows program but its
# main window with mingw-w64 (build-win32/; its libraries from Debian's sources, built once into a
# cache outside the clone) and runs its unit and Windows tests under Wine; then builds with clang
# and the sanitizers (build-fuzz/), runs the unit tests there again and gives each fuzzer a short
# run over its seed corpus. Every tree treats a compiler warning as an error.
#
# A stage that fails does not stop the others: only the tests of a tree that did not build are
# left out (and counted as one failure). The last line counts the tests of every stage,
# "N passed, N failed"; the exit status is non-zero when any failed.
# Arguments go to the CTest run of build-test (e.g. -R e2e.window_state).
set -uo pipefail
cd "$(dirname "$0")/.."
# ZUVO_TEST_JOBS limits the parallel build and test jobs (default: one per processor).
jobs=${ZUVO_TEST_JOBS:-$(nproc)}
passed=0
failed=0
log=$(mktemp "${TMPDIR:-/tmp}/zuvo-run-tests.XXXXXX")
trap 'rm -f "$log"' EXIT

# Runs a step that makes something (packages, a build tree); a failure counts as one.
make_step() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    return 0
  fi
  echo "== $name FAILED"
  failed=$((failed + 1))
  return 1
}

# Runs a CTest stage and adds its counts; a run that ends without its summary counts as one failure.
test_step() {
  local name=$1
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [[ -n $summary ]]; then
    local failures total
    failures=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    passed=$((passed + total - failures))
    failed=$((failed + failures))
    if [[ $status -ne 0 && $failures -eq 0 ]]; then
      failed=$((failed + 1))
    fi
  elif [[ $status -ne 0 ]] || ! grep -q 'No tests were found' "$log"; then
    echo "== $name ended without a test summary (exit $status)"
    failed=$((failed + 1))
  fi
}

# Runs the fuzzers and adds one count per fuzzer line.
fuzz_step() {
  echo "== fuzzers"
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local ok bad
  ok=$(grep -cE '^[a-z0-9_]+_fuzz +ok ' "$log")
  bad=$(grep -cE '^[a-z0-9_]+_fuzz +FAILED ' "$log")
  passed=$((passed + ok))
  failed=$((failed + bad))
  if [[ $status -ne 0 && $bad -eq 0 ]]; then
    failed=$((failed + 1))
  fi
}

make_step "packages" bash tools/install-deps.sh tests

make_step "release build" bash -c 'cmake -S . -B build -DZUVO_BUILD_TESTS=OFF -DZUVO_WERROR=ON && cmake --build build -j"$1"' _ "$jobs"

# Without ZUVO_LOOPBACK_PORT the test build keeps its ports while they are free, else takes a free block.
if make_step "test build" bash -c 'bash tools/configure-loopback-build.sh build-test && cmake build-test -DZUVO_WERROR=ON &&
                                   cmake --build build-test -j"$1"' _ "$jobs"; then
  test_step "unit and end-to-end tests" ctest --test-dir build-test --output-on-failure -j"$jobs" "$@"
fi

if make_step "Windows build" bash -c 'cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DZUVO_WERROR=ON &&
                                      cmake --build build-win32 -j"$1"' _ "$jobs"; then
  # The Wine server that the test programs share is ended however the tests end.
  trap 'rm -f "$log"; WINEPREFIX="$PWD/build-win32/wine-prefix" wineserver -k 2>/dev/null || true' EXIT
  test_step "Windows tests under Wine" ctest --test-dir build-win32 --output-on-failure
fi

if make_step "sanitizer build" bash -c 'CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZUVO_FUZZ=ON -DZUVO_BUILD_TESTS=ON \
                                          -DZUVO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
                                        cmake --build build-fuzz -j"$1" --target zuvo_unit_tests zuvo_fuzzers' _ "$jobs"; then
  test_step "unit tests with sanitizers" ctest --test-dir build-fuzz -L unit --output-on-failure -j"$jobs"
  fuzz_step bash tests/fuzz/run-fuzzers.sh build-fuzz 20000
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
