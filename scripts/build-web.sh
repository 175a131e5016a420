#!/usr/bin/env bash
# Builds the game for a browser page into build-web/ (or the folder given): index.html, bedrockly.js
# and .wasm, and the game's files packed in bedrockly.data; serve the folder and open index.html.
#
#   JOBS                 parallel compile jobs (default: every core)
#   BEDROCKLY_WEB_CACHE  where the libraries built for the page are kept between builds
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build-web}")"
# The compiler's JavaScript tools find Debian's acorn there whatever Node.js runs them.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

"$root/scripts/install-web-deps.sh"
deps="$("$root/scripts/build-web-deps.sh" | tail -1)"

tree="$out/cmake"
emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBEDROCKLY_WEB_DEPS="$deps" -DBEDROCKLY_WEB_OUT="$out" >/dev/null
cmake --build "$tree" --target bedrockly_web --parallel ${JOBS:+"$JOBS"}
echo "build-web: the page is in $out (index.html, bedrockly.js, bedrockly.wasm, bedrockly.data)"
