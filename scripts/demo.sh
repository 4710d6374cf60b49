#!/usr/bin/env bash
# Sets up, builds, and runs corvane against the bundled stand-ins in a temporary world: a full
# compile repair of the bundled broken Haskell project. Veyrin builds it (with ghc when it is
# installed, else by the fixture rules), Pallex proposes the fixture diff, Veyrin lands it with
# GNU patch, the next build confirms it and the frobbits program writes it back to memory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
source_root="$(pwd)"
fixtures="$source_root/tests/fixtures"
build="$source_root/${CORVANE_BUILD_DIR:-build}"
world="$(mktemp -d "${TMPDIR:-/tmp}/corvane-demo-XXXXXX")"
trap 'rm -rf "$world"' EXIT
mkdir -p "$world/app/bin" "$world/home" "$world/tmp" "$world/standin-world/veyrin" "$world/standin-world/pallex/replies"
cp "$build"/agent/corvane-agent "$build"/agent/frobbits "$build"/mirelant/mirelant \
   "$build"/foundation/corvane-foundation "$build"/connector/corvane-local-connector "$world/app/bin/"
cp -r "$build/standins" "$world/app/standins"
export HOME="$world/home" XDG_CONFIG_HOME="$world/home/.config" TMPDIR="$world/tmp" \
  CORVANE_STANDIN_WORLD="$world/standin-world"
cd "$world"
echo "demo world: $world"
show() { echo; echo "\$ $*"; "$@" || true; }

# The agent finds frobbit.config two folders above its own; the resolver maps the siblings.
cat > frobbit.config <<EOF
runtime=app/standins/resolver
authority=standin-world/programs.map
consumer=corvane-agent
pallex-authority=standin-world/programs.map
EOF
cat > standin-world/programs.map <<EOF
veyrin=$world/app/standins/veyrin
pallex=$world/app/standins/pallex
frobbits=$world/app/bin/frobbits
EOF
cp -r "$fixtures/broken-project" proj
cp "$fixtures/broken-project-build-rules.tsv" standin-world/veyrin/build-rules.tsv
command -v ghc >/dev/null || echo fixture > standin-world/veyrin/builder
# Pallex's one scripted answer: the governed diff that repairs the project.
{ printf 'artifact: '; cat "$fixtures/proposals/hs-unified-diff-patch.json"; \
  printf 'gearbox-count: 1\nprovider-calls: 1\n'; } > standin-world/pallex/replies/000001

show app/bin/corvane-agent
show cat proj/src/Greeting.hs
show app/bin/corvane-agent compile patchbit veyrin.config proj
show cat proj/src/Greeting.hs
show cat .frobbits-evaluation/memory/repair-summaries.tsv

# The road of one compile repair for a workboard job: a frobbit holds the job, the loop repairs
# a fresh copy of the project for that frobbit, and the outcome is landed on the workboard.
rm -rf proj && cp -r "$fixtures/broken-project" proj
{ printf 'artifact: '; cat "$fixtures/proposals/hs-unified-diff-patch.json"; \
  printf 'gearbox-count: 1\nprovider-calls: 1\n'; } > standin-world/pallex/replies/000002
show app/bin/corvane-agent assign wrench gan-compile-001
show app/bin/corvane-agent compile-run gan-compile-001 veyrin.config proj
show app/bin/corvane-agent workboard
