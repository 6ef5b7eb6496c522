#!/usr/bin/env bash
# Loads (and saves) a generated backup list of 10,000 entries; prints the times.
# Usage: bench/list_load_bench.sh [build-dir] [entries]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target list_load_bench >/dev/null
for round in 1 2 3; do
    "$build/bench/list_load_bench" "${2:-10000}"
done
