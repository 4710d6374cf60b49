#!/usr/bin/env bash
# Sets up, builds and runs every test with ctest, then the fuzz regression run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${CORVANE_BUILD_DIR:-build}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# The fuzz targets once over their corpora (skipped with a message where clang is missing).
scripts/fuzz.sh --regression
