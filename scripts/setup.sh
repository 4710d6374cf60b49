#!/usr/bin/env bash
# Installs, only where missing, the Debian packages that building and testing corvane need.
# ghc lets the stand-in Veyrin build the fixture project with the real compiler, so the tests
# run that builder as well as the fixture-driven one. wrk loads the connector in its benchmark;
# chromium runs the browser checks. clang-19 and its libFuzzer and sanitizer runtimes build the
# fuzz targets (scripts/fuzz.sh).
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config ccache git patch openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libgmp-dev nlohmann-json3-dev libcurl4-openssl-dev libedit-dev zlib1g-dev libssl-dev ghc wrk chromium
  clang-19 libfuzzer-19-dev libclang-rt-19-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
