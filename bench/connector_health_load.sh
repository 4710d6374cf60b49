#!/usr/bin/env bash
# Loads GET /health of `corvane-local-connector serve` with wrk: 2 threads, 8 connections,
# 5 seconds, one connection per request (the server closes each). The server runs in a
# temporary configuration with a mirelant key and two other keys, beside copies of its
# siblings, so every request does the whole health report. Target on a machine of 8 cores or
# more: at least 20000 requests per second and a 99th percentile under 5 ms.
# Usage: bench/connector_health_load.sh [build-folder]   (default: build)
# CONNECTOR_BENCH_PATH=/nothing loads the not-found answer instead: the same connections
# without the health report, the floor to compare with.
set -euo pipefail
build=${1:-build}
command -v wrk >/dev/null || { echo "wrk is missing (scripts/setup.sh installs it)" >&2; exit 1; }
# The port is one per machine: wait for any test or benchmark that holds it.
exec 9>/tmp/corvane-connector-port.lock
flock 9
world=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$world"' EXIT
mkdir -p "$world/bin" "$world/config/corvane/providers"
cp "$build/connector/corvane-local-connector" "$world/bin/"
: >"$world/bin/corvane-agent"
: >"$world/bin/quarn"
: >"$world/bin/mirelant"
umask 077
printf 'bench-key\n' >"$world/config/corvane/providers/mirelant.key"
printf 'bench-key\n' >"$world/config/corvane/nvidia-api-key.local.txt"
printf 'bench-key\n' >"$world/config/corvane/providers/openai.key"
printf 'bench-key\n' >"$world/config/corvane/providers/groq.key"
printf 'mirelant\n' >"$world/config/corvane/active-provider.txt"
XDG_CONFIG_HOME="$world/config" "$world/bin/corvane-local-connector" serve >"$world/serve.out" 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q listening "$world/serve.out" 2>/dev/null && break
  sleep 0.05
done
grep -q listening "$world/serve.out" || { cat "$world/serve.out" >&2; exit 1; }
curl -fsS http://127.0.0.1:48731/health >/dev/null 2>&1 || true
wrk -t2 -c8 -d5s --latency "http://127.0.0.1:48731${CONNECTOR_BENCH_PATH:-/health}"
