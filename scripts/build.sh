#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given as BUILD_DIR): everything, or
# with --play only the game, after only the packages it needs. Other arguments go to cmake's
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ "${1:-}" = "--play" ]; then
  shift
  scripts/install-deps.sh play
  # A folder already set up, by the test command say, keeps its settings: only the game is built
  # from it either way. A new one leaves out the tests, benchmarks and the Java host's library,
  # whose packages a player has not installed.
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
      -DBEDROCKLY_TESTS=OFF -DBEDROCKLY_BENCH=OFF -DBEDROCKLY_JNI=OFF "$@" >/dev/null
  fi
  cmake --build "$BUILD_DIR" --target bedrockly --parallel
  exit 0
fi
scripts/install-deps.sh
# Said outright: a folder the play command set up has them off.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DBEDROCKLY_TESTS=ON -DBEDROCKLY_BENCH=ON -DBEDROCKLY_JNI=ON "$@" >/dev/null
cmake --build "$BUILD_DIR" --parallel
