#!/usr/bin/env bash
# Runs every fuzzer built in BUILD_DIR/tests/fuzz for RUNS executions, each over a copy of its seed
# corpus (tests/fuzz/corpus/<name> or <name without _fuzz>), so nothing it finds lands in the
# repository. Prints one line per fuzzer; exits non-zero when any fuzzer fails.
#
#   bash tests/fuzz/run-fuzzers.sh BUILD_DIR RUNS
set -uo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 BUILD_DIR RUNS" >&2
    exit 2
fi
build_dir=$1
runs=$2
corpus_root="$(cd "$(dirname "$0")" && pwd)/corpus"
fuzz_dir="$build_dir/tests/fuzz"

# A UBSan finding ends the run like an ASan one, with a stack.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

work=$(mktemp -d "${TMPDIR:-/tmp}/zuvo-fuzz-runs.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The fuzzers' own scratch folders go here too, and leave with it.
export TMPDIR="$work"

fuzzers=()
for program in "$fuzz_dir"/*_fuzz; do
    [[ -f $program && -x $program ]] && fuzzers+=("$program")
done
if [[ ${#fuzzers[@]} -eq 0 ]]; then
    echo "no fuzzers in $fuzz_dir (configure with CC=clang CXX=clang++ -DZUVO_FUZZ=ON)" >&2
    exit 1
fi

failed=0
for program in "${fuzzers[@]}"; do
    name=$(basename "$program")
    corpus="$work/$name/corpus"
    artifacts="$work/$name/artifacts"
    mkdir -p "$corpus" "$artifacts"
    seeds="no seeds"
    for candidate in "$corpus_root/$name" "$corpus_root/${name%_fuzz}"; do
        if [[ -d $candidate ]]; then
            cp -r "$candidate"/. "$corpus"/
            seeds="$(find "$corpus" -type f | wc -l) seeds"
            break
        fi
    done
    log="$work/$name/log"
    start=$(date +%s)
    "$program" -runs="$runs" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" >"$log" 2>&1
    status=$?
    seconds=$(($(date +%s) - start))
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    if [[ $status -eq 0 ]]; then
        printf '%-28s ok      %s runs, %s, %s, %ss\n' "$name" "$runs" "$seeds" "${coverage:-cov: ?}" "$seconds"
    else
        failed=1
        printf '%-28s FAILED  exit %s after %ss, %s\n' "$name" "$status" "$seconds" "$seeds"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 | sed 's/^/    /'
        for input in "$artifacts"/*; do
            [[ -f $input ]] && echo "    input $(basename "$input") (base64): $(base64 -w0 "$input")"
        done
        tail -n 30 "$log" | sed 's/^/    | /'
    fi
done
exit "$failed"
