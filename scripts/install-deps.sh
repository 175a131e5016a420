#!/usr/bin/env bash
# Installs the Debian packages that are missing: with "play", only those the game needs to be built
# and played (what scripts/play.sh asks for); without, those and everything the tests, tools,
# benchmarks, fuzzers and the Java host's library need.
set -euo pipefail

PLAY=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev zlib1g-dev
  fonts-nanum fonts-nanum-extra fonts-dejavu-core
  libsqlite3-dev libcurl4-openssl-dev rapidjson-dev
)
REST=(
  sqlite3 libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  python3
  xvfb xdotool x11-apps
  lame
  gnuplot-nox
  lintian debootstrap
  openjdk-17-jdk-headless
)

case "${1:-all}" in
  play) PACKAGES=("${PLAY[@]}") ;;
  all) PACKAGES=("${PLAY[@]}" "${REST[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [play]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
