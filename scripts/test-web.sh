#!/usr/bin/env bash
# The browser page's tests, with what they need installed (Debian's compiler and Chromium, the npm
# driver of tests/web/package-lock.json):
#   scripts/test-web.sh build DIR         builds the page into DIR
#   scripts/test-web.sh run NAME DIR      drives the page of DIR in Chromium (tests/web/NAME.mjs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  build)
    [ $# -eq 2 ] || { echo "usage: $0 build DIR" >&2; exit 2; }
    "$root/scripts/install-web-deps.sh" --browser
    exec "$root/scripts/build-web.sh" "$2"
    ;;
  run)
    [ $# -eq 3 ] || { echo "usage: $0 run NAME DIR" >&2; exit 2; }
    out="$(dirname "$(realpath -m "$3")")/web-test-$2"
    rm -rf "$out"
    mkdir -p "$out"
    exec node "$root/tests/web/$2.mjs" --page "$3" --out "$out"
    ;;
  *)
    echo "usage: $0 build DIR | run NAME DIR" >&2
    exit 2
    ;;
esac
