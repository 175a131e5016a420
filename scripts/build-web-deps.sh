#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, FreeType, SDL2_ttf, SDL2_image with its own PNG
# decoder, SDL2_mixer with its own MP3 decoder, SQLite) from Debian's source packages with the
# browser compiler, into a cache folder that later builds reuse. Prints that folder's prefix last.
#
#   BEDROCKLY_WEB_CACHE  where the builds are kept (default: the user's cache folder)
#   JOBS                 parallel compile jobs (default: every core)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${JOBS:-$(nproc)}"

SOURCES=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer sqlite3)

# A build is known by what went into it: this script, the compiler and each source's version. A
# security update of a source, or a change here, makes a new one; the old stays until removed.
versions=""
for s in "${SOURCES[@]}"; do
  v="$(apt-cache showsrc --only-source "$s" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)"
  if [ -z "$v" ]; then
    echo "build-web-deps: apt knows no source package $s (scripts/install-web-deps.sh adds the deb-src line)" >&2
    exit 1
  fi
  versions+="$s=$v "
done
key="$( (cat "$0"; emcc --version | head -1; echo "$versions") | sha256sum | cut -c1-16)"
cache="${BEDROCKLY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bedrockly/web-deps}"
here="$cache/$key"
prefix="$here/prefix"
mkdir -p "$here"

# Two builds at once (a developer's and the suite's) share one folder: the second waits.
exec 9>"$here/lock"
flock 9
if [ -e "$here/done" ]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
rm -rf "$here/src" "$here/build" "$prefix"
mkdir -p "$here/src" "$here/build" "$prefix/include" "$prefix/lib"
log="$here/build.log"
: >"$log"
step() { echo "build-web-deps: $*" >&2; }
run() { "$@" >>"$log" 2>&1 || { echo "build-web-deps: failed: $*; the end of $log:" >&2; tail -30 "$log" >&2; exit 1; }; }

step "fetching the sources: $versions"
(cd "$here/src" && run apt-get source -qq "${SOURCES[@]}")
src() { find "$here/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Static libraries of only what the game uses: no threads (the page has one), no loading of other
# libraries at run time (there are none in a page), and each decoder the library ships itself.
cmake_dep() {
  local name="$1" dir="$2"
  shift 2
  step "building $name"
  run emcmake cmake -S "$dir" -B "$here/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  run cmake --build "$here/build/$name" --parallel "$jobs" --target install
}

cmake_dep sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_dep freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_dep sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
image_formats=()
for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do image_formats+=("-DSDL2IMAGE_$f=OFF"); done
cmake_dep sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SAMPLES=OFF "${image_formats[@]}"
cmake_dep sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF

# SQLite builds its single source file with tools that run here, so those are built for this
# machine. No write-ahead log: it needs memory shared between connections, which the page's file
# system only imitates, and the store then keeps its rollback journal, as on any such filesystem.
step "building sqlite"
sqlite_build="$here/build/sqlite"
mkdir -p "$sqlite_build"
(cd "$sqlite_build" && run emconfigure "$(src sqlite3)/configure" --host=wasm32-unknown-emscripten \
  --prefix="$prefix" --disable-shared --enable-static --disable-tcl --disable-readline --disable-threadsafe \
  --disable-load-extension --disable-math --disable-json CFLAGS="-O2 -DSQLITE_OMIT_WAL")
(cd "$sqlite_build" && run emmake make -j"$jobs" CROSS_BUILDING=yes BCC="gcc -O2" libsqlite3.la)
cp "$sqlite_build/.libs/libsqlite3.a" "$prefix/lib/"
cp "$sqlite_build/sqlite3.h" "$(src sqlite3)/src/sqlite3ext.h" "$prefix/include/"

# Header-only, as Debian installs it.
cp -r /usr/include/rapidjson "$prefix/include/"

rm -rf "$here/src" "$here/build"
touch "$here/done"
step "built in $(( $(date +%s) - started )) s into $prefix"
echo "$prefix"
