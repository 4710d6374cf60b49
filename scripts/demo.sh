#!/usr/bin/env bash
# Sets up, builds, and runs corvane against the bundled stand-ins in a temporary world.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
build="$(pwd)/${CORVANE_BUILD_DIR:-build}"
world="$(mktemp -d "${TMPDIR:-/tmp}/corvane-demo-XXXXXX")"
trap 'rm -rf "$world"' EXIT
mkdir -p "$world/app/bin" "$world/home" "$world/standin-world"
cp "$build"/agent/corvane-agent "$build"/agent/frobbits "$build"/mirelant/mirelant \
   "$build"/foundation/corvane-foundation "$build"/connector/corvane-local-connector "$world/app/bin/"
cp -r "$build/standins" "$world/app/standins"
export HOME="$world/home" XDG_CONFIG_HOME="$world/home/.config" CORVANE_STANDIN_WORLD="$world/standin-world"
cd "$world"
echo "demo world: $world"
show() { echo; echo "\$ $*"; "$@" || true; }
show app/bin/corvane-agent
show app/standins/resolver resolve-program-path local corvane-agent Pallex
echo "Pallex=$world/app/standins/Pallex" > standin-world/programs.map
show app/standins/resolver resolve-program-path local corvane-agent Pallex
