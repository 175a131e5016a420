#!/usr/bin/env bash
# Builds the game and its Debian package: build/bedrockly_<version>_<arch>.deb (or in BUILD_DIR).
# Install it with `sudo apt-get install ./build/bedrockly_<version>_<arch>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
(cd "$BUILD_DIR" && cpack -G DEB)
