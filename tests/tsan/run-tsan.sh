#!/bin/sh
# The ads component's flags under the thread sanitizer: SDK events raised on
# other threads while the main loop runs the frame step.
set -eu
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -G Ninja -DKESTRUN_TSAN=ON -DKESTRUN_BENCH=OFF >/dev/null
cmake --build build-tsan --target test_game_services
SDL_VIDEODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
  build-tsan/tests/test_game_services --gtest_filter='AdsManagerThreads.*:HouseAdsSdk.*'
