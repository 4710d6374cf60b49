#!/usr/bin/env bash
# Sets up, builds, and runs corvane against the bundled stand-ins in a temporary world.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$(pwd)"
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

# The road of one compile repair: a frobbit holds a workboard job, the closed loop builds the
# broken fixture project through Veyrin, asks Pallex for a fix, lands it, builds again, writes
# the repair back to memory and records the outcome on the workboard.
cat > frobbit.config <<CONFIG
runtime=app/standins/resolver
authority=standin-world/programs.map
consumer=corvane-agent
pallex-authority=standin-world/programs.map
CONFIG
cat > standin-world/programs.map <<MAP
veyrin=$world/app/standins/veyrin
pallex=$world/app/standins/pallex
frobbits=$world/app/standins/scripted
MAP
cp -r "$src/tests/fixtures/broken-project" "$world/project"
mkdir -p standin-world/veyrin standin-world/pallex/replies standin-world/scripted/replies
echo fixture > standin-world/veyrin/builder
cp "$src/tests/fixtures/broken-project-build-rules.tsv" standin-world/veyrin/build-rules.tsv
{ printf 'artifact: '; cat "$src/tests/fixtures/proposals/hs-unified-diff-patch.json"; printf 'verdict: ok\nprovider-calls: 1\n'; } \
  > standin-world/pallex/replies/000001
echo "memory-write-repair: ok" > standin-world/scripted/replies/000001
show app/bin/corvane-agent environment-setup
show app/bin/corvane-agent assign wrench gan-compile-001
show app/bin/corvane-agent compile-run gan-compile-001 veyrin.config "$world/project"
