#!/bin/sh
# Builds the fuzz targets with clang and runs the progress-file fuzzer for a
# bounded time. Usage: tests/fuzz/run-fuzz.sh [seconds]   (default 30)
# BUILD_DIR picks the build folder (default build-fuzz at the repo root).
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DKESTRUN_FUZZ=ON -DKESTRUN_TESTS=OFF -DKESTRUN_BENCH=OFF >/dev/null
cmake --build "$build" --target progress_file_fuzz

# New inputs go to a scratch folder so the committed seeds stay as they are.
work="$build/fuzz-corpus/progress"
artifacts="$build/fuzz-artifacts/"
mkdir -p "$work" "$artifacts"
"$build/tests/fuzz/progress_file_fuzz" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$root/tests/fuzz/progress.dict" -artifact_prefix="$artifacts" \
  "$work" "$root/tests/fuzz/corpus/progress"
