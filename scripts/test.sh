#!/usr/bin/env bash
# Sets up, builds, runs the fuzz regression run and then every test with ctest, whose summary
# closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${CORVANE_BUILD_DIR:-build}"
# The fuzz targets once over their corpora (skipped with a message where clang is missing).
CORVANE_FUZZ_JOBS="${CORVANE_FUZZ_JOBS:-$(nproc)}" scripts/fuzz.sh --regression
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
