#!/usr/bin/env bash
# Builds the game for a browser page (scripts/build-web.sh) and serves it on this machine only, at
# the address it prints; open that in a browser. Ctrl-C stops the server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${BEDROCKLY_WEB_PORT:-8000}"
"$root/scripts/build-web.sh" "$root/build-web"
echo "play-web: the game is at http://127.0.0.1:$port/ (Ctrl-C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web"
