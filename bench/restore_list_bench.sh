#!/usr/bin/env bash
# Lists a generated store of 10,000 packages in the restore lists (10,000
# items of one copy each, then 1,000 items of ten copies); prints the times.
# Usage: bench/restore_list_bench.sh [build-dir] [packages]
set -euo pipefail
build=${1:-build}
packages=${2:-10000}
cmake --build "$build" --target restore_list_bench >/dev/null
for copies in 1 10; do
    for round in 1 2 3; do
        "$build/bench/restore_list_bench" "$packages" "$copies"
    done
done
