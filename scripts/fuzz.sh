#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for a given time over its seed corpus.
#   scripts/fuzz.sh [seconds-per-target] [target...]     (default 600 s, every target)
#   scripts/fuzz.sh --regression                          each target once over its corpus
# New inputs found while fuzzing go to <build>/fuzz-work/<name>/, not into the repository;
# a crash input is written to <build>/fuzz-findings/<name>/ and, once mended, belongs in
# fuzz/corpus/<name>/ as a regression entry. Environment: CORVANE_FUZZ_BUILD_DIR (default
# build-fuzz), CORVANE_FUZZ_JOBS (build jobs, default 4), CORVANE_CLANG (default clang++-19).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${CORVANE_FUZZ_BUILD_DIR:-build-fuzz}"
clang="${CORVANE_CLANG:-clang++-19}"
jobs="${CORVANE_FUZZ_JOBS:-4}"

regression=false
if [ "${1:-}" = "--regression" ]; then
  regression=true
  shift
fi

if ! command -v "$clang" >/dev/null 2>&1; then
  if $regression; then
    echo "fuzz: $clang is not installed; the fuzz regression run is skipped"
    exit 0
  fi
  echo "fuzz: installing clang-19, libfuzzer-19-dev and libclang-rt-19-dev"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    clang-19 libfuzzer-19-dev libclang-rt-19-dev
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$clang" \
  -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets

seconds=600
if ! $regression && [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name%_fuzz}")
  done
fi

status=0
for name in "${targets[@]}"; do
  program="$build/fuzz/${name}_fuzz"
  corpus="fuzz/corpus/$name"
  if $regression; then
    # Every corpus entry once: a regression run of seconds.
    if "$program" -runs=0 "$corpus" >"$build/fuzz-$name-regression.log" 2>&1; then
      echo "fuzz regression: $name: ok ($(ls "$corpus" | wc -l) inputs)"
    else
      echo "fuzz regression: $name: FAILED (see $build/fuzz-$name-regression.log)"
      status=1
    fi
    continue
  fi
  work="$build/fuzz-work/$name"
  findings="$build/fuzz-findings/$name"
  mkdir -p "$work" "$findings"
  echo "fuzz: $name for ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work" "$corpus" >"$build/fuzz-$name.log" 2>&1; then
    echo "fuzz: $name: finding in $findings (log $build/fuzz-$name.log)"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/fuzz-$name.log" | sed "s/^/fuzz: $name: /" || true
done
exit $status
