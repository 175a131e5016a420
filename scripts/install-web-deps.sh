#!/usr/bin/env bash
# Installs what the browser build needs from Debian (the compiler and the sources of the libraries it
# builds for the page) and, with --browser, what its tests need (Chromium and the npm driver for it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

browser=0
for arg in "$@"; do
  case "$arg" in
    --browser) browser=1 ;;
    *) echo "install-web-deps: unknown option $arg (only --browser)" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# dpkg-dev unpacks the source packages, tcl generates SQLite's single source file, rapidjson-dev
# gives its headers, which the page uses as they are.
PACKAGES=(emscripten dpkg-dev tcl rapidjson-dev fonts-nanum python3)
if [ "$browser" = 1 ]; then PACKAGES+=(chromium npm); fi

# The libraries are built from the source packages of this machine's release: apt needs a deb-src
# line for it. One file of ours, written once, beside whatever the machine already lists.
sources_file=/etc/apt/sources.list.d/bedrockly-web-src.sources
updated=0
if [ ! -e "$sources_file" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  . /etc/os-release
  codename="${VERSION_CODENAME:?this machine names no Debian release}"
  echo "install-web-deps: adding the source packages of Debian $codename to apt"
  $SUDO tee "$sources_file" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
  updated=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  # Another Node.js may stand in for Debian's; its npm comes with it.
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${missing[*]}"
  [ "$updated" = 1 ] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$browser" = 1 ]; then
  # The driver only, at the version the lock file names; it never downloads a browser of its own.
  web_tests="$root/tests/web"
  if [ ! -d "$web_tests/node_modules/playwright-core" ] || [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules" ]; then
    (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
