#!/usr/bin/env bash
# Builds everything (the game, its tests, tools, benchmarks and the Java host's library) and runs
# every test. SANITIZE=1 uses a separate AddressSanitizer + UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SANITIZE:-0}" = "1" ]; then
  export BUILD_DIR=build-asan
  scripts/build.sh -DBEDROCKLY_SANITIZE=ON -DBEDROCKLY_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:${LSAN_OPTIONS:-}"
else
  export BUILD_DIR=build
  scripts/build.sh
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
