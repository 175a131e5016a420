#!/usr/bin/env bash
# Builds everything and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/bedrockly "$@"
