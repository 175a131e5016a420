#!/usr/bin/env bash
# Builds the game, and only the game, and starts it in a window. Options go to the game, and
# relative folders in them (--data, --assets, --script) mean what they mean where you stand, not in
# the project. The tests, tools and benchmarks are the test command's (scripts/test.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(cd "$root" && scripts/build.sh --play)
exec "$root/build/bedrockly" "$@"
