#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in build-fuzz/ and runs each one for a
# bounded time (FUZZ_SECONDS, default 20) on its seeds; exits non-zero if any target finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-20}
CC_BIN=${FUZZ_CC:-clang-14}
CXX_BIN=${FUZZ_CXX:-clang++-14}

if ! grep -q '^add_subdirectory(fuzz)' CMakeLists.txt; then
  echo "fuzz.sh: CMakeLists.txt does not add the fuzz folder (add_subdirectory(fuzz))" >&2
  exit 2
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER="$CC_BIN" -DCMAKE_CXX_COMPILER="$CXX_BIN" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBEDROCKLY_FUZZ=ON -DBEDROCKLY_SANITIZE=ON -DBEDROCKLY_TESTS=OFF -DBEDROCKLY_BENCH=OFF >/dev/null

targets=()
for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
ninja -C "$BUILD" "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for target in "${targets[@]}"; do
  seeds="fuzz/corpus/${target#fuzz_}"
  # New inputs go to the build folder: the seeds in the repository stay as chosen.
  work="$BUILD/corpus/$target"
  findings="$BUILD/findings/$target"
  mkdir -p "$work" "$findings"
  echo "== $target: ${SECONDS_EACH}s on $seeds"
  args=(-max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/" "$work")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! "$BUILD/fuzz/$target" "${args[@]}" > "$BUILD/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$BUILD/$target.log"
  else
    grep -E '^stat::number_of_executed_units|^Done ' "$BUILD/$target.log" | tail -n 2 || true
  fi
  if [ -n "$(ls -A "$findings")" ]; then
    [[ " ${failed[*]} " == *" $target "* ]] || failed+=("$target")
    echo "findings of $target: $(ls "$findings")"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]} (inputs under $BUILD/findings/)" >&2
  exit 1
fi
echo "fuzz.sh: no findings in ${targets[*]}"
