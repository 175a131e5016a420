#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in build-fuzz/ and runs each one for a
# bounded time (FUZZ_SECONDS, default 20) on its seeds; exits non-zero if any target finds anything.
# FUZZ_JOBS runs that many targets at once (default 1, as CI does); FUZZ_TARGETS="fuzz_notice ..."
# runs only those. Ends with one line per target: inputs run, coverage, corpus, findings.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-20}
JOBS=${FUZZ_JOBS:-1}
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
if [ -n "${FUZZ_TARGETS:-}" ]; then
  for target in $FUZZ_TARGETS; do
    [ -f "fuzz/$target.cpp" ] || { echo "fuzz.sh: no fuzz/$target.cpp" >&2; exit 2; }
    targets+=("$target")
  done
else
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
ninja -C "$BUILD" "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One target: its status goes to a file, so that targets run side by side can be told apart.
run_target() {
  local target=$1
  local seeds="fuzz/corpus/${target#fuzz_}"
  # New inputs go to the build folder: the seeds in the repository stay as chosen.
  local work="$BUILD/corpus/$target"
  local findings="$BUILD/findings/$target"
  mkdir -p "$work" "$findings"
  local args=(-max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$findings/" "$work")
  [ -d "$seeds" ] && args+=("$seeds")
  local status=0
  "$BUILD/fuzz/$target" "${args[@]}" > "$BUILD/$target.log" 2>&1 || status=$?
  echo "$status" > "$BUILD/$target.status"
}

echo "== ${#targets[@]} target(s), ${SECONDS_EACH}s each, $JOBS at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$BUILD/$target.status"
  run_target "$target" &
  running=$((running + 1))
done
wait || true

failed=()
printf '%-20s %14s %9s %9s %8s  %s\n' target inputs coverage features corpus findings
for target in "${targets[@]}"; do
  log="$BUILD/$target.log"
  findings="$BUILD/findings/$target"
  status=$(cat "$BUILD/$target.status" 2>/dev/null || echo 1)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | tail -n 1 | awk '{print $2}')
  # The last status line libFuzzer printed: "#N ... cov: C ft: F corp: K/size ...".
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<< "$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<< "$last")
  corp=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<< "$last")
  found=$(ls -A "$findings" 2>/dev/null | wc -l)
  printf '%-20s %14s %9s %9s %8s  %s\n' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
  if [ "$status" != 0 ] || [ "$found" -gt 0 ]; then
    failed+=("$target")
  fi
done
for target in "${failed[@]}"; do
  echo "== $target (log: $BUILD/$target.log; inputs: $BUILD/findings/$target/)"
  tail -n 40 "$BUILD/$target.log"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]} (inputs under $BUILD/findings/)" >&2
  exit 1
fi
echo "fuzz.sh: no findings in ${targets[*]}"
