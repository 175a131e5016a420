#!/usr/bin/env bash
# Builds the game, and only the game, and starts it in a window. Options go to the game, and
# relative folders in them (--data, --assets, --script) mean what they mean where you stand, not in
# the project. The tests, tools and benchmarks are the test command's (scripts/test.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# --web: the game in a browser page instead, served on 127.0.0.1.
if [ "${1:-}" = "--web" ]; then exec "$root/scripts/play-web.sh"; fi
(cd "$root" && scripts/build.sh --play)
exec "$root/build/bedrockly" "$@"
