#!/bin/sh
# Builds the fuzz targets with clang and runs each reader's fuzzer (the
# progress file, the replay) for a bounded time.
# Usage: tests/fuzz/run-fuzz.sh [seconds per fuzzer]   (default 30)
# BUILD_DIR picks the build folder (default build-fuzz at the repo root).
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DKESTRUN_FUZZ=ON -DKESTRUN_TESTS=OFF -DKESTRUN_BENCH=OFF >/dev/null
cmake --build "$build" --target progress_file_fuzz replay_fuzz

# fuzz TARGET NAME DICT: new inputs go to a scratch folder so the committed
# seeds stay as they are.
fuzz() {
  work="$build/fuzz-corpus/$2"
  artifacts="$build/fuzz-artifacts/$2/"
  mkdir -p "$work" "$artifacts"
  "$build/tests/fuzz/$1" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/tests/fuzz/$3" -artifact_prefix="$artifacts" \
    "$work" "$root/tests/fuzz/corpus/$2"
}
fuzz progress_file_fuzz progress progress.dict
fuzz replay_fuzz replay replay.dict
